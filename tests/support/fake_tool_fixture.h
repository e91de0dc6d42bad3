// The real window with a fake yt-dlp: what the "Get Formats" and
// "Download Selected" tests share.
#pragma once

#include "support/fake_yt_dlp.h"
#include "support/tk_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brelquin {

class FakeToolTest : public TkTest {
 protected:
  // Everything "Invalid URL" must leave as it was.
  struct WindowState {
    std::vector<std::string> list;
    std::vector<std::pair<std::string, std::string>> rows;
    std::string pane;
    std::string status;
    std::string status_color;
    bool operator==(const WindowState&) const = default;
  };

  // Builds the window with a fresh HOME and the fake as its yt-dlp, whose
  // output is decoded from `encoding`.
  void open_window(const std::string& encoding = "UTF-8");

  void set_address(const std::string& text);
  std::string address() const;

  // Sets a global Tcl variable, as a widget would.
  void set_variable(const std::string& name, const std::string& value);

  // _fmt_rows as (ID, line) pairs.
  std::vector<std::pair<std::string, std::string>> rows() const;
  WindowState state() const;

  // Presses `button` and waits for the job's verdict.
  [[nodiscard]] bool press_and_wait(const std::string& button);

  // Runs Get Formats with the fake printing `output` and forgets that run.
  void load_formats(const std::string& address, const std::string& output);

  // Replaces tk_messageBox by a Tcl procedure that records its arguments
  // and answers "ok" at once, as if the user had closed the box.
  void stub_message_box();
  // One option -> value map per recorded call.
  std::vector<std::map<std::string, std::string>> message_box_calls() const;
  // Puts text without an address in the entry, presses `button`, and checks
  // that exactly the "Invalid URL" warning box was shown.
  void expect_invalid_url_warning(const std::string& button);

  std::unique_ptr<FakeYtDlp> fake;
};

}  // namespace brelquin
