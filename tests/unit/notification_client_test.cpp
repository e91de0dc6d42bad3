// The notifier's side of the bus driven directly, with time limits of the
// test's own: "Show in Folder" falls back to xdg-open only when no file
// manager is on the bus or it sends an error back, never when it is slow;
// and each action of a notice acts once for a click, however many signals
// the service sends.
#include "desktop/notification_client.h"
#include "desktop/sd_bus_library.h"
#include "support/scoped_env.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using Answer = FakeNotificationService::Answer;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// Runs the client as the notifier thread does, here on the test's thread,
// until `done` holds or a generous deadline passes.
bool serve_until(NotificationClient& client, const std::function<bool()>& done,
                 std::chrono::seconds deadline = 30s) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() > end) return false;
    client.process();
    const NotificationClient::Wait wait = client.wait();
    // Looks at `done` every 10 ms.
    auto timeout = 10ms;
    if (wait.until)
      timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*wait.until - Clock::now()),
                           0ms, 10ms);
    pollfd watched{wait.fd, wait.events, 0};
    ::poll(&watched, wait.fd >= 0 ? 1 : 0, static_cast<int>(timeout.count()));
  }
  return true;
}

// A session bus of the test's own with a notification service that offers
// actions, a Save to folder holding a downloaded file, and a stand-in
// xdg-open first on PATH that writes each argument it gets as a line.
class NotificationClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sd_ = load_sd_bus();
    ASSERT_TRUE(sd_) << "libsystemd is needed";
    dir_.write_script("bin/xdg-open", "printf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/../opened\"\n");
    dir_.write_file("Desktop/clip.mp4", "");
  }

  std::string folder() const { return dir_.file("Desktop"); }
  Lines opened() const {
    Lines lines;
    std::ifstream in(dir_.file("opened"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  DesktopNotice download_notice() {
    DesktopNotice notice{"Brelquin", "Download complete", "ytdlp", false};
    notice.file = folder() + "/clip.mp4";
    notice.folder = folder();
    notice.on_click = [this] { ++clicks_; };
    return notice;
  }
  // Delivers `notice` and serves until the service's answer came.
  void show(NotificationClient& client, DesktopNotice notice) {
    client.deliver(std::move(notice));
    ASSERT_TRUE(client.delivering());
    ASSERT_TRUE(serve_until(client, [&] { return !client.delivering(); }));
  }

  TempDir dir_;
  ScopedEnvVar path_{"PATH", dir_.file("bin") + ":" +
                                 std::string(std::getenv("PATH") ? std::getenv("PATH") : "/bin")};
  SessionBus bus_;
  ScopedEnvVar address_{"DBUS_SESSION_BUS_ADDRESS", bus_.address()};
  FakeNotificationService service_{bus_.address(), {Answer::at_once, {}, {"body", "actions"}}};
  std::optional<SdBus> sd_;
  std::atomic<int> clicks_ = 0;
};

// A file manager that answers after the time limit (30 s against 25 s in
// the program, 3 s against 1 s here) got the call and opens its window when
// it gets there: xdg-open would make it two.
TEST_F(NotificationClientTest, ASlowFileManagerIsNoReasonForXdgOpen) {
  FakeFileManager file_manager(bus_.address(), {FakeFileManager::Answer::late, 900ms});
  NotificationClient client(*sd_, {.file_manager = 300ms});
  show(client, download_notice());
  service_.invoke_action(service_.calls().back().id, "show-in-folder");
  ASSERT_TRUE(serve_until(client, [&] { return file_manager.late_answers() == 1; }));
  // Long after the time limit: a fallback would have come 0.6 s ago.
  EXPECT_EQ(opened(), Lines{});
  ASSERT_EQ(file_manager.calls().size(), 1u);
  EXPECT_EQ(file_manager.calls()[0].method, "ShowItems");
}

// No file manager on the bus, or one that refuses: xdg-open opens the
// folder. One that answers: nothing more.
TEST_F(NotificationClientTest, XdgOpenOnlyWithoutAFileManagerOrWhenItRefuses) {
  struct Case {
    const char* name;
    std::optional<FakeFileManager::Answer> file_manager;
    bool xdg_open;
  };
  const Case cases[] = {
      {"none on the bus", std::nullopt, true},
      {"an error reply", FakeFileManager::Answer::error, true},
      {"answered at once", FakeFileManager::Answer::at_once, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FakeFileManager> file_manager;
    if (c.file_manager) file_manager.emplace(bus_.address(), FakeFileManager::Options{*c.file_manager});
    std::remove(dir_.file("opened").c_str());
    NotificationClient client(*sd_, {.file_manager = 1s});
    show(client, download_notice());
    service_.invoke_action(service_.calls().back().id, "show-in-folder");
    if (c.xdg_open) {
      ASSERT_TRUE(serve_until(client, [&] { return !opened().empty(); }));
      EXPECT_EQ(opened(), Lines{folder()});
    } else {
      ASSERT_TRUE(serve_until(client, [&] { return !file_manager->calls().empty(); }));
      // The answer has come by the time the next notice went out.
      show(client, download_notice());
      EXPECT_EQ(opened(), Lines{});
    }
  }
}

// Floods of both actions of one notice: each acts once. The next notice is
// the barrier: the service answers it only after the whole flood. A click
// after a pause as long as the repeat time acts again.
TEST_F(NotificationClientTest, EachActionActsOncePerClick) {
  FakeFileManager file_manager(bus_.address());
  const auto repeat = 500ms;
  NotificationClient client(*sd_, {.repeat = repeat});
  show(client, download_notice());
  const std::uint32_t id = service_.calls().back().id;
  service_.flood_action(id, "default", 5'000);
  service_.flood_action(id, "show-in-folder", 2'000);
  show(client, download_notice());
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(file_manager.calls().size(), 1u);

  service_.invoke_action(id, "default");
  ASSERT_TRUE(serve_until(client, [&] { return clicks_ == 2; }));
  const auto acted = Clock::now();
  ASSERT_TRUE(serve_until(client, [&] { return Clock::now() > acted + repeat + 100ms; }));
  service_.invoke_action(id, "default");
  ASSERT_TRUE(serve_until(client, [&] { return clicks_ == 3; }));
}

}  // namespace
}  // namespace brelquin
