#include "desktop/desktop_notifier.h"

#include <dlfcn.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace brelquin {
namespace {

using Clock = std::chrono::steady_clock;

// How long one notice may take from connecting to the bus to the service's
// answer; then it is given up.
constexpr std::chrono::microseconds NOTICE_TIME_LIMIT = std::chrono::seconds(5);

// Urgency levels of the notification specification.
constexpr std::uint8_t URGENCY_NORMAL = 1;
constexpr std::uint8_t URGENCY_CRITICAL = 2;

// sd-bus from libsystemd, loaded when the first notice is sent: the library
// and those it needs take about 1 MiB of memory (and a little start-up
// time), which a run that never sends a notice should not carry.
struct SdBus {
  decltype(&sd_bus_open_user) open_user;
  decltype(&sd_bus_set_method_call_timeout) set_method_call_timeout;
  decltype(&sd_bus_call_method_async) call_method_async;
  decltype(&sd_bus_process) process;
  decltype(&sd_bus_wait) wait;
  decltype(&sd_bus_message_is_method_error) is_method_error;
  decltype(&sd_bus_message_read) message_read;
  decltype(&sd_bus_slot_unref) slot_unref;
  decltype(&sd_bus_close_unref) close_unref;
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
      resolve(library, "sd_bus_call_method_async", bus.call_method_async) &&
      resolve(library, "sd_bus_process", bus.process) &&
      resolve(library, "sd_bus_wait", bus.wait) &&
      resolve(library, "sd_bus_message_is_method_error", bus.is_method_error) &&
      resolve(library, "sd_bus_message_read", bus.message_read) &&
      resolve(library, "sd_bus_slot_unref", bus.slot_unref) &&
      resolve(library, "sd_bus_close_unref", bus.close_unref))
    return bus;
  dlclose(library);
  return std::nullopt;
}

// One Notify call in flight and what came of it.
struct Exchange {
  const SdBus& sd;
  bool answered = false;
  std::optional<std::uint32_t> id;  // the service's id for the notice
};

int on_reply(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* exchange = static_cast<Exchange*>(data);
  exchange->answered = true;
  std::uint32_t id = 0;
  if (!exchange->sd.is_method_error(reply, nullptr) && exchange->sd.message_read(reply, "u", &id) > 0)
    exchange->id = id;
  return 0;
}

// Delivers `notice` in place of the one the service knows as `replaces_id`
// (0: none); the new notice's id, or nothing when the service did not
// answer in time. Connecting, the bus's handshake and the call share one
// time limit: sd-bus would wait for the handshake of a bus that accepts
// the connection and never answers for 90 s.
std::optional<std::uint32_t> deliver(const SdBus& sd, const DesktopNotice& notice,
                                     std::uint32_t replaces_id) {
  const Clock::time_point deadline = Clock::now() + NOTICE_TIME_LIMIT;
  sd_bus* bus = nullptr;
  if (sd.open_user(&bus) < 0) return std::nullopt;
  sd.set_method_call_timeout(bus, NOTICE_TIME_LIMIT.count());
  Exchange exchange{sd, false, std::nullopt};
  sd_bus_slot* slot = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
  // expire_timeout): no actions, the urgency as the one hint, the server's
  // own expiry (-1).
  int r = sd.call_method_async(
      bus, &slot, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "Notify", on_reply, &exchange, "susssasa{sv}i",
      notice.summary.c_str(), replaces_id, notice.icon.c_str(), notice.summary.c_str(),
      notice.body.c_str(), 0, 1, "urgency", "y",
      notice.critical ? URGENCY_CRITICAL : URGENCY_NORMAL, -1);
  while (r >= 0 && !exchange.answered) {
    r = sd.process(bus, nullptr);
    if (r != 0) continue;  // more to do at once, or a failure
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    r = sd.wait(bus, left.count());
  }
  sd.slot_unref(slot);
  // No flush: it would wait for the handshake of a bus that never answers.
  sd.close_unref(bus);
  return exchange.id;
}

// One thread delivers the notices; it is detached and lives as long as the
// process. At most one notice waits: a newer one takes its place, since each
// notice replaces the one before it on screen anyway.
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
    pending_ = std::move(notice);
    arrived_.notify_one();
  }

 private:
  void run() {
    const std::optional<SdBus> sd = load_sd_bus();
    std::uint32_t shown_id = 0;  // the service's id of our notice on screen; 0: none
    for (;;) {
      DesktopNotice notice;
      {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return pending_.has_value(); });
        notice = std::move(*pending_);
        pending_.reset();
      }
      if (!sd) continue;
      if (const std::optional<std::uint32_t> id = deliver(*sd, notice, shown_id)) shown_id = *id;
    }
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<DesktopNotice> pending_;  // guarded by mutex_
  bool started_ = false;                  // guarded by mutex_
};

}  // namespace

void send_desktop_notice(DesktopNotice notice) {
  // Never destroyed: the notifier thread may use it until the process ends.
  static NoticeQueue* const queue = new NoticeQueue;
  queue->push(std::move(notice));
}

}  // namespace brelquin
