// Text from outside (yt-dlp's output, its format rows, the pasted address,
// the home folder's path, the yt-dlp path) that Tcl or a shell would read as
// code must reach the window and yt-dlp verbatim and never run: every case
// goes through a real job, and afterwards ::evaluated must not exist.
#include "address/url_extract.h"
#include "support/shell_words.h"
#include "support/tk_fixture.h"
#include "text/unicode.h"

#include <filesystem>
#include <ostream>

namespace brelquin {
namespace {

using Lines = std::vector<std::string>;

// Builds one shared table of awkward strings and sends each through the channels able to carry it:
// printed output, format rows, the address, the home folder and the program's path. Every test
// writes a fake yt-dlp script, opens the window on it, presses a button and waits for the job
// before comparing. Expected values are put together from the same raw strings, so a substitution,
// a dropped backslash or a split word shows up as a mismatch. The check on ::evaluated adds to
// this by catching a script that ran without changing the shown text.
struct Hostile {
  const char* name;
  std::string text;
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

// Each would change what is shown, set ::evaluated or end the process if
// anything ever parsed it as Tcl script (or, for the last ones, as shell).
const std::vector<Hostile>& hostile_texts() {
  static const std::vector<Hostile> texts = {
      {"BracketExit", "[exit 3]"},
      {"BracketSet", "[set ::evaluated 1]"},
      {"BracketPid", "[pid]"},
      {"DollarEnv", "$env(HOME)"},
      {"DollarBraced", "${::evaluated}"},
      {"OpenBrace", "{"},
      {"CloseBrace", "}"},
      {"BracesInsideOut", "}{"},
      {"Backslash", "\\"},
      {"EscapedBrackets", "\\[pid\\]"},
      {"DoubleQuote", "\""},
      {"SingleQuote", "'"},
      {"Semicolon", ";"},
      {"PercentSubstitution", "%W %x %%"},
      {"ExpandThenPid", "{*}[pid]"},
      {"ExpandThenSet", "{*}[set ::evaluated 1]"},
      {"QuoteBreakOut", "\"; set ::evaluated 1; \""},
      {"BraceBreakOut", "}; set ::evaluated 1; {"},
      {"ShellSubstitution", "$(echo pwned)`echo pwned`${HOME}"},
      {"Newline", "one\n[set ::evaluated 1]"},
  };
  return texts;
}

// The cases a channel can carry: a line of output or a row holds no line
// feed; an address stops at white space and quotes.
Lines one_line_texts() {
  // Leaves 19 of the 20 texts: only the Newline entry holds a line feed, which would split one
  // expected line or row into two.
  Lines texts;
  for (const Hostile& hostile : hostile_texts())
    if (hostile.text.find('\n') == std::string::npos) texts.push_back(hostile.text);
  return texts;
}

// Mirrors where an address ends, so the address test can skip texts that would be cut short.
// "[pid]" fits; "[exit 3]" does not, because of its space.
bool fits_in_address(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Step step = utf8_step(text, pos);
    if (is_white_space(step.cp) || step.cp == '"' || step.cp == '\'') return false;
    // Advances by a whole character, so that the white space test sees code points and not single
    // UTF-8 bytes.
    pos += step.length;
  }
  return true;
}

constexpr const char* ADDRESS = "https://example.com/watch?v=abc";
const Lines EXIT_0_TAIL = {"", "[Exit code: 0]"};

class InjectionTest : public TkTest {
 protected:
  // The result must be checked: when it is false the job has not finished, and the pane and the
  // recorded arguments may be incomplete.
  [[nodiscard]] bool run(const std::string& button) {
    press(button);
    return pump_until([&] { return job_finished(); });
  }
  void set_address(const std::string& text) {
    // Emptied first because the insertion goes in at index 0: without this, a second address would
    // land in front of the one left from the round before.
    call({tk::Obj::text(widget::url_entry), "delete", "0", "end"});
    call({tk::Obj::text(widget::url_entry), "insert", "0", tk::Obj::text(text)});
  }
  // Covers only the texts that set the variable. One such as "[pid]" leaves no trace here and is
  // caught by the verbatim comparisons instead.
  void expect_nothing_evaluated() { EXPECT_EQ(call({"info", "exists", "::evaluated"}), "0"); }
  std::string footer_for(const std::string& yt_dlp, const std::string& folder) const {
    return "Using binary: " + yt_dlp + "\nSaving downloads to: " + folder;
  }
};

TEST_F(InjectionTest, OutputLinesReachThePaneVerbatim) {
  home = std::make_unique<TempDir>();
  std::string output;
  Lines expected;
  for (const std::string& text : one_line_texts()) {
    output += text + "\n";
    expected.push_back(text);
  }
  // The texts go into a data file that the fake prints with cat, so the shell script has to quote
  // only the file's path and never the texts themselves.
  const std::string data = home->write_file("output", output);
  make_window(constants_for(home->path(), home->write_script("bin/yt-dlp", "cat " + sh_quote(data))));

  ASSERT_TRUE(run(widget::btn_update)) << pane_text();
  expected.insert(expected.end(), EXIT_0_TAIL.begin(), EXIT_0_TAIL.end());
  EXPECT_EQ(pane_lines(), expected);
  EXPECT_EQ(status_color(), COLOR_OK);
  expect_nothing_evaluated();
}

TEST_F(InjectionTest, FormatRowsReachTheListAndTheRowsVerbatim) {
  home = std::make_unique<TempDir>();
  std::string listing = "[info] Available formats for abc:\nID  EXT  RESOLUTION | FILESIZE\n"
                        "----------------------------------\n";
  Lines lines;
  std::vector<std::pair<std::string, std::string>> expected_rows;
  const Lines texts = one_line_texts();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Once glued to the format ID, once among the row's other columns.
    const std::string glued = "f" + std::to_string(i) + texts[i] + " mp4 640x360 | 1MiB";
    const std::string inside = "g" + std::to_string(i) + " mp4 " + texts[i] + " | 2MiB";
    for (const std::string& row : {glued, inside}) {
      listing += row + "\n";
      lines.push_back(row);
      // The expected ID ends at the row's first space, even inside a hostile text: "f0[exit 3] mp4
      // ..." gives "f0[exit", while its partner row gives "g0".
      expected_rows.emplace_back(row.substr(0, row.find(' ')), row);
    }
  }
  const std::string data = home->write_file("output", listing);
  make_window(constants_for(home->path(), home->write_script("bin/yt-dlp", "cat " + sh_quote(data))));
  set_address(ADDRESS);

