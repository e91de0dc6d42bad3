#include "a11y/a11y_bus_status.h"

#include <poll.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace brelquin::a11y {
namespace {

constexpr const char* LAUNCHER = "org.a11y.Bus";
constexpr const char* LAUNCHER_PATH = "/org/a11y/bus";
constexpr const char* PROPERTIES = "org.freedesktop.DBus.Properties";

// Milliseconds from now to sd-bus's absolute CLOCK_MONOTONIC time in
// microseconds, capped so a far-off time just looks again.
int milliseconds_until(std::uint64_t usec) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t now_usec = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
                                 static_cast<std::uint64_t>(now.tv_nsec) / 1000;
  if (usec <= now_usec) return 0;
  return static_cast<int>(std::min<std::uint64_t>((usec - now_usec + 999) / 1000, 60'000));
}

// Whether a session bus can be there at all, looked at before libsystemd
// is loaded: without one the library's memory would buy nothing.
bool session_bus_may_exist() {
  std::string path;
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    const std::string_view text(address);
    if (text.rfind("unix:path=", 0) != 0) return !text.empty();
    path = std::string(text.substr(10, text.find(',') == std::string_view::npos
                                          ? std::string_view::npos
                                          : text.find(',') - 10));
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
    path = std::string(runtime) + "/bus";
  } else {
    return false;
  }
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

A11yBusStatus::A11yBusStatus(std::function<void()> on_enabled)
    : on_enabled_(std::move(on_enabled)) {}

A11yBusStatus::~A11yBusStatus() { close(); }

void A11yBusStatus::start() {
  if (!session_bus_may_exist()) return;
  sd_ = load_sd_bus();
  if (!sd_ || sd_->open_user(&bus_) < 0) {
    bus_ = nullptr;
    return;
  }
  // The launcher may start after us (or again): its arrival and every
  // change of its properties make us ask again.
  sd_->match_signal_async(bus_, &properties_match_, LAUNCHER, LAUNCHER_PATH, PROPERTIES,
                          "PropertiesChanged", on_change, nullptr, this);
  sd_->match_signal_async(bus_, &owner_match_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "NameOwnerChanged", on_change, nullptr, this);
  ask();
  process();
}

void A11yBusStatus::ask() {
  ask_property("IsEnabled");
  ask_property("ScreenReaderEnabled");
}

void A11yBusStatus::ask_property(const char* name) {
  sd_bus_message* call = nullptr;
  if (sd_->new_method_call(bus_, &call, LAUNCHER, LAUNCHER_PATH, PROPERTIES, "Get") < 0) return;
  // Asking must not start the launcher: a desktop without one has no
  // screen reader, and a test's private bus stays as it is.
  if (sd_->set_auto_start(call, 0) >= 0 && sd_->append(call, "ss", "org.a11y.Status", name) >= 0)
    sd_->call_async(bus_, nullptr, call, on_reply, this, 5'000'000);
  sd_->message_unref(call);
}

int A11yBusStatus::on_reply(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<A11yBusStatus*>(data);
  if (self->enabled_ || self->sd_->is_method_error(reply, nullptr)) return 0;
  int value = 0;
  if (self->sd_->enter_container(reply, 'v', "b") <= 0 || self->sd_->read(reply, "b", &value) <= 0)
    return 0;
  if (!value) return 0;
  self->enabled_ = true;
  // Once running, the accessible side stays: nothing more to learn here.
  Tcl_DoWhenIdle([](ClientData d) { static_cast<A11yBusStatus*>(d)->close(); }, self);
  self->on_enabled_();
  return 0;
}

int A11yBusStatus::on_change(sd_bus_message* signal, void* data, sd_bus_error*) {
  auto* self = static_cast<A11yBusStatus*>(data);
  if (self->enabled_) return 0;
  const char* name = nullptr;
  // NameOwnerChanged says which name moved; PropertiesChanged names the
  // interface, and either way we ask again.
  if (self->sd_->read(signal, "s", &name) > 0 && name &&
      (std::string_view(name) == LAUNCHER || std::string_view(name) == "org.a11y.Status"))
    self->ask();
  return 0;
}

void A11yBusStatus::process() {
  if (!bus_) return;
  for (int round = 0; round < 64; ++round) {
    const int r = sd_->process(bus_, nullptr);
    if (r < 0 || !bus_) {
      close();
      return;
    }
    if (r == 0) break;
  }
  if (!bus_) return;
  if (sd_->is_open(bus_) <= 0) {
    close();
    return;
  }
  watch();
}

void A11yBusStatus::watch() {
  const int fd = sd_->get_fd(bus_);
  const int events = sd_->get_events(bus_);
  int mask = TCL_READABLE;
  if (events > 0 && (events & POLLOUT)) mask |= TCL_WRITABLE;
  if (fd_ >= 0) Tcl_DeleteFileHandler(fd_);
  fd_ = fd;
  if (fd_ >= 0) Tcl_CreateFileHandler(fd_, mask, on_file, this);
  if (timer_) Tcl_DeleteTimerHandler(timer_);
  timer_ = nullptr;
  std::uint64_t usec = 0;
  if (sd_->get_timeout(bus_, &usec) > 0 && usec != UINT64_MAX)
    timer_ = Tcl_CreateTimerHandler(milliseconds_until(usec), on_timer, this);
}

void A11yBusStatus::close() {
  if (fd_ >= 0) Tcl_DeleteFileHandler(fd_);
  fd_ = -1;
  if (timer_) Tcl_DeleteTimerHandler(timer_);
  timer_ = nullptr;
  if (!bus_) return;
  properties_match_ = sd_->slot_unref(properties_match_);
  owner_match_ = sd_->slot_unref(owner_match_);
  sd_->close_unref(bus_);
  bus_ = nullptr;
}

void A11yBusStatus::on_file(ClientData data, int) { static_cast<A11yBusStatus*>(data)->process(); }

void A11yBusStatus::on_timer(ClientData data) {
  auto* self = static_cast<A11yBusStatus*>(data);
  self->timer_ = nullptr;
  self->process();
}

}  // namespace brelquin::a11y
