/*
 * Checks how FormatTableReader sorts yt-dlp's output, one line at a time, into lines to show,
 * lines to drop and table rows with a format ID. Three tests read recorded listings from
 * tests/fixtures: the bytes pass through a LineReader, then one reader takes the lines in order,
 * and the shown lines and row IDs are compared with full expected lists. The last test feeds
 * handwritten lines and checks the action, the ID and the capturing state after each. The reader
 * remembers whether it is inside a table, so a line's outcome depends on those before it.
 */
#include "jobs/format_table_reader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jobs/format_row.h"
#include "process/line_reader.h"

namespace brelquin {
namespace {

using Action = FormatTableReader::Action;
using Lines = std::vector<std::string>;

// BRELQUIN_SOURCE_DIR wins when set. Otherwise the root is found from this file's compiled-in path
// by going up three levels: tests/jobs/format_table_reader_test.cpp gives tests/jobs, then tests,
// then the root. Moving this file to another depth breaks that count.
std::filesystem::path source_dir() {
  if (const char* dir = std::getenv("BRELQUIN_SOURCE_DIR")) return dir;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

// The fixture's lines, read the way a job reads yt-dlp's output.
Lines fixture_lines(const std::string& name) {
  const std::filesystem::path path = source_dir() / "tests" / "fixtures" / name;
  std::ifstream file(path, std::ios::binary);
  // EXPECT, since gtest's ASSERT macros return without a value and cannot stand in a function that
  // returns one. After a failed open the test goes on with no bytes.
  EXPECT_TRUE(file) << "cannot open " << path;
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  LineReader reader("UTF-8");
  Lines lines;
  EXPECT_TRUE(reader.feed(bytes, lines)) << reader.error();
  EXPECT_TRUE(reader.finish(lines)) << reader.error();
  return lines;
}

// What one pass over a listing leaves: the lines for the pane and the table rows, both in input
// order. Dropped lines are in neither.
struct Listing {
  Lines shown;
  std::vector<FormatRow> rows;
};

// A single reader takes the whole listing, because whether a line is a row depends on the table
// state left by earlier lines.
Listing read_listing(const Lines& lines) {
  FormatTableReader reader;
  Listing listing;
  for (const std::string& line : lines) {
    FormatTableReader::Result result = reader.read(line);
    if (result.action == Action::show) listing.shown.push_back(line);
    // The ID is moved out of the result, while the line is copied whole.
    if (result.action == Action::row) listing.rows.push_back({std::move(result.fmt_id), line});
  }
  return listing;
}

Lines ids_of(const std::vector<FormatRow>& rows) {
  Lines ids;
  for (const FormatRow& row : rows) ids.push_back(row.fmt_id);
  return ids;
}

TEST(FormatTableReader, ReadsAListingAsYtDlpPrintsIt) {
  const Lines lines = fixture_lines("format_listing_hls.txt");
  const Listing listing = read_listing(lines);
  EXPECT_EQ(listing.shown, (Lines{
                               "[generic] Extracting URL: http://127.0.0.1:8000/master.m3u8",
                               "[generic] master: Downloading webpage",
                               "[generic] master: Downloading m3u8 information",
                           }));
  EXPECT_EQ(ids_of(listing.rows), (Lines{"aud-Deutsch", "aud-English", "700", "1500", "3000"}));
  // ASSERT, because the checks below index rows[2]. The index 8 into lines counts dropped lines
  // too, so a line added near the top of the fixture shifts it.
  ASSERT_EQ(listing.rows.size(), 5u);
  // The row keeps the whole line, spacing included.
  EXPECT_EQ(listing.rows[2].line, lines[8]);
  // Sixteen characters: "700", nine blanks, "mp4" and one blank. The longest ID, "aud-Deutsch",
  // has 11 characters, so the next column starts at offset 12.
  EXPECT_EQ(listing.rows[2].line.substr(0, 16), "700         mp4 ");
}

TEST(FormatTableReader, ReadsSeveralTablesWithBoxDrawingRules) {
  const Listing listing = read_listing(fixture_lines("format_listing_playlist.txt"));
  EXPECT_EQ(listing.shown, (Lines{
                               "[generic] Extracting URL: http://127.0.0.1:8000/playlist.html",
                               "[generic] playlist: Downloading webpage",
                               "[download] Downloading playlist: Two clips",
                               "[generic] Playlist Two clips: Downloading 2 items of 2",
                               "[download] Downloading item 1 of 2",
                               "[generic] Extracting URL: http://127.0.0.1:8000/one.m3u8",
                               "[download] Downloading item 2 of 2",
                               "[generic] Extracting URL: http://127.0.0.1:8000/two.m3u8",
                               "[download] Finished downloading playlist: Two clips",
                           }));
  // The rows of all tables land in one list, so this checks their order but not which table they
  // came from.
  EXPECT_EQ(ids_of(listing.rows), (Lines{"140", "137", "aud-English", "700", "22"}));
}

// A page holding two videos, as the real yt-dlp lists it: the second table
// follows the first with no blank line, after yt-dlp's own "[download]"
// line, and the last table ends with another. Those lines end the table
// they follow and go to the pane; only the real rows are rows.
TEST(FormatTableReader, YtDlpsOwnLinesEndATableAndGoToThePane) {
  const Listing listing = read_listing(fixture_lines("format_listing_page_of_two.txt"));
  EXPECT_EQ(listing.shown, (Lines{
                               "[generic] Extracting URL: http://127.0.0.1:8000/page.html",
                               "[generic] page: Downloading webpage",
                               "WARNING: [generic] Falling back on generic information extractor",
                               "[generic] page: Extracting information",
                               "[html5] page: Downloading m3u8 information",
                               "[html5] page: Downloading m3u8 information",
                               "[download] Downloading playlist: Two clips",
                               "[generic] Playlist Two clips: Downloading 2 items of 2",
                               "[download] Downloading item 1 of 2",
                               "[download] Downloading item 2 of 2",
                               "[download] Finished downloading playlist: Two clips",
                           }));
  // If a "[download]" line were read as part of the table, its first word would turn up here as an
  // ID.
  EXPECT_EQ(ids_of(listing.rows),
            (Lines{"hls", "hls-aud-English", "hls-aud-German", "hls-700", "hls-1600"}));
}

// One line to feed and what must come of it. For show and drop the expected ID is empty.
struct Step {
  std::string line;
  Action action;
  std::string fmt_id;  // for Action::row
  bool capturing;      // the reader's state after the line
};

// The steps form one sequence, so a step added or removed can change what later ones should
// expect. "Available formats" anywhere in a line, in that case, opens a table; a second heading
// inside one is dropped and capturing goes on. In a table a row needs an ID at the very start,
// white space and more text: "137" followed by U+3000 and "mp4" gives 137, but a lone "sb0" is
// dropped. U+200B does not separate, so it stays in the ID. A blank line ends the table and is
// dropped; outside one it is shown.
TEST(FormatTableReader, OddLinesInAndAroundATable) {
  const Step steps[] = {
      {"[info] Available formats for x:", Action::drop, "", true},
      {"ID  EXT RESOLUTION", Action::drop, "", true},
      {"ID", Action::drop, "", true},
      {"ID ", Action::drop, "", true},
      {"ID\tmp4 640x360", Action::row, "ID", true},
      {"id mp4 640x360", Action::row, "id", true},
      {" 700 mp4 640x360", Action::drop, "", true},
      {"sb0", Action::drop, "", true},
      {"-1 mp4 640x360", Action::drop, "", true},
      {"  ---- ----", Action::drop, "", true},
      {"\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80", Action::drop, "", true},
      {"137   ", Action::drop, "", true},
      {"22 \xe3\x80\x80", Action::drop, "", true},
      {"137\xe3\x80\x80mp4 1920x1080", Action::row, "137", true},
      {"18\xc2\xa0mp4", Action::row, "18", true},
      {"a\xe2\x80\x8b" "b mp4", Action::row, "a\xe2\x80\x8b" "b", true},
      {"\xff\xfe mp4", Action::row, "\xff\xfe", true},
      {"251 webm audio only \xe2\x94\x82 3.2MiB", Action::row, "251", true},
      {"[info] Available formats for y:", Action::drop, "", true},
      {"43 webm 640x360", Action::row, "43", true},
      {"  \t\xe3\x80\x80", Action::drop, "", false},
      {"[download] Destination: x.mp4", Action::show, "", false},
      {"", Action::show, "", false},
      {"ID mp4", Action::show, "", false},
      {"sb0", Action::show, "", false},
      {"before Available formats after", Action::drop, "", true},
      {"available formats", Action::row, "available", true},
      {"", Action::drop, "", false},
      // yt-dlp's own lines end a table and are shown; outside one they are
      // shown as ever.
      {"[info] Available formats for z:", Action::drop, "", true},
      {"18 mp4 640x360", Action::row, "18", true},
      {"[download] Downloading item 2 of 2", Action::show, "", false},
      {"22 mp4 1280x720", Action::show, "", false},
      {"[info] Available formats for z:", Action::drop, "", true},
      {"ERROR: Interrupted by user", Action::show, "", false},
      {"[info] Available formats for z:", Action::drop, "", true},
      {"WARNING: [youtube] Some formats are missing", Action::show, "", false},
      {"ERROR: outside", Action::show, "", false},
      {"[info] Available formats for z:", Action::drop, "", true},
      // Not yt-dlp's own: the word must begin the line, as written.
      {"error: x mp4", Action::row, "error:", true},
      {"ERROR x mp4", Action::row, "ERROR", true},
      {" [download] x", Action::drop, "", true},
      {"x[1] mp4", Action::row, "x[1]", true},
  };
  FormatTableReader reader;
  EXPECT_FALSE(reader.capturing());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    const FormatTableReader::Result result = reader.read(step.line);
    EXPECT_EQ(result.action, step.action);
    EXPECT_EQ(result.fmt_id, step.fmt_id);
    // Asked after read(), which may have opened or ended a table with this very line.
    EXPECT_EQ(reader.capturing(), step.capturing);
  }
}

}  // namespace
}  // namespace brelquin
