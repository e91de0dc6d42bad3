#include "support/session_bus.h"

#include "process/child_env.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <stdexcept>

namespace brelquin {

namespace {

// Debian's session.conf without its service folders and included files:
// only what the test itself starts owns a name.
constexpr const char* BUS_CONFIG = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="max_replies_per_connection">50000</limit>
</busconfig>
)";

}  // namespace

SessionBus::SessionBus() {
  const std::string config = config_.write_file("session.conf", BUS_CONFIG);
  // --nofork keeps the daemon in the process we spawned, so the destructor's signal reaches it.
  // The configuration lets the daemon choose its socket under /tmp, so the address has to be
  // learned from what it prints.
  daemon_ = ChildProcess::spawn(
      "dbus-daemon", {"--config-file=" + config, "--nofork", "--nosyslog", "--print-address=1"},
      clean_subprocess_env());
  std::string output;
  std::array<char, 256> buffer;
  // One read may bring only part of the address line, so text is gathered until a newline has
  // arrived.
  while (output.find('\n') == std::string::npos) {
    const std::size_t count = daemon_->read(buffer.data(), buffer.size());
    // A count of zero means the output ended without a full line. The destructor does not run when
    // a constructor throws, so the child is reaped here.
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

// Connects as a bus client, which makes sd-bus introduce itself with a Hello call. Asking for the
// unique name waits for the reply to that, so a peer that gets past this constructor is really on
// the bus.
BusPeer::BusPeer(const std::string& address) {
  const char* name = nullptr;
  if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 ||
      sd_bus_set_bus_client(bus_, 1) < 0 || sd_bus_start(bus_) < 0 ||
      sd_bus_get_unique_name(bus_, &name) < 0) {
    // Releases a half-made connection, since ~BusPeer() does not run after a throw here.
    bus_ = sd_bus_flush_close_unref(bus_);
    throw std::runtime_error("could not connect to the test's bus");
  }
  unique_name_ = name;
}

// The connection may go only after the serving thread has ended. For a derived class that already
// called stop(), the call here does nothing.
BusPeer::~BusPeer() {
  stop();
  sd_bus_flush_close_unref(bus_);
}

void BusPeer::start(const char* name) {
  // Without flags the request fails if another connection owns the name. It runs before the thread
  // exists, so the connection is still used by one thread at a time.
  if (sd_bus_request_name(bus_, name, 0) < 0)
    throw std::runtime_error(std::string("could not own ") + name);
  thread_ = std::thread([this] {
    // One turn handles pending bus traffic, then the work queued by run(), then on_turn(). A
    // connection error ends the loop, after which run() can only time out.
    while (!stop_) {
      const int r = sd_bus_process(bus_, nullptr);
      if (r < 0) break;
      std::vector<std::packaged_task<void()>*> work;
      {
        // The list is taken out under the lock but run without it, so other threads can queue more
        // work while a task is busy.
        std::lock_guard lock(mutex_);
        work.swap(work_);
      }
      for (std::packaged_task<void()>* task : work) (*task)();
      const auto next = on_turn();
      // Something was done, so more may be waiting: take another turn before sleeping.
      if (r > 0 || !work.empty()) continue;
      // With an answer due in 20 ms this waits about 20,000 µs. A due time already past gives a
      // negative figure, which the clamp turns into 0; sd_bus_wait takes an unsigned time, so a
      // negative one would become an enormous wait.
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
          next - std::chrono::steady_clock::now());
      // Looks at the stop flag and the work now and then.
      sd_bus_wait(bus_, std::clamp<std::int64_t>(left.count(), 0, 50'000));
    }
  });
}

void BusPeer::stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
}

// Queues a pointer to a task on this stack frame, so it must not return while the serving thread
// could still reach that task. An exception thrown by `work` is stored in the task and rethrown to
// the caller by get(). Calling this from the serving thread itself cannot succeed: the thread
// would be waiting for its own next turn.
void BusPeer::run(const std::function<void(sd_bus*)>& work) {
  std::packaged_task<void()> task([&] { work(bus_); });
  std::future<void> done = task.get_future();
  {
    std::lock_guard lock(mutex_);
    work_.push_back(&task);
  }
  // After ten seconds the lock settles who has the task. If it is still in the list, erasing it
  // guarantees that it will never run, and throwing is possible; otherwise the thread has taken
  // it, and get() waits for it without a limit.
  if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::lock_guard lock(mutex_);
    // Not taken yet: the thread no longer serves. Taken: it runs now.
    if (std::erase(work_, &task) > 0)
      throw std::runtime_error("the stand-in service no longer serves its bus");
  }
  done.get();
}

