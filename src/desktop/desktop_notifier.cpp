#include "desktop/desktop_notifier.h"

#include <systemd/sd-bus.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace brelquin {
namespace {

// How long one notice may wait for the service's answer.
constexpr std::uint64_t REPLY_TIMEOUT_USEC = 5'000'000;

// Urgency levels of the notification specification.
constexpr std::uint8_t URGENCY_NORMAL = 1;
constexpr std::uint8_t URGENCY_CRITICAL = 2;

void deliver(const DesktopNotice& notice) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return;
  sd_bus_set_method_call_timeout(bus, REPLY_TIMEOUT_USEC);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
  // expire_timeout): no actions, the urgency as the one hint, the server's
  // own expiry (-1).
  sd_bus_call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                     "org.freedesktop.Notifications", "Notify", &error, &reply, "susssasa{sv}i",
                     notice.summary.c_str(), 0u, notice.icon.c_str(), notice.summary.c_str(),
                     notice.body.c_str(), 0, 1, "urgency", "y",
                     notice.critical ? URGENCY_CRITICAL : URGENCY_NORMAL, -1);
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
}

// One thread delivers the notices in turn; it is detached and lives as
// long as the process.
class NoticeQueue {
 public:
  void push(DesktopNotice notice) {
    std::lock_guard lock(mutex_);
    if (!started_) {
      std::thread([this] { run(); }).detach();
      started_ = true;
    }
    pending_.push_back(std::move(notice));
    arrived_.notify_one();
  }

 private:
  [[noreturn]] void run() {
    for (;;) {
      DesktopNotice notice;
      {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !pending_.empty(); });
        notice = std::move(pending_.front());
        pending_.pop_front();
      }
      deliver(notice);
    }
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<DesktopNotice> pending_;  // guarded by mutex_
  bool started_ = false;               // guarded by mutex_
};

}  // namespace

void send_desktop_notice(DesktopNotice notice) {
  // Never destroyed: the notifier thread may use it until the process ends.
  static NoticeQueue* const queue = new NoticeQueue;
  queue->push(std::move(notice));
}

}  // namespace brelquin
