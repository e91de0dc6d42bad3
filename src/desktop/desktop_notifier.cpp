#include "desktop/desktop_notifier.h"

#include "desktop/notification_client.h"
#include "desktop/sd_bus_library.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace brelquin {
namespace {

using Clock = NotificationClient::Clock;

}  // namespace

DesktopNotifier::~DesktopNotifier() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  if (thread_.joinable()) {
    wake();
    thread_.join();
  }
  if (wake_ >= 0) ::close(wake_);
}

void DesktopNotifier::send(DesktopNotice notice) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    // The thread sleeps in poll(), on the bus and on this counter.
    if (wake_ < 0) wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return;  // this notice is lost, the next one tries again
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      // No thread to be had (the process limit reached): as above.
      return;
    }
    started_ = true;
  }
  pending_ = std::move(notice);
  wake();
}

void DesktopNotifier::wake() {
  const std::uint64_t one = 1;
  // A full counter already wakes the thread.
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

std::optional<DesktopNotice> DesktopNotifier::take() {
  std::lock_guard lock(mutex_);
  std::optional<DesktopNotice> notice = std::move(pending_);
  pending_.reset();
  return notice;
}

bool DesktopNotifier::ending() const {
  std::lock_guard lock(mutex_);
  return ending_;
}

void DesktopNotifier::run() {
  const std::optional<SdBus> sd = load_sd_bus();
  std::optional<NotificationClient> client;
  if (sd) client.emplace(*sd, limits_);
  while (!ending()) {
    if (client) client->process();
    if (!client || !client->delivering()) {
      if (std::optional<DesktopNotice> notice = take()) {
        if (client) client->deliver(std::move(*notice));
        continue;
      }
    }
    const NotificationClient::Wait bus = client ? client->wait() : NotificationClient::Wait{};
    std::array<pollfd, 2> watched{pollfd{wake_, POLLIN, 0}, pollfd{bus.fd, bus.events, 0}};
    int timeout_ms = -1;
    if (bus.until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*bus.until - Clock::now());
      timeout_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 3'600'000));
    }
    // A descriptor of -1 is left out by poll().
    if (::poll(watched.data(), watched.size(), timeout_ms) < 0 && errno != EINTR) continue;
    if (watched[0].revents & POLLIN) {
      std::uint64_t count = 0;
      [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
    }
  }
}

void send_desktop_notice(DesktopNotice notice) {
  // Never destroyed: its thread may be at work until the process ends.
  static DesktopNotifier* const notifier = new DesktopNotifier;
  notifier->send(std::move(notice));
}

}  // namespace brelquin
