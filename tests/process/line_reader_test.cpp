/*
 * Checks how raw output bytes become lines of UTF-8 text. LineReader decodes the bytes from a
 * named encoding and hands on finished lines, while LineSplitter is also tested alone for line
 * ends and for cutting overlong lines. The rule behind most tests is that the result depends on
 * the bytes and not on how they were cut into chunks, so the same input is fed whole, split in two
 * and byte by byte, and the outcomes are compared. Callers feed chunks in order and then call
 * finish(), which gives out a last line that has no end.
 */
#include "process/line_reader.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "process/line_splitter.h"

namespace brelquin {
namespace {

using Lines = std::vector<std::string>;

// The outcome of one complete run. The defaulted comparison covers lines, success and error text
// together, so a single EXPECT_EQ checks all three.
struct ReadResult {
  Lines lines;
  bool ok = true;
  std::string error;

  bool operator==(const ReadResult&) const = default;
};

// Reads `bytes` cut at the given positions (ascending), then finishes.
ReadResult read_in_chunks(const std::string& encoding, std::string_view bytes,
                          const std::vector<std::size_t>& cuts,
                          std::size_t bound = LineSplitter::MAX_LINE_BYTES) {
  LineReader reader(encoding, bound);
  ReadResult result;
  std::size_t start = 0;
  for (std::size_t cut : cuts) {
    // feed() stands left of && so that it runs even after a failure, while result.ok keeps an
    // earlier false. Swapped, the chunks after an error would not be fed, and a reader that
    // wrongly carried on would go unnoticed.
    result.ok = reader.feed(bytes.substr(start, cut - start), result.lines) && result.ok;
    start = cut;
  }
  result.ok = reader.feed(bytes.substr(start), result.lines) && result.ok;
  result.ok = reader.finish(result.lines) && result.ok;
  result.error = reader.error();
  return result;
}

ReadResult read_whole(const std::string& encoding, std::string_view bytes,
                      std::size_t bound = LineSplitter::MAX_LINE_BYTES) {
  return read_in_chunks(encoding, bytes, {}, bound);
}

// Gives each inner position: size 3 yields cuts at 1 and 2, which makes three chunks of one byte.
// Sizes 0 and 1 yield no cut.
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
  // Cuts at 0 and at the full size are included on purpose: they feed an empty chunk before or
  // after the text, which must change nothing.
  for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
    EXPECT_EQ(read_in_chunks("UTF-8", c.bytes, {cut}), expected) << "cut at " << cut;
  }
}

// Offsets in the error texts count bytes from the start of the output, line ends included: in
// "one\r\ntwo\rthr\xff" the bad byte follows 5 + 4 + 3 = 12 others. For a character cut off at the
// end, the offset is that of its first byte.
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
  // "done\n" is 5 bytes and "unfinished " is 11, so the bad byte is at offset 16. The later calls
  // must leave this first error as it is.
  EXPECT_EQ(reader.error(), "'UTF-8' codec can't decode byte 0xc0 at offset 16");
}

TEST(LineReader, DecodesOtherEncodings) {
  const std::string bytes = "caf\xe9\r\n\xa4 5";
  // The lines come out as UTF-8 whatever went in: in ISO-8859-15 the byte 0xe9 is an e with acute
  // accent and 0xa4 the euro sign, which take two and three bytes in UTF-8.
  const ReadResult expected{{"caf\xc3\xa9", "\xe2\x82\xac 5"}, true, ""};
  EXPECT_EQ(read_whole("ISO-8859-15", bytes), expected);
  EXPECT_EQ(read_in_chunks("ISO-8859-15", bytes, every_byte(bytes.size())), expected);
}

TEST(LineSplitter, ALongLineGrowsAcrossManyChunks) {
  const std::string line(1 << 20, 'x');
  // The bound of 2 MiB lies above the line's 1 MiB, so the line stays whole over its 256 chunks.
  LineSplitter splitter(2 << 20);
  Lines lines;
  for (std::size_t pos = 0; pos < line.size(); pos += 4096) {
    splitter.feed(std::string_view(line).substr(pos, 4096), lines);
  }
  EXPECT_TRUE(lines.empty());
  splitter.feed("\r", lines);
  // This "\n" belongs to the "\r" of the chunk before. Taken as an end of its own, it would add an
  // empty line and make three.
  splitter.feed("\nnext", lines);
  splitter.finish(lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], line);
  EXPECT_EQ(lines[1], "next");
}

TEST(LineSplitter, ALineBeyondTheBoundComesInPiecesOfIt) {
  // 200 KiB without an end: three full pieces at once, the rest waits.
  const std::string endless(200 * 1024, 'a');
  LineSplitter splitter;
  Lines lines;
  for (std::size_t pos = 0; pos < endless.size(); pos += 4096)
    splitter.feed(std::string_view(endless).substr(pos, 4096), lines);
  // 200 KiB is 3 * 64 + 8, so three pieces of 64 KiB are out and 8 KiB are still pending.
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_EQ(line, std::string(64 * 1024, 'a'));
  EXPECT_EQ(splitter.pending(), std::string(8 * 1024, 'a'));
  splitter.feed("\n", lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), std::string(8 * 1024, 'a'));
  EXPECT_EQ(splitter.pending(), "");

  // Exactly the bound is still one line.
  Lines exact;
  // The line end right after a full 64 KiB must not add an empty line.
  LineSplitter().feed(std::string(64 * 1024, 'b') + "\r\n", exact);
  EXPECT_EQ(exact, Lines{std::string(64 * 1024, 'b')});
}

