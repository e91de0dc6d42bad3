/*
 * Finds out whether accessibility is wanted in a chain of asynchronous steps: a property read as
 * true on the session bus leads to a request for the accessibility bus's address, then to a second
 * connection and a ping on it, and an answered ping to on_enabled_. checking_ is set when a
 * property comes back true and keeps a second chain from starting beside the first; enabled_ ends
 * further asking. Callbacks run inside process(), which afterwards calls watch() to hand the
 * connection's socket and next time limit back to Tcl. start() comes first, since it loads the
 * library and opens the session connection.
 */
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
// How long the accessibility bus may take to answer a first call.
constexpr std::uint64_t PROBE_TIME_LIMIT_USEC = 3'000'000;
// The same three seconds as above in Tcl's unit; the two must be changed together.
constexpr int PROBE_TIME_LIMIT_MS = 3'000;

// Milliseconds from now to sd-bus's absolute CLOCK_MONOTONIC time in
// microseconds, capped so a far-off time just looks again.
int milliseconds_until(std::uint64_t usec) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t now_usec = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 +
                                 static_cast<std::uint64_t>(now.tv_nsec) / 1000;
  if (usec <= now_usec) return 0;
  // Rounded up, so the timer does not fire before the limit and find nothing due: 1500
  // microseconds ahead gives (1500 + 999) / 1000 = 2 ms. The cap of one minute also keeps the
  // value within an int.
  return static_cast<int>(std::min<std::uint64_t>((usec - now_usec + 999) / 1000, 60'000));
}

// Whether a session bus can be there at all, looked at before libsystemd
// is loaded: without one the library's memory would buy nothing.
bool session_bus_may_exist() {
  std::string path;
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
    const std::string_view text(address);
    // An address of another form cannot be checked with stat(), so it counts as a possible bus as
    // long as it is not empty. A variable that is set but empty means no bus, without a look at
    // XDG_RUNTIME_DIR.
    if (text.rfind("unix:path=", 0) != 0) return !text.empty();
    // Takes what stands between the 10 characters of "unix:path=" and the first comma: in
    // "unix:path=/tmp/b,guid=1" the comma is at 16, so 6 characters are taken, "/tmp/b".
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

A11yBusStatus::~A11yBusStatus() { close_all(); }

void A11yBusStatus::start() {
  if (!session_bus_may_exist()) return;
  sd_ = load_sd_bus();
  if (!sd_ || sd_->open_user(&session_.bus) < 0) {
    // A null bus is what process() and close() take as "no connection", so a failed open must
    // leave it null.
    session_.bus = nullptr;
    return;
  }
  // The launcher may start after us (or again): its arrival and every
  // change of its properties make us ask again.
  sd_->match_signal_async(session_.bus, &properties_match_, LAUNCHER, LAUNCHER_PATH, PROPERTIES,
                          "PropertiesChanged", on_change, nullptr, this);
  sd_->match_signal_async(session_.bus, &owner_match_, "org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                          on_change, nullptr, this);
  ask();
  // Nothing has put the connection into Tcl's event loop yet: this first round moves the queued
  // calls along and, through watch(), sets up the handlers that bring the answers.
  process(session_);
}

void A11yBusStatus::ask() {
  ask_property("IsEnabled");
  ask_property("ScreenReaderEnabled");
}

// The answer comes later to on_property, with this object as its data; the limit is five seconds.
// An error on the way drops the question silently, and the next change signal asks again.
void A11yBusStatus::ask_property(const char* name) {
  sd_bus_message* call = nullptr;
  if (sd_->new_method_call(session_.bus, &call, LAUNCHER, LAUNCHER_PATH, PROPERTIES, "Get") < 0)
    return;
  // Asking must not start the launcher: a desktop without one has no
  // screen reader, and a test's private bus stays as it is.
  if (sd_->set_auto_start(call, 0) >= 0 && sd_->append(call, "ss", "org.a11y.Status", name) >= 0)
    sd_->call_async(session_.bus, nullptr, call, on_property, this, 5'000'000);
  // Gives up our own reference; a call that was queued is kept alive by sd-bus.
  sd_->message_unref(call);
}

// Both properties are answered here. The first true one sets checking_, so the second answer is
// passed over and one probe is made, not two.
int A11yBusStatus::on_property(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<A11yBusStatus*>(data);
  if (self->enabled_ || self->checking_ || self->sd_->is_method_error(reply, nullptr)) return 0;
  // sd-bus writes a D-Bus boolean into an int, so a bool here would be overrun.
  int value = 0;
  if (self->sd_->enter_container(reply, 'v', "b") <= 0 || self->sd_->read(reply, "b", &value) <= 0)
    return 0;
  if (!value) return 0;
  self->checking_ = true;
  // Runs inside process(session_), whose loop goes on after this callback and ends in watch(), so
  // the new call needs no push of its own.
  self->ask_address();
  return 0;
}

void A11yBusStatus::ask_address() {
  sd_bus_message* call = nullptr;
  if (sd_->new_method_call(session_.bus, &call, LAUNCHER, LAUNCHER_PATH, "org.a11y.Bus",
                           "GetAddress") < 0) {
    // Each way out without a pending call must clear checking_, or on_change would ignore every
    // later signal.
    checking_ = false;
    return;
  }
  if (sd_->set_auto_start(call, 0) < 0 ||
      sd_->call_async(session_.bus, nullptr, call, on_address, this, 5'000'000) < 0)
    checking_ = false;
  sd_->message_unref(call);
}

int A11yBusStatus::on_address(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<A11yBusStatus*>(data);
  const char* address = nullptr;
  if (self->sd_->is_method_error(reply, nullptr) || self->sd_->read(reply, "s", &address) <= 0 ||
      !address) {
    self->checking_ = false;
    return 0;
  }
  self->probe(address);
  return 0;
}

void A11yBusStatus::probe(const char* address) {
  // Drops what an earlier probe may have left, its deadline included, before probe_ is filled
  // again.
  close(probe_);
  sd_bus_message* call = nullptr;
  if (sd_->new_bus(&probe_.bus) < 0) {
    probe_.bus = nullptr;
    checking_ = false;
    return;
  }
  // The address must be set before start(). Acting as a bus client makes sd-bus register with the
  // bus daemon first, which a message bus demands before it takes other calls.
  if (sd_->set_address(probe_.bus, address) < 0 || sd_->set_bus_client(probe_.bus, 1) < 0 ||
      sd_->start(probe_.bus) < 0 ||
      sd_->new_method_call(probe_.bus, &call, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.Peer", "Ping") < 0) {
    close(probe_);
    checking_ = false;
    return;
  }
  if (sd_->call_async(probe_.bus, nullptr, call, on_ping, this, PROBE_TIME_LIMIT_USEC) < 0) {
    close(probe_);
    checking_ = false;
  }
  sd_->message_unref(call);
  if (!probe_.bus) return;
  // Armed before process(), so that a connection failing at once takes the deadline away again
  // through close().
  probe_deadline_ = Tcl_CreateTimerHandler(PROBE_TIME_LIMIT_MS, on_probe_deadline, this);
  process(probe_);
}

void A11yBusStatus::on_probe_deadline(ClientData data) {
  auto* self = static_cast<A11yBusStatus*>(data);
  // The timer has fired and its token is spent; cleared first so that close() does not delete it
  // again.
  self->probe_deadline_ = nullptr;
  if (self->enabled_) return;
  self->close(self->probe_);
  self->checking_ = false;
}

int A11yBusStatus::on_ping(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<A11yBusStatus*>(data);
  const bool answered = !self->sd_->is_method_error(reply, nullptr);
  // Connections are closed out of their own callbacks.
  if (!answered) {
    // checking_ stays true until the idle call has closed the connection, so a signal arriving in
    // between starts no new probe on it.
    Tcl_DoWhenIdle(
        [](ClientData d) {
          auto* status = static_cast<A11yBusStatus*>(d);
          status->close(status->probe_);
          status->checking_ = false;
        },
        self);
    return 0;
  }
  // Set at once and not in the idle call: answers and signals still to come before then are
  // already ignored.
  self->enabled_ = true;
  if (self->probe_deadline_) Tcl_DeleteTimerHandler(self->probe_deadline_);
  self->probe_deadline_ = nullptr;
  Tcl_DoWhenIdle(
      [](ClientData d) {
        auto* status = static_cast<A11yBusStatus*>(d);
        // Once running, the accessible side stays: nothing more to learn.
        status->close_all();
        status->on_enabled_();
      },
      self);
  return 0;
}

// Serves both matches. A launcher that leaves the bus also gets here; the questions then fail and
// on_property drops the errors.
int A11yBusStatus::on_change(sd_bus_message* signal, void* data, sd_bus_error*) {
  auto* self = static_cast<A11yBusStatus*>(data);
  if (self->enabled_ || self->checking_) return 0;
  const char* name = nullptr;
  // NameOwnerChanged says which name moved; PropertiesChanged names the
  // interface, and either way we ask again.
  if (self->sd_->read(signal, "s", &name) > 0 && name &&
      (std::string_view(name) == LAUNCHER || std::string_view(name) == "org.a11y.Status"))
    self->ask();
  return 0;
}

void A11yBusStatus::process(Connection& connection) {
  if (!connection.bus) return;
  // At most 64 messages in one go, so a busy bus cannot hold up the UI thread; watch() then
  // arranges for the rest.
  for (int round = 0; round < 64; ++round) {
    const int r = sd_->process(connection.bus, nullptr);
    if (r < 0 || !connection.bus) {
      // A lost probe may be tried again at the next change. A lost session connection is not
      // reopened here, so following ends with it.
      if (&connection == &probe_) checking_ = false;
      close(connection);
      return;
    }
    if (r == 0) break;
  }
  if (!connection.bus) return;
  if (sd_->is_open(connection.bus) <= 0) {
    if (&connection == &probe_) checking_ = false;
    close(connection);
    return;
  }
  watch(connection);
}

// Done anew after each process(), because the events and the time limit sd-bus wants change with
// what it has queued.
void A11yBusStatus::watch(Connection& connection) {
  const bool probe = &connection == &probe_;
  const int fd = sd_->get_fd(connection.bus);
  const int events = sd_->get_events(connection.bus);
  int mask = TCL_READABLE;
  // Asked for just while output waits: a socket is nearly always writable, and the handler would
  // otherwise run without pause.
  if (events > 0 && (events & POLLOUT)) mask |= TCL_WRITABLE;
  if (connection.fd >= 0) Tcl_DeleteFileHandler(connection.fd);
  connection.fd = fd;
  if (fd >= 0) Tcl_CreateFileHandler(fd, mask, probe ? on_probe_file : on_file, this);
  if (connection.timer) Tcl_DeleteTimerHandler(connection.timer);
  connection.timer = nullptr;
  std::uint64_t usec = 0;
  // UINT64_MAX stands for no limit. A time already past gives a timer of 0 ms, which runs at the
  // next turn of the event loop.
  if (sd_->get_timeout(connection.bus, &usec) > 0 && usec != UINT64_MAX)
    connection.timer =
        Tcl_CreateTimerHandler(milliseconds_until(usec), probe ? on_probe_timer : on_timer, this);
}

// May be called again on a closed connection: each handle is reset once it is released.
void A11yBusStatus::close(Connection& connection) {
  if (&connection == &probe_ && probe_deadline_) {
    Tcl_DeleteTimerHandler(probe_deadline_);
    probe_deadline_ = nullptr;
  }
  if (connection.fd >= 0) Tcl_DeleteFileHandler(connection.fd);
  connection.fd = -1;
  if (connection.timer) Tcl_DeleteTimerHandler(connection.timer);
  connection.timer = nullptr;
  // Also the way out when start() never loaded the library: sd_ is empty then and must not be used
  // below.
  if (!connection.bus) return;
  if (&connection == &session_) {
    properties_match_ = sd_->slot_unref(properties_match_);
    owner_match_ = sd_->slot_unref(owner_match_);
  }
  sd_->close_unref(connection.bus);
  connection.bus = nullptr;
}

void A11yBusStatus::close_all() {
  close(probe_);
  close(session_);
}

void A11yBusStatus::on_file(ClientData data, int) {
  auto* self = static_cast<A11yBusStatus*>(data);
  self->process(self->session_);
}

void A11yBusStatus::on_timer(ClientData data) {
  auto* self = static_cast<A11yBusStatus*>(data);
  // A Tcl timer fires once; forgetting the token keeps watch() from deleting a spent one.
  self->session_.timer = nullptr;
  self->process(self->session_);
}

// Tcl hands back one pointer, this object, so the choice of function tells which connection is
// meant.
void A11yBusStatus::on_probe_file(ClientData data, int) {
  auto* self = static_cast<A11yBusStatus*>(data);
  self->process(self->probe_);
}

void A11yBusStatus::on_probe_timer(ClientData data) {
  auto* self = static_cast<A11yBusStatus*>(data);
  self->probe_.timer = nullptr;
  self->process(self->probe_);
}

}  // namespace brelquin::a11y
