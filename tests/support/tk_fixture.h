// A real Tk interpreter (on the test's X display) with the real window
// controller, plus helpers to drive its event loop and read its widgets.
#pragma once

#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "tk/interp.h"
#include "window/app_constants.h"
#include "window/ririv_ido.h"
#include "window/window_test_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace brelquin {

// The elements of a Tcl list.
std::vector<std::string> list_elements(const tk::Obj& list);

// The path of `name` in the tests' support folder (scripts the tests run).
std::string support_file(const std::string& name);

class TkTest : public ::testing::Test {
 protected:
  struct Screen {
    int width, height;
  };

  void SetUp() override;
  void TearDown() override;

  // Where the test's interpreter opens its window (and the programs the test
  // starts theirs): the display the tests share (test_display()), or with a
  // screen given here an X server of the test's own. Tests that need the
  // keyboard focus of the X server take their own: on the shared display
  // another test running at the same time can take the focus away.
  virtual std::optional<Screen> own_display() const { return std::nullopt; }
  // A display the test program started itself (a desktop's), used instead
  // of both when not empty.
  virtual std::string given_display() const { return {}; }
  // X resources the desktop of that server sets at login ("Xft.dpi: 192\n"),
  // loaded before the interpreter connects; only with a display of our own.
  virtual std::string x_resources() const { return {}; }

  // Constants with HOME inside `home` and the given yt-dlp path.
  static AppConstants constants_for(const std::string& home, const std::string& yt_dlp,
                                    const std::string& encoding = "UTF-8");
  // Builds the window (once per test).
  RIRIV_IDO& make_window(const AppConstants& constants);
  // A window whose HOME is a fresh temporary folder and whose yt-dlp is a
  // /bin/sh script with `script_body` (written into that folder).
  RIRIV_IDO& make_window_with_fake(const std::string& script_body);

  // Runs one Tk command; throws on error.
  std::string call(std::initializer_list<tk::Obj> words) const;
  // Runs a script the test wrote itself (never outside text); throws on error.
  tk::Obj eval_obj(const std::string& script) const;
  std::string eval(const std::string& script) const;
  std::vector<std::string> eval_list(const std::string& script) const;
  // Processes events until `done` holds or `timeout` passes; returns `done()`.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void pump_for(std::chrono::milliseconds duration);
  // The Tk application name of process `pid` on this display, found without
  // a send that could wait on a busy program; "" if it did not answer within
  // `timeout` or `give_up` held first.
  std::string application_of_pid(pid_t pid,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(30),
                                 const std::function<bool()>& give_up = {});

  // What the widgets show.
  std::string pane_text() const;            // all of log_box but its final newline
  std::vector<std::string> pane_lines() const;
  std::vector<std::string> list_items() const;
  std::string status_text() const;
  std::string status_color() const;
  std::string footer_text() const;
  // True once the status line holds a verdict (the spinner stopped and the
  // text is green or red, or a neutral verdict in blue).
  bool job_finished() const;
  // Presses a button by invoking it, as a click would.
  void press(const std::string& button);
  // Another program's window (a Tk interpreter of its own) takes the
  // keyboard, as the browser would; it stays until the test ends.
  void focus_another_program();

  tk::Interp tk{nullptr};
  std::unique_ptr<TempDir> home;
  std::unique_ptr<RIRIV_IDO> window;

 private:
  std::unique_ptr<ScopedEnvVar> display_;  // DISPLAY for the test's display
  Tcl_Interp* other_program_ = nullptr;     // focus_another_program()'s
};

}  // namespace brelquin
