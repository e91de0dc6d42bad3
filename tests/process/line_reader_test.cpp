#include "process/line_reader.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/line_splitter.h"

namespace brelquin {
namespace {

using Lines = std::vector<std::string>;

struct ReadResult {
  Lines lines;
  bool ok = true;
  std::string error;

  bool operator==(const ReadResult&) const = default;
};

// Reads `bytes` cut at the given positions (ascending), then finishes.
ReadResult read_in_chunks(const std::string& encoding, std::string_view bytes,
                          const std::vector<std::size_t>& cuts) {
  LineReader reader(encoding);
  ReadResult result;
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    result.ok = reader.feed(bytes.substr(start, cut - start), result.lines) && result.ok;
    start = cut;
  }
  result.ok = reader.feed(bytes.substr(start), result.lines) && result.ok;
  result.ok = reader.finish(result.lines) && result.ok;
  result.error = reader.error();
  return result;
}

ReadResult read_whole(const std::string& encoding, std::string_view bytes) {
  return read_in_chunks(encoding, bytes, {});
}

std::vector<std::size_t> every_byte(std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < size; ++i) cuts.push_back(i);
  return cuts;
}

struct LineCase {
  const char* what;
  std::string bytes;
  Lines lines;
  std::string error;  // empty: the output reads without error
};

// Test names and messages show the case by its name.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class LineReaderCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderCases, SameLinesWholeSplitAnywhereAndByteByByte) {
  const LineCase& c = GetParam();
  const ReadResult expected{c.lines, c.error.empty(), c.error};
  EXPECT_EQ(read_whole("UTF-8", c.bytes), expected);
  EXPECT_EQ(read_in_chunks("UTF-8", c.bytes, every_byte(c.bytes.size())), expected);
  for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    EXPECT_EQ(read_in_chunks("UTF-8", c.bytes, {cut}), expected) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, LineReaderCases,
    ::testing::Values(
        LineCase{"nothing", "", {}, ""},
        LineCase{"one empty line", "\n", {""}, ""},
        LineCase{"last line without an end", "a\nlast", {"a", "last"}, ""},
        LineCase{"all three line ends", "lf\ncr\rcrlf\r\nend", {"lf", "cr", "crlf", "end"}, ""},
        LineCase{"CR then CRLF", "a\r\r\nb", {"a", "", "b"}, ""},
        LineCase{"LF then CR is two ends", "a\n\rb", {"a", "", "b"}, ""},
        LineCase{"empty lines kept", "a\n\n\r\n\rb\n", {"a", "", "", "", "b"}, ""},
        LineCase{"trailing CR", "a\r", {"a"}, ""},
        LineCase{"progress redraws",
                 "[download]  10.0%\r[download]  55.5%\r[download] 100%\n",
                 {"[download]  10.0%", "[download]  55.5%", "[download] 100%"}, ""},
        LineCase{"NUL is a character", std::string("a\0b\n\0", 5),
                 {std::string("a\0b", 3), std::string("\0", 1)}, ""},
        LineCase{"multi-byte characters", "\xe2\x94\x80\xe2\x94\x80\r\n\xf0\x9f\x98\x80",
                 {"\xe2\x94\x80\xe2\x94\x80", "\xf0\x9f\x98\x80"}, ""},
        LineCase{"bad byte drops the unfinished line", "one\r\ntwo\rthr\xff" "ee\nfour\n",
                 {"one", "two"}, "'UTF-8' codec can't decode byte 0xff at offset 12"},
        LineCase{"bad byte right after a CR", "one\r\xff\n", {"one"},
                 "'UTF-8' codec can't decode byte 0xff at offset 4"},
        LineCase{"cut character at the end", "ok\nst\xe2\x82", {"ok"},
                 "'UTF-8' codec can't decode byte 0xe2 at offset 5: unexpected end of data"}));

TEST(LineReader, HandsALineOnAsSoonAsItsEndIsRead) {
  LineReader reader("UTF-8");
  Lines lines;
  EXPECT_TRUE(reader.feed("abc\r", lines));
  EXPECT_EQ(lines, Lines{"abc"});
  EXPECT_TRUE(reader.feed("\n", lines));  // the rest of "\r\n": no new line
  EXPECT_EQ(lines, Lines{"abc"});
  EXPECT_TRUE(reader.feed("de", lines));
  EXPECT_TRUE(reader.feed("f\n", lines));
  EXPECT_EQ(lines, (Lines{"abc", "def"}));
}

TEST(LineReader, AfterABadByteEveryCallDoesNothing) {
  LineReader reader("UTF-8");
  Lines lines;
  EXPECT_FALSE(reader.feed("done\nunfinished \xc0\x80", lines));
  EXPECT_EQ(lines, Lines{"done"});
  EXPECT_FALSE(reader.feed("more\n", lines));
  EXPECT_FALSE(reader.finish(lines));
  EXPECT_EQ(lines, Lines{"done"});
  EXPECT_EQ(reader.error(), "'UTF-8' codec can't decode byte 0xc0 at offset 16");
}

TEST(LineReader, DecodesOtherEncodings) {
  const std::string bytes = "caf\xe9\r\n\xa4 5";
  const ReadResult expected{{"caf\xc3\xa9", "\xe2\x82\xac 5"}, true, ""};
  EXPECT_EQ(read_whole("ISO-8859-15", bytes), expected);
  EXPECT_EQ(read_in_chunks("ISO-8859-15", bytes, every_byte(bytes.size())), expected);
}

TEST(LineSplitter, ALongLineGrowsAcrossManyChunks) {
  const std::string line(1 << 20, 'x');
  LineSplitter splitter;
  Lines lines;
  for (std::size_t pos = 0; pos < line.size(); pos += 4096) {
    splitter.feed(std::string_view(line).substr(pos, 4096), lines);
  }
  EXPECT_TRUE(lines.empty());
  splitter.feed("\r", lines);
  splitter.feed("\nnext", lines);
  splitter.finish(lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line);
  EXPECT_EQ(lines[1], "next");
}

// Any byte string cut anywhere gives the same lines and the same error as
// the string in one piece.
TEST(LineReader, ChunkingNeverChangesTheResult) {
  const std::string pieces[] = {
      "a", "b", " ", "\n", "\r", "\r\n", std::string(1, '\0'), "\xc3\xa9", "\xe2\x82\xac",
      "\xf0\x9f\x98\x80", "\xe3\x80\x80",
      // Ill-formed, rarer: picked only from the last three.
      "\xff", "\xed\xa0\x80", "\xe2\x82",
  };
  constexpr std::size_t piece_count = std::size(pieces);
  std::mt19937 random(20240521);
  int failures_seen = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const std::size_t length = random() % 40;
    const bool allow_bad = random() % 3 == 0;
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t choices = allow_bad && random() % 8 == 0 ? piece_count : piece_count - 3;
      bytes += pieces[random() % choices];
    }
    std::vector<std::size_t> cuts;
    for (std::size_t pos = 0; pos < bytes.size(); pos += 1 + random() % 5) {
      if (pos > 0) cuts.push_back(pos);
    }
    const ReadResult whole = read_whole("UTF-8", bytes);
    failures_seen += whole.ok ? 0 : 1;
    ASSERT_EQ(read_in_chunks("UTF-8", bytes, cuts), whole) << "round " << round;
    ASSERT_EQ(read_in_chunks("UTF-8", bytes, every_byte(bytes.size())), whole) << "round " << round;
  }
  EXPECT_GT(failures_seen, 50);  // the property was also checked for errors
}

}  // namespace
}  // namespace brelquin
