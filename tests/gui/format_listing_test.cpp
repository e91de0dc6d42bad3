// "Get Formats" against a fake yt-dlp: the exact command, what goes to the
// pane and what to the list, the verdicts, and the "Invalid URL" refusal.
#include "jobs/tool_job.h"
#include "support/fake_tool_fixture.h"
#include "support/listing_text.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace brelquin {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

constexpr const char* PASTED = "Watch this: https://example.com/watch?v=abc.";
constexpr const char* ADDRESS = "https://example.com/watch?v=abc";

constexpr const char* ROW_HLS = "hls-720\tmp4   1280x720   |  9.1MiB";

// What yt-dlp prints around a table, with the table's own lines between.
std::string listing_around(const std::string& table_rows) {
  return std::string("[generic] Extracting URL: ") + ADDRESS + "\n"
         "[generic] abc: Downloading webpage\n" +
         listing_head("abc") + table_rows +
         "\n"
         "[info] after the table\n";
}

class FormatListingTest : public FakeToolTest {
 protected:
  std::string command_line() const {
    return " " + fake->path() + " --no-color --no-playlist -F \"" + ADDRESS + "\"";
  }
};

TEST_F(FormatListingTest, RunsTheListingAndSplitsItsOutputBetweenPaneAndList) {
  open_window();
  fake->set_output(listing_around(std::string(ROW_140) + "\n" + ROW_137 + "\n" + ROW_HLS + "\n"));
  set_address(PASTED);
  press(widget::btn_get);

  // Before the child's first line can arrive.
  EXPECT_EQ(pane_lines(), (Lines{"Running:", command_line()}));
  EXPECT_EQ(status_text(), "Fetching formats\u2026 |");
  EXPECT_EQ(status_color(), COLOR_INFO);

  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << pane_text();
  EXPECT_EQ(fake->last_args(), (Lines{"--no-color", "--no-playlist", "-F", ADDRESS}));
  EXPECT_EQ(pane_lines(), (Lines{"Running:", command_line(),
                                 std::string("[generic] Extracting URL: ") + ADDRESS,
                                 "[generic] abc: Downloading webpage", "[info] after the table", "",
                                 "[Exit code: 0]"}));
  EXPECT_EQ(list_items(), (Lines{ROW_140, ROW_137, ROW_HLS}));
  EXPECT_EQ(rows(), (Rows{{"140", ROW_140}, {"137", ROW_137}, {"hls-720", ROW_HLS}}));
  EXPECT_EQ(status_text(), "Formats loaded \u2014 3 option(s) found.");
  EXPECT_EQ(status_color(), COLOR_OK);
  EXPECT_EQ(address(), PASTED);
}

struct VerdictCase {
  const char* name;
  std::string output;
  int exit_status;
  Rows rows;
  const char* verdict;
  const char* color;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class FormatListingVerdictTest : public FormatListingTest,
                                 public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(FormatListingVerdictTest, CountsRowsAndJudgesTheExitStatus) {
  open_window();
  const VerdictCase& c = GetParam();
  fake->set_output(c.output, c.exit_status);
  set_address(PASTED);
  ASSERT_TRUE(press_and_wait(widget::btn_get)) << pane_text();
  EXPECT_EQ(rows(), c.rows);
  Lines shown;
  for (const auto& row : c.rows) shown.push_back(row.second);
  EXPECT_EQ(list_items(), shown);
  EXPECT_EQ(pane_lines().back(), "[Exit code: " + std::to_string(c.exit_status) + "]");
  EXPECT_EQ(status_text(), c.verdict);
  EXPECT_EQ(status_color(), c.color);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, FormatListingVerdictTest,
    ::testing::Values(
        VerdictCase{"TableAndSuccess", listing_around(std::string(ROW_137) + "\n"), 0,
                    {{"137", ROW_137}}, "Formats loaded \u2014 1 option(s) found.", COLOR_OK},
        VerdictCase{"NoTableAndSuccess", "[generic] nothing to list here\n", 0, {},
                    "No formats found \u2014 see output above.", COLOR_ERROR},
        VerdictCase{"TableThenFailure",
                    listing_around(std::string(ROW_140) + "\n" + ROW_137 + "\n") +
                        "ERROR: something broke after the table\n",
                    1, {{"140", ROW_140}, {"137", ROW_137}},
                    "Failed to fetch formats \u2014 see output above.", COLOR_ERROR},
        VerdictCase{"NoTableAndFailure", "ERROR: Unsupported URL\n", 1, {},
                    "Failed to fetch formats \u2014 see output above.", COLOR_ERROR}),
    [](const auto& info) { return std::string(info.param.name); });

// The real yt-dlp's listing of a page with two videos (tests/fixtures), its
// tables joined by yt-dlp's own "[download]" lines, here followed by the
// warning and error a stopped listing ends with: those lines are shown in
// the pane, never listed, and the count is of the real rows alone.
TEST_F(FormatListingTest, YtDlpsOwnLinesAmongTablesGoToThePaneAndAreNotCounted) {
  std::ifstream file(support_file("../fixtures/format_listing_page_of_two.txt"), std::ios::binary);
  ASSERT_TRUE(file);
  const std::string listing{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const Lines ids = {"hls", "hls-aud-English", "hls-aud-German", "hls-700", "hls-1600"};
  const Lines own_lines = {"[download] Downloading item 1 of 2", "[download] Downloading item 2 of 2",
                           "[download] Finished downloading playlist: Two clips"};
  struct Case {
    std::string output;
    int exit_status;
    Lines shown_last;  // the pane's lines before its exit-status line
    const char* verdict;
  };
  const std::string cut = listing.substr(0, listing.rfind("[download] Finished"));
  const Case cases[] = {
      {listing, 0, {"[download] Downloading item 2 of 2", "[download] Finished downloading playlist: Two clips"},
       "Formats loaded \u2014 5 option(s) found."},
      {cut + "WARNING: [generic] Falling back\nERROR: Interrupted by user\n", 1,
       {"[download] Downloading item 2 of 2", "WARNING: [generic] Falling back", "ERROR: Interrupted by user"},
       "Failed to fetch formats \u2014 see output above."},
  };
  open_window();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verdict);
    fake->set_output(c.output, c.exit_status);
    set_address(PASTED);
    ASSERT_TRUE(press_and_wait(widget::btn_get)) << pane_text();
    Lines listed;
    for (const auto& [id, line] : rows()) listed.push_back(id);
    EXPECT_EQ(listed, ids);
    EXPECT_EQ(list_items().size(), ids.size());
    const Lines pane = pane_lines();
    ASSERT_GE(pane.size(), c.shown_last.size() + 2);
    EXPECT_EQ(Lines(pane.end() - 2 - c.shown_last.size(), pane.end() - 2), c.shown_last) << pane_text();
    EXPECT_EQ(std::count(pane.begin(), pane.end(), own_lines[0]), 1) << pane_text();
    EXPECT_EQ(status_text(), c.verdict);
  }
}

