// Desktop notices through a real session bus (a dbus-daemon of the test's
// own) to a stand-in notification service: one notice of ours on screen at
// a time, and a bus that never answers holds no later notice for long.
#include "desktop/desktop_notifier.h"
#include "support/scoped_env.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using Answer = FakeNotificationService::Answer;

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

// A bus that takes the connection and never answers gives up the notice in
// a few seconds; the next one, once a bus answers, goes out.
TEST(DesktopNotices, AHungBusDoesNotHoldLaterNotices) {
  TempDir dir;
  SilentBus silent(dir.file("silent-bus"));
  SessionBus bus;
  FakeNotificationService service(bus.address(), Answer::at_once);
  {
    ScopedEnvVar address("DBUS_SESSION_BUS_ADDRESS", silent.address());
    send_desktop_notice(notice("into the void"));
    ASSERT_TRUE(wait_until([&] { return silent.connections() == 1; }));
  }
  ScopedEnvVar address("DBUS_SESSION_BUS_ADDRESS", bus.address());
  send_desktop_notice(notice("seen"));
  EXPECT_TRUE(wait_until([&] { return last_body_is(service, "seen"); }));
}

}  // namespace
}  // namespace brelquin