// Pieces end at character boundaries, so each is text on its own; the
// bytes, in order, are exactly the line's.
TEST(LineReader, PiecesOfALongLineAreWholeCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t bound;
    Lines lines;
  };
  const std::string euro = "\xe2\x82\xac", smile = "\xf0\x9f\x98\x80";
  // Take "ab" and two euro signs with bound 4: a cut after 4 bytes would fall inside the first
  // sign, so the piece ends at "ab". The signs left are 6 bytes, and byte 4 again falls inside a
  // character, so each sign becomes a piece of its own.
  const Case cases[] = {
      {"ASCII", "abcdefghij\nk", 4, {"abcd", "efgh", "ij", "k"}},
      {"a cut inside a character moves before it", "ab" + euro + euro + "\n", 4,
       {"ab", euro, euro}},
      {"four-byte characters", "a" + smile + smile + "b", 5, {"a" + smile, smile + "b"}},
      {"a line end right after a full piece", "abcd\r\nefgh\n", 4, {"abcd", "efgh"}},
      {"the CR of CRLF right at the bound", "abcde\r\nf", 4, {"abcd", "e", "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool byte_by_byte : {false, true}) {
      LineReader reader("UTF-8", c.bound);
      Lines lines;
      if (byte_by_byte) {
        for (const char byte : c.bytes) ASSERT_TRUE(reader.feed(std::string_view(&byte, 1), lines));
      } else {
        ASSERT_TRUE(reader.feed(c.bytes, lines));
      }
      ASSERT_TRUE(reader.finish(lines));
      EXPECT_EQ(lines, c.lines);
    }
  }
}

// The line still being written, as a progress display shows it between two
// redraws.
TEST(LineReader, ShowsTheLineStillBeingWritten) {
  LineReader reader("UTF-8");
  Lines lines;
  ASSERT_TRUE(reader.feed("[download] Destination: a.mp4\n\r[download]  42.0% of", lines));
  // "\n\r" counts as two line ends, which is where the empty second line comes from.
  EXPECT_EQ(lines, (Lines{"[download] Destination: a.mp4", ""}));
  EXPECT_EQ(reader.pending(), "[download]  42.0% of");
  ASSERT_TRUE(reader.feed(" 1.00MiB\r", lines));
  EXPECT_EQ(reader.pending(), "");
  ASSERT_TRUE(reader.feed("caf\xc3", lines));
  EXPECT_EQ(reader.pending(), "caf") << "a character still cut waits in the decoder";
  // 0xc3 opens a two-byte character that 0xff can't complete. The error also discards the "caf"
  // that was pending.
  EXPECT_FALSE(reader.feed("\xff", lines));
  EXPECT_EQ(reader.pending(), "");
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
  // The fixed seed gives the same sequence in each run, so a round number in a failure message can
  // be reproduced.
  std::mt19937 random(20240521);
  int failures_seen = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const std::size_t length = random() % 40;
    const bool allow_bad = random() % 3 == 0;
    for (std::size_t i = 0; i < length; ++i) {
      // Well-formed input picks from the first 11 pieces. In about a third of the rounds, one pick
      // in eight draws from all 14, so the ill-formed ones have to stay last in the table and the
      // 3 has to match their number.
      const std::size_t choices = allow_bad && random() % 8 == 0 ? piece_count : piece_count - 3;
      bytes += pieces[random() % choices];
    }
    std::vector<std::size_t> cuts;
    // Steps of 1 to 5 bytes give ascending cuts, as read_in_chunks needs; position 0 is skipped.
    for (std::size_t pos = 0; pos < bytes.size(); pos += 1 + random() % 5) {
      if (pos > 0) cuts.push_back(pos);
    }
    const ReadResult whole = read_whole("UTF-8", bytes);
    failures_seen += whole.ok ? 0 : 1;
    ASSERT_EQ(read_in_chunks("UTF-8", bytes, cuts), whole) << "round " << round;
    ASSERT_EQ(read_in_chunks("UTF-8", bytes, every_byte(bytes.size())), whole) << "round " << round;
    // With a bound of a few bytes, long lines come in pieces, cut the same
    // way however the bytes arrive.
    const std::size_t bound = 4 + random() % 6;
    // The bound runs from 4 to 9. Four bytes is the longest UTF-8 character, so even the smallest
    // bound has room for a whole one and the size check below can hold.
    const ReadResult pieces = read_whole("UTF-8", bytes, bound);
    ASSERT_EQ(read_in_chunks("UTF-8", bytes, cuts, bound), pieces) << "round " << round;
    ASSERT_EQ(read_in_chunks("UTF-8", bytes, every_byte(bytes.size()), bound), pieces)
        << "round " << round;
    for (const std::string& line : pieces.lines) ASSERT_LE(line.size(), bound) << "round " << round;
  }
  EXPECT_GT(failures_seen, 50);  // the property was also checked for errors
}

}  // namespace
}  // namespace brelquin
