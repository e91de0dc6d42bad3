#include "desktop/desktop_notifier.h"

#include <dlfcn.h>
#include <systemd/sd-bus.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace brelquin {
namespace {

// How long one notice may wait for the service's answer.
constexpr std::uint64_t REPLY_TIMEOUT_USEC = 5'000'000;

// Urgency levels of the notification specification.
constexpr std::uint8_t URGENCY_NORMAL = 1;
constexpr std::uint8_t URGENCY_CRITICAL = 2;

// sd-bus from libsystemd, loaded when the first notice is sent: the library
// and those it needs take about 1 MiB of memory (and a little start-up
// time), which a run that never sends a notice should not carry.
struct SdBus {
  decltype(&sd_bus_open_user) open_user;
  decltype(&sd_bus_set_method_call_timeout) set_method_call_timeout;
  decltype(&sd_bus_call_method) call_method;
  decltype(&sd_bus_error_free) error_free;
  decltype(&sd_bus_message_unref) message_unref;
  decltype(&sd_bus_flush_close_unref) flush_close_unref;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Nothing when libsystemd is missing: then there are no notices. Never
// unloaded: the notifier thread uses it until the process ends.
std::optional<SdBus> load_sd_bus() {
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return std::nullopt;
  SdBus bus{};
  if (resolve(library, "sd_bus_open_user", bus.open_user) &&
      resolve(library, "sd_bus_set_method_call_timeout", bus.set_method_call_timeout) &&
      resolve(library, "sd_bus_call_method", bus.call_method) &&
      resolve(library, "sd_bus_error_free", bus.error_free) &&
      resolve(library, "sd_bus_message_unref", bus.message_unref) &&
      resolve(library, "sd_bus_flush_close_unref", bus.flush_close_unref))
    return bus;
  dlclose(library);
  return std::nullopt;
}

void deliver(const SdBus& sd, const DesktopNotice& notice) {
  sd_bus* bus = nullptr;
  if (sd.open_user(&bus) < 0) return;
  sd.set_method_call_timeout(bus, REPLY_TIMEOUT_USEC);
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
  // expire_timeout): no actions, the urgency as the one hint, the server's
  // own expiry (-1).
  sd.call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                 "org.freedesktop.Notifications", "Notify", &error, &reply, "susssasa{sv}i",
                 notice.summary.c_str(), 0u, notice.icon.c_str(), notice.summary.c_str(),
                 notice.body.c_str(), 0, 1, "urgency", "y",
                 notice.critical ? URGENCY_CRITICAL : URGENCY_NORMAL, -1);
  sd.error_free(&error);
  sd.message_unref(reply);
  sd.flush_close_unref(bus);
}

// One thread delivers the notices in turn; it is detached and lives as
// long as the process.
class NoticeQueue {
 public:
  void push(DesktopNotice notice) {
    std::lock_guard lock(mutex_);
    if (!started_) {
      try {
        std::thread([this] { run(); }).detach();
      } catch (const std::system_error&) {
        // No thread to be had (the process limit reached): this notice is
        // lost, the next one tries again.
        return;
      }
      started_ = true;
    }
    pending_.push_back(std::move(notice));
    arrived_.notify_one();
  }

 private:
  void run() {
    const std::optional<SdBus> sd = load_sd_bus();
    for (;;) {
      DesktopNotice notice;
      {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !pending_.empty(); });
        notice = std::move(pending_.front());
        pending_.pop_front();
      }
      if (sd) deliver(*sd, notice);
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
