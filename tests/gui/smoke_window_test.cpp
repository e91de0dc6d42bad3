/*
 * Presses the update button against a fake script, then checks the resulting pane lines, status
 * text and colour.
 */
#include "support/tk_fixture.h"

namespace brelquin {
namespace {

using SmokeTest = TkTest;

TEST_F(SmokeTest, UpdateStreamsFakeOutputAndEndsGreen) {
  make_window_with_fake("printf 'a\\r\\nb\\rc'\nprintf 'warn\\n' >&2\nexit 0\n");
  press(widget::btn_update);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }));
  // A lone \r also ends a line, so "b" stays; unterminated "c" is joined by stderr's "warn".
  EXPECT_EQ(pane_lines(), (std::vector<std::string>{"a", "b", "cwarn", "", "[Exit code: 0]"}));
  EXPECT_EQ(status_text(), "yt-dlp update complete.");
  EXPECT_EQ(status_color(), COLOR_OK);
}

}  // namespace
}  // namespace brelquin