  ASSERT_TRUE(run(widget::btn_get)) << pane_text();
  EXPECT_EQ(list_items(), lines);
  std::vector<std::pair<std::string, std::string>> rows;
  for (const FormatRow& row : WindowTestAccess::format_rows(*window))
    rows.emplace_back(row.fmt_id, row.line);
  EXPECT_EQ(rows, expected_rows);
  // Two rows for each of the 19 texts, so 38 options.
  EXPECT_EQ(status_text(),
            "Formats loaded \u2014 " + std::to_string(lines.size()) + " option(s) found.");
  EXPECT_EQ(status_color(), COLOR_OK);
  expect_nothing_evaluated();
}

TEST_F(InjectionTest, AddressReachesTheArgumentsAndTheRunningLineVerbatim) {
  home = std::make_unique<TempDir>();
  const std::string args = home->file("args");
  const std::string fake = home->write_script("bin/yt-dlp", record_args_to(args));
  make_window(constants_for(home->path(), fake));

  int tried = 0;
  for (const Hostile& hostile : hostile_texts()) {
    if (!fits_in_address(hostile.text)) continue;
    SCOPED_TRACE(hostile.name);
    ++tried;
    // The trailing "&z=1" shows that the address goes on past the hostile text and is not cut off
    // at it.
    const std::string address = "https://example.com/x?q=" + hostile.text + "&z=1";
    ASSERT_EQ(extract_first_url(address), address) << "not taken as an address";
    // Removes the previous round's record, so that a job which never started the fake cannot pass
    // on old arguments. In the first round there is nothing to remove, which is no error.
    std::filesystem::remove(args);
    set_address(address);

    ASSERT_TRUE(run(widget::btn_get)) << pane_text();
    EXPECT_EQ(recorded_args(args), (Lines{"--no-color", "--no-playlist", "-F", address}));
    const Lines lines = pane_lines();
    ASSERT_GE(lines.size(), 2u) << pane_text();
    EXPECT_EQ(lines[0], "Running:");
    // The double quotes belong to the displayed command only; the recorded argument above has
    // none.
    EXPECT_EQ(lines[1], " " + fake + " --no-color --no-playlist -F \"" + address + "\"");
  }
  // Guards against a loop that skips everything. Exactly ten of the present texts fit in an
  // address, so a change to the table that removes one of them fails here.
  EXPECT_GE(tried, 10);
  expect_nothing_evaluated();
}

// The two aliases below give this one fixture two suite names, so each channel is instantiated
// separately and runs once per text.
class HostileChannelTest : public InjectionTest, public ::testing::WithParamInterface<Hostile> {};

using HomeInjection = HostileChannelTest;

TEST_P(HomeInjection, FooterFolderAndOutputTemplateCarryTheHomeVerbatim) {
  home = std::make_unique<TempDir>();
  // A folder name can hold a line feed, so unlike the output and row tests this one takes the
  // whole table.
  const std::string home_dir = home->make_dir("home" + GetParam().text);
  const std::string args = home->file("args");
  const std::string fake = home->write_script("bin/yt-dlp", record_args_to(args));
  make_window(constants_for(home_dir, fake));
  const std::string desktop = home_dir + "/Desktop";

  EXPECT_EQ(footer_text(), footer_for(fake, desktop));
  EXPECT_TRUE(std::filesystem::is_directory(desktop));
  set_address(ADDRESS);
  ASSERT_TRUE(run(widget::btn_download)) << pane_text();
  // No format row was selected, hence "best". The home's own percent signs, as in "%W %x %%", are
  // expected unchanged in front of the template's fields.
  EXPECT_EQ(recorded_args(args),
            (Lines{"--no-playlist", "-f", "best", "-o", desktop + "/%(title)s.%(ext)s", ADDRESS}));
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop);
  EXPECT_EQ(status_color(), COLOR_OK);
  expect_nothing_evaluated();
}

