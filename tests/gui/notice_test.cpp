// A desktop notice when a job ends while the window does not have the focus,
// through a real session bus (a dbus-daemon of the test's own) to a stand-in
// notification service that records each call, and back: a click on the
// notice brings the window to the front, and a download's "Show in Folder"
// reaches a stand-in file manager (or xdg-open), never beyond the Save to
// folder, once per click however many signals the service sends. On an X
// server of the test's own, where the keyboard focus is the test's to give.
#include "support/run_program.h"
#include "support/scoped_env.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"
#include "support/tk_fixture.h"
#include "tk/tk_app.h"
#include "x_window_props.h"

#include <X11/Xlib.h>
#include <tk.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;
using Answer = FakeNotificationService::Answer;
using Lines = std::vector<std::string>;

// A second connection to the test's X server that sees what clients send
// to the root window for the window manager, as a window manager would.
class RootWatcher {
 public:
  RootWatcher() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw std::runtime_error("no X display to watch");
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~RootWatcher() { XCloseDisplay(display_); }
  RootWatcher(const RootWatcher&) = delete;
  RootWatcher& operator=(const RootWatcher&) = delete;

  // The next client message of `type` seen so far, if any.
  std::optional<XClientMessageEvent> take(const char* type) {
    const Atom wanted = XInternAtom(display_, type, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage && event.xclient.message_type == wanted) return event.xclient;
    }
    return std::nullopt;
  }
  // How many client messages of `type` arrived since the last look.
  int count(const char* type) {
    XSync(display_, False);
    int seen = 0;
    while (take(type)) ++seen;
    return seen;
  }

 private:
  Display* display_;
};

// A stand-in xdg-open, first on PATH, that writes each argument it is given
// as one line of `opened` beside it.
class FakeXdgOpen {
 public:
  FakeXdgOpen()
      : path_("PATH", dir_.file("bin") + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH")
                                                                                : "/usr/bin:/bin")) {
    dir_.write_script("bin/xdg-open", "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../opened\"\n");
  }
  std::vector<std::string> opened() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_.file("opened"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  TempDir dir_;
  ScopedEnvVar path_;
};

class NoticeTest : public TkTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  void start_bus(FakeNotificationService::Options options) {
    bus_ = std::make_unique<SessionBus>();
    bus_env_ = std::make_unique<ScopedEnvVar>("DBUS_SESSION_BUS_ADDRESS", bus_->address());
    service_ = std::make_unique<FakeNotificationService>(bus_->address(), options);
  }
  void start_bus(Answer answer) { start_bus(FakeNotificationService::Options{answer}); }
  void TearDown() override {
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

  // With no window manager here, does what one does to iconify a window:
  // unmaps its toplevel X window.
  void iconify() {
    // Drops are set up a moment after start, and registering the toplevel
    // as a drop target maps it again: iconify only after that (without the
    // extension there is nothing to wait for).
    pump_until([&] { return !eval("package provide tkdnd").empty(); }, 3s);
    focus_the_window();
    const ProgramResult unmap = run_program(
        "xdotool", {"search", "--sync", "--onlyvisible", "--class", "Tovaskel", "windowunmap",
                    "--sync"});
    ASSERT_EQ(unmap.status, 0) << unmap.output;
    ASSERT_TRUE(pump_until([&] { return call({"wm", "state", "."}) == "iconic"; }, 5s));
  }

  // The notice the service shows once a job ended.
  FakeNotificationService::Call notice_shown() {
    EXPECT_TRUE(pump_until([&] { return !service_->calls().empty(); }, 10s));
    const std::vector<FakeNotificationService::Call> calls = service_->calls();
    return calls.empty() ? FakeNotificationService::Call{} : calls.back();
  }

  // Presses "Update yt-dlp" and waits for the verdict.
  void run_update() {
    press(widget::btn_update);
    ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  }

  std::unique_ptr<SessionBus> bus_;
  std::unique_ptr<ScopedEnvVar> bus_env_;
  std::unique_ptr<FakeNotificationService> service_;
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
  if (c.iconify) iconify();
  else focus_another_program();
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

// A download's notice names the file yt-dlp ended with, as it printed it,
// under the verdict (escaped, for a service that reads markup); where the
// service lists "actions" it offers "Show in Folder", which hands the file
// manager the file's URI. The status line keeps its verdict.
TEST_F(NoticeTest, ADownloadsNoticeNamesItsFileAndShowsItInItsFolder) {
  start_bus({Answer::at_once, {}, {"body", "body-markup", "actions"}});
  FakeFileManager file_manager(bus_->address());
  // Called with --no-playlist -f FORMAT -o TEMPLATE ADDRESS, as the real
  // one is.
  make_window_with_fake(
      "dir=${5%/*}\n"
      "printf '[download] Destination: %s\\n' \"$dir/clip [1] & <b>x.f1.mp4\"\n"
      "printf '[download] 100%% of 1.00MiB\\n'\n"
      "printf '[Merger] Merging formats into \"%s\"\\n' \"$dir/clip [1] & <b>x.mp4\"\n");
  call({widget::url_entry, "insert", "0", "https://example.com/watch?v=1"});
  eval("update");
  focus_another_program();
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  const std::string desktop = home->path() + "/Desktop";
  EXPECT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop);
  const FakeNotificationService::Call notice = notice_shown();
  EXPECT_EQ(notice.body, "Download complete \u2014 saved to: " + desktop +
                             "\nclip [1] &amp; &lt;b&gt;x.mp4");
  EXPECT_EQ(notice.actions,
            (Lines{"default", "Show Window", "show-in-folder", "Show in Folder"}));

  service_->invoke_action(notice.id, "show-in-folder");
  ASSERT_TRUE(pump_until([&] { return !file_manager.calls().empty(); }, 10s));
  ASSERT_EQ(desktop.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789-._~/"),
            std::string::npos)
      << "the expected URI below takes the folder's name as it is";
  EXPECT_EQ(file_manager.calls().at(0).uris,
            Lines{"file://" + desktop + "/clip%20%5B1%5D%20%26%20%3Cb%3Ex.mp4"});
}