// Handed to the method handlers as their `data` pointer, so it has to stay at one address and
// outlive the serving thread.
struct FakeNotificationService::State {
  // Set before start() and only read afterwards, hence no lock.
  Options options;
  sd_bus_slot* slot = nullptr;
  mutable std::mutex mutex;
  std::vector<Call> calls;             // guarded by mutex
  int capability_questions = 0;        // guarded by mutex
  std::vector<std::uint32_t> closed;   // guarded by mutex
  int late_answers = 0;                // guarded by mutex
  // Only the serving thread touches these.
  struct Late {
    std::chrono::steady_clock::time_point due;
    sd_bus_message* call;
    std::uint32_t id;
  };
  // Each entry holds a reference to its call, released once it is answered or in the destructor.
  std::vector<Late> late;
  std::vector<sd_bus_message*> unanswered;  // calls never answered, kept to the end
  // The highest id given out. Two new notices get 1 and 2; one replacing 1 keeps 1 and leaves this
  // at 2; one replacing 9, which was never given out, counts as new and gets 3.
  std::uint32_t last_id = 0;
};

namespace {

// Reads the hints a{sv}, keeping the byte of "urgency".
int read_urgency(sd_bus_message* message, int& urgency) {
  int r = sd_bus_message_enter_container(message, 'a', "{sv}");
  if (r < 0) return r;
  while ((r = sd_bus_message_enter_container(message, 'e', "sv")) > 0) {
    const char* key = nullptr;
    if ((r = sd_bus_message_read(message, "s", &key)) < 0) return r;
    // Both branches consume the value, because sd-bus refuses to leave a container that still has
    // unread content.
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

// Reads an array of strings "as".
int read_strings(sd_bus_message* message, std::vector<std::string>& strings) {
  int r = sd_bus_message_enter_container(message, 'a', "s");
  if (r < 0) return r;
  const char* text = nullptr;
  while ((r = sd_bus_message_read(message, "s", &text)) > 0) strings.emplace_back(text);
  if (r < 0) return r;
  return sd_bus_message_exit_container(message);
}

// Reads the arguments in their order on the wire; the final integer of the signature is left
// unread. A negative return makes sd-bus send the caller an error reply, a positive one says the
// call has been dealt with.
int on_notify(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<FakeNotificationService::State*>(data);
  const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
  std::uint32_t replaces = 0;
  int r = sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body);
  if (r < 0) return r;
  FakeNotificationService::Call call{app, icon, summary, body, {}, -1, replaces, 0};
  if ((r = read_strings(message, call.actions)) < 0) return r;
  if ((r = read_urgency(message, call.urgency)) < 0) return r;
  // A replacement keeps its id, as real services do.
  call.id = replaces != 0 && replaces <= state->last_id ? replaces : ++state->last_id;
  {
    // Recorded before any answer is sent, so a client that has its reply can already find the call
    // in calls().
    std::lock_guard lock(state->mutex);
    state->calls.push_back(call);
  }
  switch (state->options.answer) {
    case FakeNotificationService::Answer::at_once:
      return sd_bus_reply_method_return(message, "u", call.id);
    case FakeNotificationService::Answer::late:
      // The extra reference keeps the message alive after this handler returns; on_turn() needs it
      // to address the reply.
      state->late.push_back({std::chrono::steady_clock::now() + state->options.delay,
                             sd_bus_message_ref(message), call.id});
      return 1;
    case FakeNotificationService::Answer::never:
      state->unanswered.push_back(sd_bus_message_ref(message));
      return 1;
  }
  return 1;
}

// Builds the reply by hand because the number of capabilities varies. After the first failure r
// stays negative and skips the remaining steps, while the unref still runs.
int on_get_capabilities(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<FakeNotificationService::State*>(data);
  {
    std::lock_guard lock(state->mutex);
    ++state->capability_questions;
  }
  sd_bus_message* reply = nullptr;
  int r = sd_bus_message_new_method_return(message, &reply);
  if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "s");
  for (const std::string& capability : state->options.capabilities)
    if (r >= 0) r = sd_bus_message_append(reply, "s", capability.c_str());
  if (r >= 0) r = sd_bus_message_close_container(reply);
  // With a null bus, sd-bus sends on the connection the message belongs to.
  if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
  sd_bus_message_unref(reply);
  return r < 0 ? r : 1;
}

// Records the id and sends an empty reply. It emits no NotificationClosed; a test that wants the
// signal calls close().
int on_close_notification(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<FakeNotificationService::State*>(data);
  std::uint32_t id = 0;
  const int r = sd_bus_message_read(message, "u", &id);
  if (r < 0) return r;
  {
    std::lock_guard lock(state->mutex);
    state->closed.push_back(id);
  }
  return sd_bus_reply_method_return(message, "");
}

// sd-bus checks incoming arguments against these signatures before calling a handler. The
// unprivileged flag lets it skip its check of the caller's privileges.
const sd_bus_vtable NOTIFICATIONS[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", on_notify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetCapabilities", "", "as", on_get_capabilities, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("CloseNotification", "u", "", on_close_notification, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("ActionInvoked", "us", 0),
    SD_BUS_SIGNAL("NotificationClosed", "uu", 0),
    SD_BUS_VTABLE_END};

constexpr const char* NOTIFICATIONS_PATH = "/org/freedesktop/Notifications";
// Used both as the bus name to own and as the interface name of the methods and signals.
constexpr const char* NOTIFICATIONS_NAME = "org.freedesktop.Notifications";

}  // namespace

// The delay stays 0 here, so Answer::late replies from on_turn() in the same turn rather than
// inside the handler.
FakeNotificationService::FakeNotificationService(const std::string& address, Answer answer)
    : FakeNotificationService(address, Options{answer}) {}

FakeNotificationService::FakeNotificationService(const std::string& address, Options options)
    : BusPeer(address), state_(std::make_unique<State>()) {
  state_->options = std::move(options);
  // Registered before start() takes the name: clients may call as soon as the name has an owner,
  // and must find the methods there.
  if (sd_bus_add_object_vtable(bus(), &state_->slot, NOTIFICATIONS_PATH, NOTIFICATIONS_NAME,
                               NOTIFICATIONS, state_.get()) < 0)
    throw std::runtime_error("the fake notification service could not start");
  start(NOTIFICATIONS_NAME);
}

// Once the thread has stopped, nothing else touches the parked messages. Late calls not yet due
// are dropped without a reply. The slot goes before the base class closes the connection.
FakeNotificationService::~FakeNotificationService() {
  stop();
  for (State::Late& late : state_->late) sd_bus_message_unref(late.call);
  for (sd_bus_message* message : state_->unanswered) sd_bus_message_unref(message);
  sd_bus_slot_unref(state_->slot);
}

// Answers the late calls that are due and returns the earliest remaining due time, at most 50 ms
// ahead. With calls due in 20 and 70 ms, it asks for a turn in 20 ms.
std::chrono::steady_clock::time_point FakeNotificationService::on_turn() {
  auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  std::vector<State::Late>& late = state_->late;
  int answered = 0;
  for (auto it = late.begin(); it != late.end();) {
    if (it->due <= std::chrono::steady_clock::now()) {
      sd_bus_reply_method_return(it->call, "u", it->id);
      sd_bus_message_unref(it->call);
      it = late.erase(it);
      ++answered;
    } else {
      next = std::min(next, it->due);
      ++it;
    }
  }
  if (answered > 0) {
    // Counted once on its way to the bus.
    sd_bus_flush(bus());
    std::lock_guard lock(state_->mutex);
    state_->late_answers += answered;
  }
  return next;
}

// Returns a copy made under the lock, so the test can examine it while the thread records further
// calls.
std::vector<FakeNotificationService::Call> FakeNotificationService::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

int FakeNotificationService::capability_questions() const {
  std::lock_guard lock(state_->mutex);
  return state_->capability_questions;
}

int FakeNotificationService::late_answers() const {
  std::lock_guard lock(state_->mutex);
  return state_->late_answers;
}

std::vector<std::uint32_t> FakeNotificationService::closed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

// The references captured by the lambda stay valid because run() waits for it. The flush pushes
// the signal out before this returns.
void FakeNotificationService::invoke_action(std::uint32_t id, const std::string& key) {
  run([&](sd_bus* bus) {
    sd_bus_emit_signal(bus, NOTIFICATIONS_PATH, NOTIFICATIONS_NAME, "ActionInvoked", "us", id,
                       key.c_str());
    sd_bus_flush(bus);
  });
}

// For a count of 600 it flushes after the 256th and 512th signals, and the last flush sends the
// remaining 88. Everything runs as one task, so no method call is handled in between.
void FakeNotificationService::flood_action(std::uint32_t id, const std::string& key, int count) {
  run([&](sd_bus* bus) {
    for (int i = 0; i < count; ++i) {
      sd_bus_emit_signal(bus, NOTIFICATIONS_PATH, NOTIFICATIONS_NAME, "ActionInvoked", "us", id,
                         key.c_str());
      // sd-bus keeps a bounded queue of messages not yet written.
      if (i % 256 == 255) sd_bus_flush(bus);
    }
    sd_bus_flush(bus);
  });
}

// Only emits the signal; the id is not added to closed(), which lists what clients asked for.
void FakeNotificationService::close(std::uint32_t id) {
  run([&](sd_bus* bus) {
    sd_bus_emit_signal(bus, NOTIFICATIONS_PATH, NOTIFICATIONS_NAME, "NotificationClosed", "uu", id,
                       2u);
    sd_bus_flush(bus);
  });
}

struct FakeFileManager::State {
  Options options;
  sd_bus_slot* slot = nullptr;
  mutable std::mutex mutex;
  std::vector<Call> calls;  // guarded by mutex
  int late_answers = 0;     // guarded by mutex
  // Calls still to be answered, with when; only the serving thread touches it.
  std::vector<std::pair<std::chrono::steady_clock::time_point, sd_bus_message*>> late;
};

namespace {

// Serves both methods, told apart by the member name of the message. The arguments "ass" are an
// array of strings followed by a single string.
int on_file_manager_call(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* state = static_cast<FakeFileManager::State*>(data);
  FakeFileManager::Call call;
  call.method = sd_bus_message_get_member(message);
  int r = read_strings(message, call.uris);
  const char* startup_id = nullptr;
  if (r >= 0) r = sd_bus_message_read(message, "s", &startup_id);
  if (r < 0) return r;
  call.startup_id = startup_id;
  {
    std::lock_guard lock(state->mutex);
    state->calls.push_back(std::move(call));
  }
  switch (state->options.answer) {
    case FakeFileManager::Answer::at_once:
      return sd_bus_reply_method_return(message, "");
    case FakeFileManager::Answer::late:
      state->late.emplace_back(std::chrono::steady_clock::now() + state->options.delay,
                               sd_bus_message_ref(message));
      return 1;
    case FakeFileManager::Answer::error:
      return sd_bus_reply_method_errorf(message, "org.freedesktop.DBus.Error.Failed",
                                        "cannot show that");
  }
  return 1;
}

const sd_bus_vtable FILE_MANAGER[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("ShowItems", "ass", "", on_file_manager_call, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ShowFolders", "ass", "", on_file_manager_call, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

}  // namespace

FakeFileManager::FakeFileManager(const std::string& address)
    : FakeFileManager(address, Options{}) {}

FakeFileManager::FakeFileManager(const std::string& address, Options options)
    : BusPeer(address), state_(std::make_unique<State>()) {
  state_->options = options;
  if (sd_bus_add_object_vtable(bus(), &state_->slot, "/org/freedesktop/FileManager1",
                               "org.freedesktop.FileManager1", FILE_MANAGER, state_.get()) < 0)
    throw std::runtime_error("the fake file manager could not start");
  start("org.freedesktop.FileManager1");
}

FakeFileManager::~FakeFileManager() {
  stop();
  for (auto& [due, call] : state_->late) sd_bus_message_unref(call);
  sd_bus_slot_unref(state_->slot);
}

// Compares every entry with one reading of the clock. A call falling due during the loop waits for
// the next turn, which then follows without a pause.
std::chrono::steady_clock::time_point FakeFileManager::on_turn() {
  const auto now = std::chrono::steady_clock::now();
  auto next = now + std::chrono::milliseconds(50);
  int answered = 0;
  for (auto it = state_->late.begin(); it != state_->late.end();) {
    if (it->first <= now) {
      sd_bus_reply_method_return(it->second, "");
      sd_bus_message_unref(it->second);
      it = state_->late.erase(it);
      ++answered;
    } else {
      next = std::min(next, it->first);
      ++it;
    }
  }
  if (answered > 0) {
    // Counted once on its way to the bus.
    sd_bus_flush(bus());
    std::lock_guard lock(state_->mutex);
    state_->late_answers += answered;
  }
  return next;
}

int FakeFileManager::late_answers() const {
  std::lock_guard lock(state_->mutex);
  return state_->late_answers;
}

std::vector<FakeFileManager::Call> FakeFileManager::calls() const {
  std::lock_guard lock(state_->mutex);
  return state_->calls;
}

// Listens before the thread starts, so clients can connect as soon as the constructor returns,
// even if nothing has been accepted yet.
SilentBus::SilentBus(const std::string& socket_path) : address_("unix:path=" + socket_path) {
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  // The path and its terminating null must both fit: with Linux's 108-byte field, 107 characters
  // pass and 108 throw.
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
    // Waits without a timeout; the shutdown in the destructor wakes it with POLLHUP, which ends
    // the loop.
    while (::poll(&waiting, 1, -1) > 0 && !(waiting.revents & (POLLERR | POLLHUP | POLLNVAL))) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) break;
      // Closing the connection would show the client an end of file instead of silence.
      accepted_.push_back(connection);
      ++connections_;
    }
  });
}

SilentBus::~SilentBus() {
  // Ends the thread's poll.
  ::shutdown(listener_, SHUT_RDWR);
  // Joined before the listener is closed, so the thread never polls a closed or reused descriptor,
  // and accepted_ is read only after its last change.
  thread_.join();
  ::close(listener_);
  for (int connection : accepted_) ::close(connection);
}

}  // namespace brelquin
