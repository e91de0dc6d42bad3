// Text that is easy to mangle on its way from a child's pipe through the
// decoder, the line splitter and Tcl into the pane: NUL bytes, tabs,
// right-to-left scripts, combining marks, characters beyond U+FFFF, control
// and separator characters, and lines of a mebibyte. The fake prints every
// byte through printf's octal escapes, so the script itself stays ASCII.
#include "support/shell_words.h"
#include "support/tk_fixture.h"

#include <ostream>

namespace brelquin {
namespace {

using tk::Obj;
using Lines = std::vector<std::string>;

class HostileTextTest : public TkTest {
 protected:
  void run_update_with(const std::string& script) {
    make_window_with_fake(script);
    press(widget::btn_update);
    ASSERT_TRUE(pump_until([&] { return job_finished(); })) << "no verdict";
  }
  // The number of characters Tcl holds in pane line `line` (1-based).
  long tcl_chars_in_line(int line) const {
    const std::string index = std::to_string(line);
    return std::stol(call({Obj::text(widget::log_box), "count", "-chars", Obj::text(index + ".0"),
                           Obj::text(index + ".end")}));
  }
};

struct OddLine {
  const char* name;
  std::string bytes;  // UTF-8, no line end
  long tcl_chars;     // characters Tcl should count, or -1 when not checked
};

void PrintTo(const OddLine& line, std::ostream* out) { *out << line.name; }

class OddLineThroughAJob : public HostileTextTest, public ::testing::WithParamInterface<OddLine> {};

TEST_P(OddLineThroughAJob, ArrivesAsOneLineByteForByte) {
  run_update_with("printf 'before\\n'\nprintf '" + printf_octal(GetParam().bytes) +
                  "'\nprintf '\\nafter\\n'\n");
  EXPECT_EQ(pane_lines(), (Lines{"before", GetParam().bytes, "after", "", "[Exit code: 0]"}));
  if (GetParam().tcl_chars >= 0) {
    EXPECT_EQ(tcl_chars_in_line(2), GetParam().tcl_chars);
  }
  EXPECT_EQ(status_color(), COLOR_OK);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddLineThroughAJob,
    ::testing::Values(
        OddLine{"NulInsideTheLine", std::string("ab\0cd\0", 6), 6},
        OddLine{"Tabs", "\tname\tvalue\t\tend\t", 17},
        OddLine{"Hebrew", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd 42", 12},
        OddLine{"ArabicAmongLatin", "abc \u0645\u0631\u062d\u0628\u0627 123", 13},
        OddLine{"CombiningMarks", "cafe\u0301 e\u0301\u0302 n\u0303", 12},
        // Beyond U+FFFF Tcl 8.6 keeps surrogate pairs; only bytes are compared.
        OddLine{"EmojiFourByteSequences", "\U0001F600 film \U0001F3AC\U0001F600", -1},
        OddLine{"EmojiJoinedSequence", "\U0001F469\u200D\U0001F469\u200D\U0001F467", -1},
        OddLine{"TerminalColourCodes", "\x1b[31mred\x1b[0m plain\x07", 19},
        // Separators that are not line ends for the job's reader.
        OddLine{"UnicodeSeparatorsAndNextLine", "a\u2028b\u2029c\u0085d\x0b" "e\x0c" "f", 11},
        OddLine{"ByteOrderMarkAndZeroWidthSpace", "\uFEFFstart\u200Bend", 10}),
    [](const auto& info) { return std::string(info.param.name); });

// The list hands a chosen entry back through Tcl; a NUL inside it must
// still match its row, or the download would quietly fall back to "best".
TEST_F(HostileTextTest, FormatRowHoldingANulCanBeChosen) {
  home = std::make_unique<TempDir>();
  const std::string args = home->file("args");
  make_window(constants_for(
      home->path(),
      home->write_script("bin/yt-dlp",
                         "if [ \"$1\" = --no-color ]; then\n"
                         "  printf '[info] Available formats for abc:\\nID  EXT\\n"
                         "f1 mp4 a\\000b\\nf2 mp4 plain\\n'\n"
                         "else\n  " + record_args_to(args) + "fi\n")));
  call({Obj::text(widget::url_entry), "insert", "0", "https://example.com/watch?v=abc"});
  press(widget::btn_get);
  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << pane_text();
  ASSERT_EQ(WindowTestAccess::format_rows(*window).size(), 2u) << pane_text();
  EXPECT_EQ(WindowTestAccess::format_rows(*window)[0].line, std::string("f1 mp4 a\0b", 10));

  call({Obj::text(widget::fmt_list), "selection", "set", "0"});
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << pane_text();
  const Lines recorded = recorded_args(args);
  ASSERT_EQ(recorded.size(), 6u) << pane_text();
  EXPECT_EQ(recorded[2], "f1+bestaudio[acodec!=?opus]");
}

struct LongLine {
  const char* name;
  const char* unit;  // repeated to make the line
  long repeats;
};

void PrintTo(const LongLine& line, std::ostream* out) { *out << line.name; }

class LongLineThroughAJob : public HostileTextTest, public ::testing::WithParamInterface<LongLine> {};

TEST_P(LongLineThroughAJob, ArrivesWholeInPiecesOfAtMost64KiB) {
  // A mebibyte and more in one line, cut by every read of the pipe, in
  // places that split characters whenever the unit has several bytes. It
  // reaches the pane as lines of at most 64 KiB, each of whole characters,
  // which put together give every byte in order.
  run_update_with("unit=$(printf '" + printf_octal(GetParam().unit) + "')\n" +
                  "yes \"$unit\" | head -n " + std::to_string(GetParam().repeats) +
                  " | tr -d '\\n'\necho\n");
  std::string expected;
  for (long i = 0; i < GetParam().repeats; ++i) expected += GetParam().unit;
  ASSERT_GE(expected.size(), 1u << 20);

  const std::size_t unit = std::string(GetParam().unit).size();
  const std::size_t pieces = (expected.size() + (65536 - 65536 % unit) - 1) / (65536 - 65536 % unit);
  const Lines lines = pane_lines();
  ASSERT_EQ(lines.size(), pieces + 2);
  std::string joined;
  for (std::size_t i = 0; i < pieces; ++i) {
    EXPECT_LE(lines[i].size(), 65536u) << "piece " << i;
    EXPECT_EQ(lines[i].size() % unit, 0u) << "piece " << i << " cuts a character";
    joined += lines[i];
  }
  EXPECT_EQ(joined.size(), expected.size());
  EXPECT_TRUE(joined == expected) << "same length, different bytes";
  EXPECT_EQ(lines[pieces + 1], "[Exit code: 0]");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongLineThroughAJob,
    ::testing::Values(LongLine{"Ascii", "x", 1L << 20},
                      LongLine{"ThreeByteCharacters", "\u20ac", (1L << 20) / 3 + 1},
                      LongLine{"FourByteCharacters", "\U0001F3AC", (1L << 20) / 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