// A download that found its file already there says so away from the
// window too: its notice is the status line's, names the file, is no
// failure's (normal urgency, no address) and shows the file in its folder.
TEST_F(NoticeTest, ADownloadThatFoundItsFileAlreadyThereSaysSo) {
  start_bus({Answer::at_once, {}, {"body", "actions"}});
  // Called with --no-playlist -f FORMAT -o TEMPLATE ADDRESS.
  make_window_with_fake(
      "dir=${5%/*}\n"
      "printf '[download] %s has already been downloaded\\n' \"$dir/master.mp4\"\n"
      "printf '[download] 100%% of  194.95KiB\\n'\n");
  call({widget::url_entry, "insert", "0", "https://example.com/master.m3u8"});
  eval("update");
  focus_another_program();
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  const std::string desktop = home->path() + "/Desktop";
  const std::string verdict = "Nothing downloaded \u2014 a file of the same name is already in: " + desktop;
  EXPECT_EQ(status_text(), verdict);
  EXPECT_EQ(status_color(), COLOR_INFO);
  const FakeNotificationService::Call notice = notice_shown();
  EXPECT_EQ(notice.body, verdict + "\nmaster.mp4");
  EXPECT_EQ(notice.urgency, 1);
  EXPECT_EQ(notice.actions,
            (Lines{"default", "Show Window", "show-in-folder", "Show in Folder"}));
}

// A file name yt-dlp printed counts only inside the Save to folder, as its
// `.` and `..` read, with no link inside the folder leading out of it: a
// page title with a carriage return (`&#13;`) that makes a line of its own,
// a name climbing out with `..`, one through a link to /etc, one under a
// file (a launcher). Such a notice names no file, and Show in Folder shows
// the Save to folder itself.
struct Hostile {
  const char* name;
  const char* script;  // the fake yt-dlp, given --no-playlist -f FORMAT -o TEMPLATE ADDRESS
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }

class HostileFileNameTest : public NoticeTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFileNameTest, NamesNoFileAndShowsTheSaveToFolder) {
  start_bus({Answer::at_once, {}, {"body", "actions"}});
  FakeFileManager file_manager(bus_->address());
  make_window_with_fake(GetParam().script);
  call({widget::url_entry, "insert", "0", "https://example.com/watch?v=1"});
  eval("update");
  focus_another_program();
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  const std::string desktop = home->path() + "/Desktop";
  ASSERT_EQ(status_text(), "Download complete \u2014 saved to: " + desktop);
  const FakeNotificationService::Call notice = notice_shown();
  EXPECT_EQ(notice.body, status_text());
  EXPECT_EQ(notice.actions,
            (Lines{"default", "Show Window", "show-in-folder", "Show in Folder"}));
  service_->invoke_action(notice.id, "show-in-folder");
  ASSERT_TRUE(pump_until([&] { return !file_manager.calls().empty(); }, 10s));
  const FakeFileManager::Call shown = file_manager.calls().at(0);
  EXPECT_EQ(shown.method, "ShowFolders");
  EXPECT_EQ(shown.uris, Lines{"file://" + desktop});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFileNameTest,
    ::testing::Values(
        Hostile{"CarriageReturnInTheTitle",
                "printf '[download] Destination: %s\\r[download] Destination: /etc/passwd\\n' "
                "\"${5%/*}/x.mp4\"\n"},
        Hostile{"DotDotOutOfTheFolder",
                "printf '[download] Destination: %s\\n' \"${5%/*}/../../../../etc/x\"\n"},
        Hostile{"ThroughALinkToEtc",
                "ln -s /etc \"${5%/*}/etc\"\n"
                "printf '[download] Destination: %s\\n' \"${5%/*}/etc/passwd\"\n"},
        Hostile{"UnderALauncherFile",
                "printf x > \"${5%/*}/trap.desktop\"\n"
                "printf '[Merger] Merging formats into \"%s\"\\n' \"${5%/*}/trap.desktop/x.mp4\"\n"}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// With no file manager on the bus, xdg-open is given the Save to folder
// only, never a file nor a folder a printed name points to.
TEST_F(NoticeTest, WithoutAFileManagerXdgOpenGetsTheSaveToFolder) {
  FakeXdgOpen xdg_open;
  start_bus({Answer::at_once, {}, {"body", "actions"}});
  make_window_with_fake(
      "printf '[download] Destination: %s\\r[download] Destination: /etc/passwd\\n' "
      "\"${5%/*}/x.mp4\"\n");
  call({widget::url_entry, "insert", "0", "https://example.com/watch?v=1"});
  eval("update");
  focus_another_program();
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  const FakeNotificationService::Call notice = notice_shown();
  service_->invoke_action(notice.id, "show-in-folder");
  ASSERT_TRUE(pump_until([&] { return !xdg_open.opened().empty(); }, 10s));
  EXPECT_EQ(xdg_open.opened(), Lines{home->path() + "/Desktop"});
}

// A service that sends a click's signal over and over: each action of the
// notice acts once (a repeat within a second of the last is ignored), and
// the flood holds back neither the next notices nor the window. The
// notices after it are the barrier: the service answers the first of them
// only after the whole flood, and the second goes out only after that
// answer came.
TEST_F(NoticeTest, AFloodOfClicksActsOncePerActionAndHoldsNoNoticeBack) {
  FakeXdgOpen xdg_open;
  start_bus({Answer::at_once, {}, {"body", "actions"}});
  make_window_with_fake(
      "case \" $* \" in\n"
      "  *' -f '*) printf '[download] Destination: %s\\n' \"${5%/*}/x.mp4\" ;;\n"
      "  *' -U '*) exit 0 ;;\n"
      "  *) exit 1 ;;\n"
      "esac\n");
  const std::string url = "https://example.com/watch?v=1";
  call({widget::url_entry, "insert", "0", Obj::text(url)});
  eval("update");
  focus_another_program();
  press(widget::btn_download);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  const FakeNotificationService::Call notice = notice_shown();
  RootWatcher watcher;
  service_->flood_action(notice.id, "default", 20'000);
  service_->flood_action(notice.id, "show-in-folder", 2'000);

  run_update();
  ASSERT_TRUE(pump_until([&] { return service_->calls().back().body == status_text(); }, 10s));
  press(widget::btn_get);
  ASSERT_TRUE(pump_until([&] { return job_finished(); }, 10s));
  const std::string failed = "Failed to fetch formats \u2014 see output above.\n" + url;
  ASSERT_TRUE(pump_until([&] { return service_->calls().back().body == failed; }, 10s));
  ASSERT_TRUE(pump_until([&] { return !xdg_open.opened().empty(); }, 10s));
  eval("update");
  EXPECT_EQ(watcher.count("_NET_ACTIVE_WINDOW"), 1);
  const Lines opened = xdg_open.opened();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened.front(), home->path() + "/Desktop");
}

// A click on the notice brings the window back from the taskbar: it is
// de-iconified, and the window manager is asked to activate it the way a
// window list asks (_NET_ACTIVE_WINDOW from a pager, source 2). A notice
// without a file offers the click alone.
TEST_F(NoticeTest, AClickOnTheNoticeBringsTheWindowToTheFront) {
  start_bus({Answer::at_once, {}, {"body", "actions"}});
  make_window_with_fake("exit 0\n");
  eval("update");
  iconify();
  run_update();
  const FakeNotificationService::Call notice = notice_shown();
  EXPECT_EQ(notice.actions, (Lines{"default", "Show Window"}));
  RootWatcher watcher;
  service_->invoke_action(notice.id, "default");
  ASSERT_TRUE(pump_until([&] { return call({"wm", "state", "."}) == "normal"; }, 10s));
  std::optional<XClientMessageEvent> request;
  ASSERT_TRUE(pump_until([&] { return (request = watcher.take("_NET_ACTIVE_WINDOW")).has_value(); },
                         10s));
  EXPECT_EQ(request->window, std::stoul(wrapper_of(call({"winfo", "id", "."})), nullptr, 16));
  EXPECT_EQ(request->data.l[0], 2);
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
