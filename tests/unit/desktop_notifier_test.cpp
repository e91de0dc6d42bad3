// Desktop notices through a real session bus (a dbus-daemon of the test's
// own) to a stand-in notification service: one notice of ours on screen at
// a time, even when the service answers late or restarts; bodies escaped
// for a service that reads markup; the actions a click brings back; and a
// bus that never answers holds no later notice for long.
#include "desktop/desktop_notifier.h"
#include "support/scoped_env.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using Answer = FakeNotificationService::Answer;
using Call = FakeNotificationService::Call;

// Polls `done` until it holds or a generous deadline passes.
bool wait_until(const std::function<bool()>& done, std::chrono::seconds deadline = 30s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

DesktopNotice notice(const std::string& body) { return {"Brelquin", body, "ytdlp", false}; }

// A notice is given up after this, not the program's five seconds.
const NoticeLimits QUICK{.notice = 300ms};
// An answer that comes after QUICK's limit.
constexpr std::chrono::milliseconds LATE = 600ms;

bool last_body_is(const FakeNotificationService& service, const std::string& body) {
  const std::vector<FakeNotificationService::Call> calls = service.calls();
  return !calls.empty() && calls.back().body == body;
}

// Twenty notices in a row: each call replaces the notice the one before it
// put on screen, none goes out of order, and the last one is shown.
TEST(DesktopNotices, EachReplacesTheOneBefore) {
  SessionBus bus;
  ScopedEnvVar address("DBUS_SESSION_BUS_ADDRESS", bus.address());
  FakeNotificationService service(bus.address(), Answer::at_once);
  for (int i = 1; i <= 20; ++i) send_desktop_notice(notice("notice " + std::to_string(i)));
  ASSERT_TRUE(wait_until([&] { return last_body_is(service, "notice 20"); }));
  const std::vector<FakeNotificationService::Call> calls = service.calls();
  ASSERT_LE(calls.size(), 20u);
  for (std::size_t i = 1; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].body);
    EXPECT_EQ(calls[i].replaces_id, calls[i - 1].id);
    EXPECT_LT(std::stoi(calls[i - 1].body.substr(7)), std::stoi(calls[i].body.substr(7)));
  }
}

// A bus that takes the connection and never answers gives up the notice
// within the limit; the next one, once a bus answers, goes out.
TEST(DesktopNotices, AHungBusDoesNotHoldLaterNotices) {
  TempDir dir;
  SilentBus silent(dir.file("silent-bus"));
  SessionBus bus;
  FakeNotificationService service(bus.address(), Answer::at_once);
  DesktopNotifier notifier(QUICK);
  {
    ScopedEnvVar address("DBUS_SESSION_BUS_ADDRESS", silent.address());
    notifier.send(notice("into the void"));
    ASSERT_TRUE(wait_until([&] { return silent.connections() == 1; }));
  }
  ScopedEnvVar address("DBUS_SESSION_BUS_ADDRESS", bus.address());
  notifier.send(notice("seen"));
  EXPECT_TRUE(wait_until([&] { return last_body_is(service, "seen"); }));
}

// A service that reads bodies as markup gets "&", "<" and ">" as entities,
// so an address shows as itself; one that does not gets the text as it is.
// Each is asked what it can do once, not for every notice.
TEST(DesktopNotices, BodiesAreEscapedForAServiceThatReadsMarkup) {
  const std::string address = "https://a/watch?v=1&list=PL1<b>x</b>";
  struct Case {
    std::vector<std::string> capabilities;
    std::string body;
  };
  const Case cases[] = {
      {{"body", "body-markup", "actions"}, "https://a/watch?v=1&amp;list=PL1&lt;b&gt;x&lt;/b&gt;"},
      {{"body"}, address},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capabilities.size());
    SessionBus bus;
    ScopedEnvVar env("DBUS_SESSION_BUS_ADDRESS", bus.address());
    FakeNotificationService service(bus.address(), {Answer::at_once, {}, c.capabilities});
    for (const char* last : {" 1", " 2"}) {
      send_desktop_notice(notice(address + last));
      ASSERT_TRUE(wait_until([&] { return last_body_is(service, c.body + last); }));
    }
    EXPECT_EQ(service.capability_questions(), 1);
  }
}

