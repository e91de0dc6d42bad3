#include "support/session_bus.h"

#include "process/child_env.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <systemd/sd-bus.h>

#include <array>
#include <cstring>
#include <atomic>
#include <stdexcept>

namespace brelquin {

SessionBus::SessionBus() {
  daemon_ = ChildProcess::spawn(
      "dbus-daemon", {"--session", "--nofork", "--nosyslog", "--print-address=1"},
      clean_subprocess_env());
  std::string output;
  std::array<char, 256> buffer;
  while (output.find('\n') == std::string::npos) {
    const std::size_t count = daemon_->read(buffer.data(), buffer.size());
    if (count == 0) {
      daemon_->wait();
      throw std::runtime_error("dbus-daemon did not start: " + output);
    }
    output.append(buffer.data(), count);
  }
  address_ = output.substr(0, output.find('\n'));
}

SessionBus::~SessionBus() {
  ::kill(daemon_->pid(), SIGTERM);
  daemon_->wait();
}

struct FakeNotificationService::State {
  Answer answer;
  sd_bus* bus = nullptr;
  sd_bus_slot* slot = nullptr;
  std::atomic<bool> stop = false;
  mutable std::mutex mutex;
  std::vector<Call> calls;                // guarded by mutex
  std::vector<sd_bus_message*> unanswered;  // calls never answered, kept to the end
  std::uint32_t last_id = 0;                // only the serving thread touches it
};

namespace {

// Reads the hints a{sv}, keeping the byte of "urgency".
int read_urgency(sd_bus_message* message, int& urgency) {
  int r = sd_bus_message_enter_container(message, 'a', "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(message, "s", &key)) < 0) return r;
    if (std::string(key) == "urgency") {
      std::uint8_t level = 0;
      if ((r = sd_bus_message_read(message, "v", "y", &level)) < 0) return r;
      urgency = level;
    } else if ((r = sd_bus_message_skip(message, "v")) < 0) {
      return r;
    }
    if ((r = sd_bus_message_exit_container(message)) < 0) return r;
  }
  if (r < 0) return r;
  return sd_bus_message_exit_container(message);
}

int on_notify(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<FakeNotificationService::State*>(data);
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  std::uint32_t replaces = 0;
  int r = sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body);
  if (r < 0) return r;
  if ((r = sd_bus_message_skip(message, "as")) < 0) return r;
  FakeNotificationService::Call call{app, icon, summary, body, -1, replaces, ++state->last_id};
  if ((r = read_urgency(message, call.urgency)) < 0) return r;
  {
    std::lock_guard lock(state->mutex);
    state->calls.push_back(call);
  }
  if (state->answer == FakeNotificationService::Answer::never) {
    state->unanswered.push_back(sd_bus_message_ref(message));
    return 1;
  }
  return sd_bus_reply_method_return(message, "u", call.id);
}

const sd_bus_vtable NOTIFICATIONS[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", on_notify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

FakeNotificationService::FakeNotificationService(const std::string& address, Answer answer)
    : state_(std::make_unique<State>()) {
  state_->answer = answer;
  sd_bus*& bus = state_->bus;
  if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address.c_str()) < 0 ||
      sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0 ||
      sd_bus_add_object_vtable(bus, &state_->slot, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", NOTIFICATIONS, state_.get()) < 0 ||
      sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
    sd_bus_flush_close_unref(bus);
    throw std::runtime_error("the fake notification service could not start");
  }
  thread_ = std::thread([state = state_.get()] {
    while (!state->stop) {
      const int r = sd_bus_process(state->bus, nullptr);
      if (r < 0) break;
      if (r == 0) sd_bus_wait(state->bus, 50'000);  // look at the stop flag now and then
    }
  });
}

FakeNotificationService::~FakeNotificationService() {
  state_->stop = true;
  thread_.join();
  for (sd_bus_message* message : state_->unanswered) sd_bus_message_unref(message);
  sd_bus_slot_unref(state_->slot);
  sd_bus_flush_close_unref(state_->bus);
}

std::vector<FakeNotificationService::Call> FakeNotificationService::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

SilentBus::SilentBus(const std::string& socket_path) : address_("unix:path=" + socket_path) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof(where.sun_path))
    throw std::runtime_error("socket path too long: " + socket_path);
  std::memcpy(where.sun_path, socket_path.c_str(), socket_path.size() + 1);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) < 0 ||
      ::listen(listener_, 16) < 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("the silent bus could not listen at " + socket_path);
  }
  thread_ = std::thread([this] {
    pollfd waiting{listener_, POLLIN, 0};
    while (::poll(&waiting, 1, -1) > 0 && !(waiting.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) break;
      accepted_.push_back(connection);
      ++connections_;
    }
  });
}

SilentBus::~SilentBus() {
  // Ends the thread's poll.
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
  for (int connection : accepted_) ::close(connection);
}

}  // namespace brelquin
