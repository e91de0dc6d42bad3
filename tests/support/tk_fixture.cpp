/*
 * Runs the window controller inside a live Tk interpreter and lets a test steer it from the same
 * thread. Set-up picks a display, points DISPLAY at it and creates the interpreter; the test then
 * builds a window, and tear-down undoes this in reverse. Widget state is read by sending Tcl
 * commands to that interpreter, whose errors surface as exceptions. Nothing in the window moves by
 * itself: timers and X events are handled only while a pump helper runs, so a test acts, pumps
 * until a condition holds, then reads.
 */
#include "support/tk_fixture.h"

#include "app/startup.h"
#include "support/private_display.h"
#include "tk/tk_app.h"

#include <tk.h>

#include <thread>

namespace brelquin {

using tk::Obj;

void TkTest::SetUp() {
  if (const std::string given = given_display(); !given.empty()) {
    display_ = std::make_unique<ScopedEnvVar>("DISPLAY", given);
  } else if (const std::optional<Screen> screen = own_display()) {
    display_ = std::make_unique<ScopedEnvVar>(
        "DISPLAY", start_private_display(screen->width, screen->height));
    if (const std::string resources = x_resources(); !resources.empty())
      load_x_resources(resources);
  } else {
    display_ = std::make_unique<ScopedEnvVar>("DISPLAY", test_display());
  }
  tk::init_tcl_library("brelquin_tests");
  // Tk connects to the display named by DISPLAY while the interpreter is being created, so the
  // variable has to be in place by this line.
  tk = tk::Interp(tk::create_tk_interp(APP_WMCLASS));
}

// The order matters: the window goes while its interpreter still exists, and the temporary folder
// only after the window that was given paths in it. The null checks cover a set-up that failed
// before an interpreter was made.
void TkTest::TearDown() {
  if (other_program_) Tcl_DeleteInterp(other_program_);
  other_program_ = nullptr;
  window.reset();
  if (tk.raw()) Tcl_DeleteInterp(tk.raw());
  tk = tk::Interp(nullptr);
  home.reset();
  display_.reset();
}

AppConstants TkTest::constants_for(const std::string& home_dir, const std::string& yt_dlp,
                                   const std::string& encoding) {
  return AppConstants{home_dir, home_dir + "/Desktop", home_dir + "/Videos", yt_dlp, encoding};
}

RIRIV_IDO& TkTest::make_window(const AppConstants& constants) {
  window = std::make_unique<RIRIV_IDO>(tk, constants);
  return *window;
}

RIRIV_IDO& TkTest::make_window_with_fake(const std::string& script_body) {
  home = std::make_unique<TempDir>();
  const std::string fake = home->write_script("bin/yt-dlp", script_body);
  return make_window(constants_for(home->path(), fake));
}

std::string support_file(const std::string& name) {
  return std::string(BRELQUIN_TEST_SUPPORT_DIR) + "/" + name;
}

std::vector<std::string> list_elements(const Obj& list) {
  int count = 0;
  Tcl_Obj** elements = nullptr;
  // With no interpreter passed, Tcl leaves no error message, so the exception carries the text
  // itself. The array belongs to the list object, hence the copies below.
  if (Tcl_ListObjGetElements(nullptr, list.get(), &count, &elements) != TCL_OK)
    throw tk::TclError("not a list: " + list.str());
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) result.push_back(Obj(elements[i]).str());
  return result;
}

std::string TkTest::call(std::initializer_list<Obj> words) const { return tk.call(words).str(); }

Obj TkTest::eval_obj(const std::string& script) const {
  if (Tcl_EvalEx(tk.raw(), script.c_str(), -1, TCL_EVAL_GLOBAL) != TCL_OK)
    throw tk::TclError(script + ": " + Tcl_GetStringResult(tk.raw()));
  return Obj(Tcl_GetObjResult(tk.raw()));
}

std::string TkTest::eval(const std::string& script) const { return eval_obj(script).str(); }

std::vector<std::string> TkTest::eval_list(const std::string& script) const {
  return list_elements(eval_obj(script));
}

// The condition is tested before the clock, so one that already holds succeeds even with a zero
// timeout. A slow event handler can overrun the timeout, which is checked only between events.
bool TkTest::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // A blocking wait could sleep past the deadline or miss a condition changed by another thread;
    // the short sleep keeps an idle loop from spinning.
    if (!Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void TkTest::pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // The condition itself ends the wait: for 100 ms it holds after 100 ms, well before the 200 ms
  // timeout.
  pump_until([&] { return std::chrono::steady_clock::now() >= until; }, duration * 2);
}

std::string TkTest::application_of_pid(pid_t pid, std::chrono::milliseconds timeout,
                                       const std::function<bool()>& give_up) {
  if (call({"namespace", "exists", "::app_of_pid"}) != "1")
    call({"source", Obj::text(support_file("app_of_pid.tcl"))});
  using Clock = std::chrono::steady_clock;
  // Programs that were still starting when asked are asked again.
  constexpr auto ASK_AGAIN_AFTER = std::chrono::milliseconds(250);
  auto next_ask = Clock::now();
  std::string app;
  pump_until(
      [&] {
        if (Clock::now() >= next_ask) {
          call({"::app_of_pid::ask_all"});
          next_ask = Clock::now() + ASK_AGAIN_AFTER;
        }
        app = call({"::app_of_pid::found", Obj::number(pid)});
        // Calling an empty std::function throws, so give_up is tested first.
        return !app.empty() || (give_up && give_up());
      },
      timeout);
  return app;
}

std::string TkTest::pane_text() const {
  return call({Obj::text(widget::log_box), "get", "1.0", "end-1c"});
}

std::vector<std::string> TkTest::pane_lines() const {
  std::vector<std::string> lines;
  std::string text = pane_text();
  // The pane ends every appended line with "\n"; drop the empty tail.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  // Only one newline was dropped, so blank lines survive: "a\n\nb\n" gives "a", "", "b", while a
  // lone "\n" gives no lines.
  if (text.empty()) return lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> TkTest::list_items() const {
  return list_elements(tk.call({Obj::text(widget::fmt_list), "get", "0", "end"}));
}

std::string TkTest::status_text() const {
  return call({Obj::text(widget::status_lbl), "cget", "-text"});
}

std::string TkTest::status_color() const {
  return call({Obj::text(widget::status_lbl), "cget", "-fg"});
}

std::string TkTest::footer_text() const {
  return call({Obj::text(widget::footer_lbl), "cget", "-text"});
}

// Needs a window already built, since it is dereferenced unchecked.
bool TkTest::job_finished() const {
  if (WindowTestAccess::spinner(*window).running) return false;
  const std::string color = status_color();
  if (color == COLOR_OK || color == COLOR_ERROR) return true;
  // A verdict in the neutral colour (a job stopped, a file found already
  // there) is neither empty nor the spinner's base text and mark.
  const std::string text = status_text();
  if (color != COLOR_INFO || text.empty()) return false;
  for (const char* frame : SPINNER_FRAMES)
    if (text.ends_with(std::string(" ") + frame)) return false;
  return true;
}

void TkTest::press(const std::string& button) { call({Obj::text(button), "invoke"}); }

void TkTest::focus_another_program() {
  // Kept in the member at once, so tear-down deletes it even when the assertion below fails. Both
  // interpreters share this thread's event loop, so pumping delivers the focus change to each.
  other_program_ = tk::create_tk_interp("Other");
  const tk::Interp other(other_program_);
  other.call({"update"});
  other.call({"focus", "-force", "."});
  ASSERT_TRUE(pump_until([&] { return call({"focus"}).empty(); }, std::chrono::seconds(5)));
}

}  // namespace brelquin