// Starts a service, retrying while the bus still counts the one before it
// as the owner of the name.
std::unique_ptr<FakeNotificationService> start_service(const SessionBus& bus,
                                                       FakeNotificationService::Options options) {
  std::unique_ptr<FakeNotificationService> service;
  wait_until([&] {
    try {
      service = std::make_unique<FakeNotificationService>(bus.address(), options);
      return true;
    } catch (const std::runtime_error&) {
      return false;
    }
  });
  return service;
}

// A notice whose answer comes after the time limit still counts: the next
// notice replaces it, or, when it went out before that answer came, the
// late one is closed. Either way one notice of ours stays on screen.
void expect_one_notice_after_a_late_answer(bool next_after_the_answer) {
  SessionBus bus;
  ScopedEnvVar env("DBUS_SESSION_BUS_ADDRESS", bus.address());
  FakeNotificationService service(bus.address(), {Answer::late, LATE, {"body"}});
  DesktopNotifier notifier(QUICK);
  notifier.send(notice("late"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(service, "late"); }));
  if (next_after_the_answer) {
    ASSERT_TRUE(wait_until([&] { return service.late_answers() == 1; }));
  }
  notifier.send(notice("next"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(service, "next"); }));
  const std::uint32_t late_id = service.calls().front().id;
  EXPECT_TRUE(wait_until([&] {
    const std::vector<std::uint32_t> closed = service.closed();
    return service.calls().back().replaces_id == late_id ||
           std::find(closed.begin(), closed.end(), late_id) != closed.end();
  }));
  EXPECT_EQ(service.calls().size(), 2u);
}

TEST(DesktopNotices, ANoticeSentWhileALateAnswerIsAwaitedLeavesOneOnScreen) {
  expect_one_notice_after_a_late_answer(false);
}

TEST(DesktopNotices, ANoticeSentAfterALateAnswerLeavesOneOnScreen) {
  expect_one_notice_after_a_late_answer(true);
}

// An id belongs to the service that gave it: after the service restarts
// (a new unique name on the bus), the next notice replaces nothing.
TEST(DesktopNotices, AfterTheServiceRestartsNoOldIdIsReplaced) {
  SessionBus bus;
  ScopedEnvVar env("DBUS_SESSION_BUS_ADDRESS", bus.address());
  auto first = std::make_unique<FakeNotificationService>(bus.address(), Answer::at_once);
  send_desktop_notice(notice("one"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(*first, "one"); }));
  // The second replaces the first: its id is known.
  send_desktop_notice(notice("two"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(*first, "two"); }));
  ASSERT_EQ(first->calls().back().replaces_id, first->calls().front().id);
  const std::string first_name = first->unique_name();
  first.reset();
  std::unique_ptr<FakeNotificationService> second = start_service(bus, {});
  ASSERT_TRUE(second);
  ASSERT_NE(second->unique_name(), first_name);
  send_desktop_notice(notice("three"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(*second, "three"); }));
  EXPECT_EQ(second->calls().front().replaces_id, 0u);
  send_desktop_notice(notice("four"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(*second, "four"); }));
  EXPECT_EQ(second->calls().back().replaces_id, second->calls().front().id);
}

DesktopNotice notice_with_actions(const std::string& file, std::atomic<int>& clicks) {
  DesktopNotice with = notice("Download complete");
  with.file = file;
  with.folder = file.substr(0, file.rfind('/'));
  with.on_click = [&clicks] { ++clicks; };
  return with;
}