INSTANTIATE_TEST_SUITE_P(Texts, HomeInjection, ::testing::ValuesIn(hostile_texts()),
                         [](const auto& info) { return std::string(info.param.name); });

using ToolPathInjection = HostileChannelTest;

TEST_P(ToolPathInjection, FooterAndRunningLineShowThePathAndTheJobRunsIt) {
  home = std::make_unique<TempDir>();
  // The fake reports the path it was run as. That path is an argument to printf and not part of
  // its format, so percent signs and backslashes in it are printed as they are.
  const std::string fake =
      home->write_script("tool" + GetParam().text + "/yt-dlp", "printf 'ran as %s\\n' \"$0\"\n");
  make_window(constants_for(home->path(), fake));

  EXPECT_EQ(footer_text(), footer_for(fake, home->path() + "/Desktop"));
  set_address(ADDRESS);
  ASSERT_TRUE(run(widget::btn_get)) << pane_text();
  // Compares the pane as one string, because a path with a line feed in it covers two pane lines
  // and would upset a comparison by line number.
  EXPECT_EQ(pane_text(), "Running:\n " + fake + " --no-color --no-playlist -F \"" + ADDRESS + "\"\nran as " +
                             fake + "\n\n[Exit code: 0]\n");
  // The fake exits with 0 but prints no format rows, which gives this verdict.
  EXPECT_EQ(status_text(), "No formats found \u2014 see output above.");
  expect_nothing_evaluated();
}

INSTANTIATE_TEST_SUITE_P(Texts, ToolPathInjection, ::testing::ValuesIn(hostile_texts()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelquin
