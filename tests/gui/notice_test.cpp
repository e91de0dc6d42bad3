// A desktop notice when a job ends while the window does not have the focus,
// through a real session bus (a dbus-daemon of the test's own) to a stand-in
// notification service that records each call. On an X server of the
// test's own, where the keyboard focus is the test's to give.
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/session_bus.h"
#include "support/tk_fixture.h"
#include "tk/tk_app.h"

#include <tk.h>

#include <chrono>
#include <memory>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;
using Answer = FakeNotificationService::Answer;

class NoticeTest : public TkTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void start_bus(Answer answer) {
    bus_ = std::make_unique<SessionBus>();
    bus_env_ = std::make_unique<ScopedEnvVar>("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    service_ = std::make_unique<FakeNotificationService>(bus_->address(), answer);
  }
  void TearDown() override {
    if (other_app_) Tcl_DeleteInterp(other_app_);
    TkTest::TearDown();
    service_.reset();
    bus_env_.reset();
    bus_.reset();
  }

  void focus_the_window() {
    call({"focus", "-force", widget::url_entry});
    eval("update");
    ASSERT_EQ(call({"focus"}), widget::url_entry);
  }
  // Another program's window takes the keyboard, as the browser would.
  void focus_another_program() {
    other_app_ = tk::create_tk_interp("Other");
    const tk::Interp other(other_app_);
    other.call({"update"});
    other.call({"focus", "-force", "."});
    ASSERT_TRUE(pump_until([&] { return call({"focus"}).empty(); }, 5s));
  }

  // Presses "Update yt-dlp" and waits for the verdict.
  void run_update() {
    press(widget::btn_update);
    ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  }

  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<ScopedEnvVar> bus_env_;
  std::unique_ptr<FakeNotificationService> service_;
  Tcl_Interp* other_app_ = nullptr;
};

// The focused window's verdict sends nothing. Notices leave one by one from
// one queue, so the notice of a later, unseen verdict arrives alone.
TEST_F(NoticeTest, AFocusedWindowGetsNoNotice) {
  start_bus(Answer::at_once);
  // Succeeds the first time, fails after.
  make_window_with_fake("d=$(dirname \"$0\")\n[ ! -e \"$d/ran\" ] && : > \"$d/ran\"\n");
  eval("update");
  focus_the_window();
  run_update();
  ASSERT_EQ(status_text(), "yt-dlp update complete.");
  focus_another_program();
  run_update();
  const std::string unseen = "yt-dlp update failed \u2014 see output above.";
  ASSERT_EQ(status_text(), unseen);
  ASSERT_TRUE(pump_until([&] { return !service_->calls().empty(); }, 10s));
  const std::vector<FakeNotificationService::Call> calls = service_->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].body, unseen);
}

struct Unseen {
  const char* name;
  const char* script;
  bool iconify;  // else another program has the focus
  const char* verdict;
  int urgency;
};

// Test names and messages show the case by its name.
void PrintTo(const Unseen& c, std::ostream* out) { *out << c.name; }

class UnseenVerdictTest : public NoticeTest, public ::testing::WithParamInterface<Unseen> {};

TEST_P(UnseenVerdictTest, BecomesOneNotice) {
  const Unseen& c = GetParam();
  start_bus(Answer::at_once);
  make_window_with_fake(c.script);
  eval("update");
  if (c.iconify) {
    // With no window manager here, do what one does to iconify a window:
    // unmap its toplevel X window.
    focus_the_window();
    const ProgramResult unmap = run_program(
        "xdotool", {"search", "--sync", "--onlyvisible", "--class", "Tovaskel", "windowunmap",
                    "--sync"});
    ASSERT_EQ(unmap.status, 0) << unmap.output;
    ASSERT_TRUE(pump_until([&] { return call({"wm", "state", "."}) == "iconic"; }, 5s));
  } else {
    focus_another_program();
  }
  run_update();
  EXPECT_TRUE(pump_until([&] { return !service_->calls().empty(); }, 10s));
  pump_for(300ms);
  const std::vector<FakeNotificationService::Call> calls = service_->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].summary, "Brelquin");
  EXPECT_EQ(calls[0].app_name, "Brelquin");
  EXPECT_EQ(calls[0].body, c.verdict);
  EXPECT_EQ(calls[0].body, status_text());
  EXPECT_EQ(calls[0].icon, "ytdlp");
  EXPECT_EQ(calls[0].urgency, c.urgency);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnseenVerdictTest,
    ::testing::Values(
        Unseen{"SuccessWhileAnotherProgramHasTheFocus", "exit 0\n", false,
               "yt-dlp update complete.", 1},
        Unseen{"FailureWhileAnotherProgramHasTheFocus", "exit 1\n", false,
               "yt-dlp update failed \u2014 see output above.", 2},
        Unseen{"SuccessWhileIconified", "exit 0\n", true, "yt-dlp update complete.", 1}),
    [](const ::testing::TestParamInfo<Unseen>& info) { return std::string(info.param.name); });

// Away from the window "see output above" says little: a failed listing's
// notice names the address under its verdict, as it was given.
TEST_F(NoticeTest, AFailureNamesItsAddress) {
  const std::string url = "https://example.com/watch?v=1&t=[2]$x";
  start_bus(Answer::at_once);
  make_window_with_fake("exit 1\n");
  call({widget::url_entry, "insert", "0", Obj::text(url)});
  eval("update");
  focus_another_program();
  press(widget::btn_get);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  ASSERT_TRUE(pump_until([&] { return !service_->calls().empty(); }, 10s));
  EXPECT_EQ(service_->calls().back().body,
            "Failed to fetch formats \u2014 see output above.\n" + url);
}

// A service that never answers holds neither the verdict nor the window.
// Were either to wait for its reply, it would wait for the bus's own reply
// timeout (25 s), far beyond the deadlines here.
TEST_F(NoticeTest, AHungServiceNeverHoldsTheWindow) {
  start_bus(Answer::never);
  make_window_with_fake("exit 0\n");
  eval("update");
  focus_another_program();
  for (int job = 0; job < 2; ++job) run_update();
  EXPECT_TRUE(pump_until([&] { return !service_->calls().empty(); }, 10s));
  // The window answers while the notice waits for its reply.
  eval("set ::tick 0; after 50 {set ::tick 1}");
  EXPECT_TRUE(pump_until([&] { return eval("set ::tick") == "1"; }, 10s));
  EXPECT_EQ(status_text(), "yt-dlp update complete.");
}

// Without any session bus the job ends as it always did, with no message.
TEST_F(NoticeTest, WithoutABusTheJobEndsAsEver) {
  TempDir runtime;
  ScopedEnvVar no_bus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ScopedEnvVar empty_runtime("XDG_RUNTIME_DIR", runtime.path());
  make_window_with_fake("echo done\nexit 0\n");
  eval("update");
  focus_another_program();
  testing::internal::CaptureStderr();
  run_update();
  pump_for(500ms);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(pane_lines(), (std::vector<std::string>{"done", "", "[Exit code: 0]"}));
  EXPECT_EQ(status_text(), "yt-dlp update complete.");
}

}  // namespace
}  // namespace brelquin