// Where the service lists "actions", a notice offers the click on itself
// and "Show in Folder" for its file; invoked, they run the click's work and
// ask the file manager to show the file by its URI. Signals for a notice
// no longer on screen (closed, or replaced) do nothing.
TEST(DesktopNotices, ActionsReachTheClickAndTheFileManager) {
  SessionBus bus;
  ScopedEnvVar env("DBUS_SESSION_BUS_ADDRESS", bus.address());
  FakeNotificationService service(bus.address(), {Answer::at_once, {}, {"body", "actions"}});
  FakeFileManager file_manager(bus.address());
  std::atomic<int> clicks = 0;
  send_desktop_notice(notice_with_actions("/h/Videos/A b#1 \u00e9.mp4", clicks));
  ASSERT_TRUE(wait_until([&] { return !service.calls().empty(); }));
  const Call shown = service.calls().back();
  EXPECT_EQ(shown.actions, (std::vector<std::string>{"default", "Show Window", "show-in-folder",
                                                     "Show in Folder"}));

  service.invoke_action(shown.id, "show-in-folder");
  ASSERT_TRUE(wait_until([&] { return file_manager.calls().size() == 1; }));
  EXPECT_EQ(file_manager.calls()[0].uris,
            std::vector<std::string>{"file:///h/Videos/A%20b%231%20%C3%A9.mp4"});
  EXPECT_EQ(file_manager.calls()[0].startup_id, "");
  service.invoke_action(shown.id, "default");
  ASSERT_TRUE(wait_until([&] { return clicks == 1; }));

  // Closed: its actions are over. Signals arrive in order, so the next
  // notice's action shows whether the closed one's did anything.
  service.close(shown.id);
  service.invoke_action(shown.id, "show-in-folder");
  service.invoke_action(shown.id, "default");
  send_desktop_notice(notice_with_actions("/h/Videos/second.mp4", clicks));
  ASSERT_TRUE(wait_until([&] { return service.calls().size() == 2; }));
  const std::uint32_t second = service.calls().back().id;
  service.invoke_action(second, "show-in-folder");
  ASSERT_TRUE(wait_until([&] { return file_manager.calls().size() >= 2; }));
  EXPECT_EQ(file_manager.calls().back().uris,
            std::vector<std::string>{"file:///h/Videos/second.mp4"});
  EXPECT_EQ(file_manager.calls().size(), 2u);
  EXPECT_EQ(clicks, 1);

  // Replaced by a notice without actions: the one before is no longer ours
  // to answer for.
  send_desktop_notice(notice("plain"));
  ASSERT_TRUE(wait_until([&] { return last_body_is(service, "plain"); }));
  EXPECT_TRUE(service.calls().back().actions.empty());
  service.invoke_action(second, "show-in-folder");
  send_desktop_notice(notice_with_actions("/h/Videos/third.mp4", clicks));
  ASSERT_TRUE(wait_until([&] { return last_body_is(service, "Download complete") &&
                                      service.calls().size() == 4; }));
  service.invoke_action(service.calls().back().id, "show-in-folder");
  ASSERT_TRUE(wait_until([&] { return file_manager.calls().size() >= 3; }));
  EXPECT_EQ(file_manager.calls().back().uris,
            std::vector<std::string>{"file:///h/Videos/third.mp4"});
  EXPECT_EQ(file_manager.calls().size(), 3u);
}

// A service without "actions" gets none. With no file manager on the bus,
// "Show in Folder" opens the file's folder with xdg-open.
TEST(DesktopNotices, ShowInFolderFallsBackToXdgOpen) {
  TempDir dir;
  dir.write_script("bin/xdg-open", "printf '%s\\n' \"$*\" > \"$(dirname \"$0\")/opened.tmp\"\n"
                                   "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n");
  ScopedEnvVar path("PATH", dir.file("bin") + ":/usr/bin:/bin");
  SessionBus bus;
  ScopedEnvVar env("DBUS_SESSION_BUS_ADDRESS", bus.address());
  std::atomic<int> clicks = 0;
  {
    FakeNotificationService plain(bus.address(), {Answer::at_once, {}, {"body"}});
    send_desktop_notice(notice_with_actions("/h/V/a.mp4", clicks));
    ASSERT_TRUE(wait_until([&] { return !plain.calls().empty(); }));
    EXPECT_TRUE(plain.calls().back().actions.empty());
  }
  std::unique_ptr<FakeNotificationService> service =
      start_service(bus, {Answer::at_once, {}, {"body", "actions"}});
  ASSERT_TRUE(service);
  const std::string videos = dir.file("My Videos");
  dir.write_file("My Videos/a b.mp4", "");
  send_desktop_notice(notice_with_actions(videos + "/a b.mp4", clicks));
  ASSERT_TRUE(wait_until([&] { return !service->calls().empty(); }));
  service->invoke_action(service->calls().back().id, "show-in-folder");
  ASSERT_TRUE(wait_until([&] { return std::ifstream(dir.file("bin/opened")).good(); }));
  EXPECT_EQ(read_file(dir.file("bin/opened")), videos + "\n");
}

}  // namespace
}  // namespace brelquin