TEST_F(FormatListingTest, SecondListingFirstEmptiesListRowsAndPane) {
  open_window();
  load_formats(PASTED, listing_around(std::string(ROW_140) + "\n" + ROW_137 + "\n"));
  ASSERT_EQ(list_items().size(), 2u);

  fake->set_output(listing_around(std::string(ROW_HLS) + "\n"));
  set_address("and now https://example.com/watch?v=abc");
  press(widget::btn_get);
  EXPECT_EQ(list_items(), Lines{});
  EXPECT_EQ(rows(), Rows{});
  EXPECT_EQ(pane_lines(), (Lines{"Running:", command_line()}));

  ASSERT_TRUE(pump_until([&] { return job_finished(); })) << pane_text();
  EXPECT_EQ(list_items(), Lines{ROW_HLS});
  EXPECT_EQ(rows(), (Rows{{"hls-720", ROW_HLS}}));
  EXPECT_EQ(pane_lines().front(), "Running:");
}

TEST_F(FormatListingTest, TextWithoutAddressWarnsAndChangesNothing) {
  open_window();
  load_formats(PASTED, listing_around(std::string(ROW_140) + "\n"));
  const WindowState before = state();
  ASSERT_FALSE(before.list.empty());
  ASSERT_NO_FATAL_FAILURE(expect_invalid_url_warning(widget::btn_get));
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(fake->last_args());
  EXPECT_EQ(address(), "no address here");
}

// A row the list refuses even in its safe form ends the job. The list's
// widget command is wrapped so it refuses any text holding "ÿ"; the fake
// prints that character as the single byte 0xFF, decoded as ISO-8859-1.
// "ÿ" is well-formed text, so its safe form is the same text and is refused
// again: the job reports the error, and the row it read stays in _fmt_rows
// without an entry in the list.
TEST_F(FormatListingTest, RowRefusedAlsoInItsSafeFormStopsTheJob) {
  open_window("ISO-8859-1");
  call({"rename", tk::Obj::text(widget::fmt_list), "::real_fmt_list"});
  call({"proc", tk::Obj::text(widget::fmt_list), "args",
        "if {[string first \\u00ff $args] >= 0} { error {refused by the test} }\n"
        "tailcall ::real_fmt_list {*}$args"});
  fake->set_output(listing_around(std::string(ROW_140) + "\n" + "251 webm caf\xff\n" + ROW_137 +
                                  "\n"));
  set_address(PASTED);
  ASSERT_TRUE(press_and_wait(widget::btn_get)) << pane_text();

  EXPECT_EQ(list_items(), Lines{ROW_140});
  EXPECT_EQ(rows(), (Rows{{"140", ROW_140}, {"251", "251 webm caf\u00ff"}}));
  Lines pane = pane_lines();
  // A fake still running then was stopped by the job, which says so.
  if (!pane.empty() && pane.back() == STOPPED_AFTER_FAILURE_LINE) pane.pop_back();
  ASSERT_FALSE(pane.empty());
  EXPECT_EQ(pane.back(), "Error: refused by the test");
  for (const std::string& line : pane) EXPECT_NE(line, "[info] after the table");
  EXPECT_EQ(status_text(), "Failed to fetch formats \u2014 see output above.");
  EXPECT_EQ(status_color(), COLOR_ERROR);
}

}  // namespace
}  // namespace brelquin
