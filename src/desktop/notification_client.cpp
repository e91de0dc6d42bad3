#include "desktop/notification_client.h"

#include "desktop/notice_text.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace brelquin {
namespace {

// sd-bus's own limit (25 s), for calls whose late answer is still of use.
constexpr std::uint64_t BUS_DEFAULT_TIME_LIMIT = 0;
// Messages handled in one process() at most: a flood of signals must leave
// the notifier thread free to send the next notice between them.
constexpr int MESSAGES_PER_TURN = 256;
// A Notify answer is of use whenever it comes.
constexpr std::uint64_t NO_TIME_LIMIT = std::numeric_limits<std::uint64_t>::max();

// Urgency levels of the notification specification.
constexpr std::uint8_t URGENCY_NORMAL = 1;
constexpr std::uint8_t URGENCY_CRITICAL = 2;

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* SERVICE_PATH = "/org/freedesktop/Notifications";
constexpr const char* BUS_SERVICE = "org.freedesktop.DBus";
constexpr const char* BUS_PATH = "/org/freedesktop/DBus";

// Action keys: "default" is the click on the notice itself.
constexpr const char* CLICK_ACTION = "default";
constexpr const char* CLICK_LABEL = "Show Window";
constexpr const char* FOLDER_ACTION = "show-in-folder";
constexpr const char* FOLDER_LABEL = "Show in Folder";

// A message of ours, released however we leave.
class Message {
 public:
  explicit Message(const SdBus& sd) : sd_(sd) {}
  ~Message() {
    if (message_) sd_.message_unref(message_);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
  sd_bus_message** out() { return &message_; }
  sd_bus_message* get() const { return message_; }

 private:
  const SdBus& sd_;
  sd_bus_message* message_ = nullptr;
};

bool is_error(const SdBus& sd, sd_bus_message* reply) {
  return sd.is_method_error(reply, nullptr) > 0;
}

std::string sender_of(const SdBus& sd, sd_bus_message* message) {
  const char* sender = sd.get_sender(message);
  return sender ? sender : "";
}

// A time limit as sd-bus takes it; 0 would mean sd-bus's own limit.
std::uint64_t microseconds(std::chrono::milliseconds time) {
  return std::max<std::uint64_t>(1, std::chrono::microseconds(time).count());
}

// When the bus wants process() again: sd-bus gives an absolute time of
// CLOCK_MONOTONIC in microseconds.
NotificationClient::Clock::time_point from_monotonic(std::uint64_t usec) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t now_usec =
      static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
  // Far-off times are capped: the loop just looks again.
  const std::uint64_t left = usec > now_usec ? std::min<std::uint64_t>(usec - now_usec, 3'600'000'000)
                                             : 0;
  return NotificationClient::Clock::now() + std::chrono::microseconds(left);
}

}  // namespace

NotificationClient::~NotificationClient() { disconnect(); }

bool NotificationClient::connect() {
  if (bus_) return true;
  if (sd_.open_user(&bus_) < 0) {
    bus_ = nullptr;
    return false;
  }
  broken_ = false;
  return true;
}

void NotificationClient::disconnect() {
  // Every slot of ours holds a reference to the bus: release them first.
  if (delivery_ && delivery_->owner_call) sd_.slot_unref(delivery_->owner_call);
  delivery_.reset();
  for (SentNotice& sent : sent_) sd_.slot_unref(sent.slot);
  sent_.clear();
  show_in_folder_.forget();
  capabilities_call_ = sd_.slot_unref(capabilities_call_);
  action_match_ = sd_.slot_unref(action_match_);
  closed_match_ = sd_.slot_unref(closed_match_);
  listening_to_.clear();
  owner_.clear();
  capabilities_owner_.clear();
  capabilities_.reset();
  shown_.reset();
  // No flush: it would wait for the handshake of a bus that never answers.
  if (bus_) sd_.close_unref(bus_);
  bus_ = nullptr;
  broken_ = false;
}

void NotificationClient::deliver(DesktopNotice notice) {
  // A connection that died meanwhile (its bus went away) is dropped here,
  // rather than losing this notice on it.
  process();
  if (!connect()) return;
  delivery_ = Delivery{std::move(notice), Clock::now() + limits_.notice};
  ask_owner();
}

// The bus itself answers who owns the service, at once: a service that
// restarted has a new unique name, and the ids the old one gave are void.
void NotificationClient::ask_owner() {
  Message call(sd_);
  if (sd_.new_method_call(bus_, call.out(), BUS_SERVICE, BUS_PATH, BUS_SERVICE, "GetNameOwner") < 0 ||
      sd_.append(call.get(), "s", SERVICE) < 0 ||
      sd_.call_async(bus_, &delivery_->owner_call, call.get(), on_owner, this,
                     microseconds(limits_.notice)) < 0) {
    // The connection is no good (closed under us): the next notice starts
    // a new one.
    delivery_.reset();
    broken_ = true;
  }
}

int NotificationClient::on_owner(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* client = static_cast<NotificationClient*>(data);
  const SdBus& sd = client->sd_;
  if (!client->delivery_) return 0;
  client->delivery_->owner_call = sd.slot_unref(client->delivery_->owner_call);
  const char* name = nullptr;
  // No owner: no service runs now (the bus may still start one for us).
  const std::string owner =
      !is_error(sd, reply) && sd.read(reply, "s", &name) > 0 && name ? name : "";
  if (owner != client->owner_) {
    client->owner_ = owner;
    // Whatever the service we knew had on screen went with it.
    if (client->shown_ && client->shown_->owner != owner) client->shown_.reset();
    client->update_listening();
  }
  if (!owner.empty() && client->capabilities_owner_ == owner && client->capabilities_)
    client->send_notify();
  else
    client->ask_capabilities();
  return 0;
}

void NotificationClient::ask_capabilities() {
  delivery_->step = Step::capabilities;
  // One question per owner: one already on its way is waited for.
  if (capabilities_call_) return;
  Message call(sd_);
  if (sd_.new_method_call(bus_, call.out(), SERVICE, SERVICE_PATH, SERVICE, "GetCapabilities") < 0 ||
      sd_.call_async(bus_, &capabilities_call_, call.get(), on_capabilities, this,
                     BUS_DEFAULT_TIME_LIMIT) < 0) {
    capabilities_call_ = nullptr;
    send_notify();
  }
}

int NotificationClient::on_capabilities(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* client = static_cast<NotificationClient*>(data);
  const SdBus& sd = client->sd_;
  client->capabilities_call_ = sd.slot_unref(client->capabilities_call_);
  const std::string sender = sender_of(sd, reply);
  if (!is_error(sd, reply)) {
    Capabilities capabilities;
    if (sd.enter_container(reply, 'a', "s") > 0) {
      const char* name = nullptr;
      while (sd.read(reply, "s", &name) > 0 && name) {
        const std::string_view capability(name);
        if (capability == "body-markup") capabilities.body_markup = true;
        else if (capability == "actions") capabilities.actions = true;
      }
      sd.exit_container(reply);
    }
    // The service may have been started by this very call.
    if (client->owner_.empty()) client->owner_ = sender;
    client->capabilities_owner_ = sender;
    client->capabilities_ = capabilities;
  } else if (!client->owner_.empty() && sender == client->owner_) {
    // The service itself refused the question: it can do nothing beyond
    // plain notices, and is not asked again.
    client->capabilities_owner_ = sender;
    client->capabilities_ = Capabilities{};
  }
  if (client->delivery_ && client->delivery_->step == Step::capabilities) client->send_notify();
  return 0;
}

void NotificationClient::send_notify() {
  const DesktopNotice& notice = delivery_->notice;
  const bool known = !owner_.empty() && capabilities_owner_ == owner_ && capabilities_;
  const Capabilities capabilities = known ? *capabilities_ : Capabilities{};
  const std::uint32_t replaces_id =
      shown_ && !owner_.empty() && shown_->owner == owner_ ? shown_->id : 0;
  const std::string body =
      capabilities.body_markup ? escape_body_markup(notice.body) : notice.body;
  std::vector<const char*> actions;
  if (capabilities.actions) {
    if (notice.on_click) actions.insert(actions.end(), {CLICK_ACTION, CLICK_LABEL});
    if (!notice.folder.empty()) actions.insert(actions.end(), {FOLDER_ACTION, FOLDER_LABEL});
  }

  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints,
  // expire_timeout): the urgency as the one hint, the service's own expiry.
  Message call(sd_);
  int r = sd_.new_method_call(bus_, call.out(), SERVICE, SERVICE_PATH, SERVICE, "Notify");
  if (r >= 0)
    r = sd_.append(call.get(), "susss", notice.summary.c_str(), replaces_id, notice.icon.c_str(),
                   notice.summary.c_str(), body.c_str());
  if (r >= 0) r = sd_.open_container(call.get(), 'a', "s");
  for (const char* word : actions)
    if (r >= 0) r = sd_.append(call.get(), "s", word);
  if (r >= 0) r = sd_.close_container(call.get());
  if (r >= 0)
    r = sd_.append(call.get(), "a{sv}i", 1, "urgency", "y",
                   notice.critical ? URGENCY_CRITICAL : URGENCY_NORMAL, -1);
  if (r < 0) {
    delivery_.reset();
    return;
  }
  SentNotice& sent = sent_.emplace_back(SentNotice{this, ++newest_serial_, replaces_id, owner_,
                                                   !actions.empty(), notice});
  if (sd_.call_async(bus_, &sent.slot, call.get(), on_notify_reply, &sent, NO_TIME_LIMIT) < 0) {
    sent_.pop_back();
    delivery_.reset();
    broken_ = true;
    return;
  }
  delivery_->step = Step::notify;
  delivery_->serial = sent.serial;
  update_listening();
}

int NotificationClient::on_notify_reply(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* sent = static_cast<SentNotice*>(data);
  NotificationClient* client = sent->client;
  const SdBus& sd = client->sd_;
  std::uint32_t id = 0;
  const bool shown = !is_error(sd, reply) && sd.read(reply, "u", &id) > 0;
  const std::string owner = sender_of(sd, reply);
  if (shown) {
    if (sent->serial == client->newest_serial_) {
      client->shown_ = Shown{id, owner, sent->with_actions, std::move(sent->notice)};
    } else if (!client->taken_over(*sent, owner, id)) {
      // Answered only after a newer notice went out without knowing its
      // id: two of ours would stay on screen.
      client->close_notice(owner, id);
    }
  }
  if (client->delivery_ && client->delivery_->step == Step::notify &&
      client->delivery_->serial == sent->serial)
    client->delivery_.reset();
  sd.slot_unref(sent->slot);
  client->sent_.remove_if([sent](const SentNotice& other) { return &other == sent; });
  client->update_listening();
  return 0;
}

bool NotificationClient::taken_over(const SentNotice& older, const std::string& owner,
                                    std::uint32_t id) const {
  if (shown_ && shown_->owner == owner && shown_->id == id) return true;
  return std::any_of(sent_.begin(), sent_.end(), [&](const SentNotice& newer) {
    return newer.serial > older.serial && newer.owner == owner && newer.replaces_id == id;
  });
}

void NotificationClient::close_notice(const std::string& owner, std::uint32_t id) {
  Message call(sd_);
  // Sent to the unique name: never to a service that took over meanwhile.
  if (sd_.new_method_call(bus_, call.out(), owner.c_str(), SERVICE_PATH, SERVICE,
                          "CloseNotification") >= 0 &&
      sd_.append(call.get(), "u", id) >= 0)
    sd_.call_async(bus_, nullptr, call.get(), ignore, nullptr, BUS_DEFAULT_TIME_LIMIT);
}

void NotificationClient::update_listening() {
  std::string wanted;
  if (shown_ && shown_->with_actions) {
    wanted = shown_->owner;
  } else if (!sent_.empty() && sent_.back().serial == newest_serial_ && sent_.back().with_actions) {
    // Listening starts before the answer, so a click right after it is
    // not missed.
    wanted = sent_.back().owner;
  }
  if (wanted == listening_to_) return;
  action_match_ = sd_.slot_unref(action_match_);
  closed_match_ = sd_.slot_unref(closed_match_);
  listening_to_ = wanted;
  if (wanted.empty()) return;
  // The id is a number, which match rules cannot test: on_action and
  // on_closed pick our notice's signals out of the service's.
  if (sd_.match_signal_async(bus_, &action_match_, wanted.c_str(), SERVICE_PATH, SERVICE,
                             "ActionInvoked", on_action, ignore, this) < 0 ||
      sd_.match_signal_async(bus_, &closed_match_, wanted.c_str(), SERVICE_PATH, SERVICE,
                             "NotificationClosed", on_closed, ignore, this) < 0) {
    action_match_ = sd_.slot_unref(action_match_);
    closed_match_ = sd_.slot_unref(closed_match_);
    listening_to_.clear();
  }
}

int NotificationClient::on_action(sd_bus_message* signal, void* data, sd_bus_error*) {
  auto* client = static_cast<NotificationClient*>(data);
  const SdBus& sd = client->sd_;
  std::uint32_t id = 0;
  const char* key = nullptr;
  if (sd.read(signal, "us", &id, &key) <= 0 || !key) return 0;
  if (!client->shown_ || client->shown_->id != id || !client->shown_->with_actions ||
      client->shown_->owner != sender_of(sd, signal))
    return 0;
  Shown& shown = *client->shown_;
  const bool click = std::strcmp(key, CLICK_ACTION) == 0;
  if (!click && std::strcmp(key, FOLDER_ACTION) != 0) return 0;
  // One click may reach us as many signals: whatever comes within the
  // repeat time of the signal before it, acted on or not, is the same click.
  std::optional<Clock::time_point>& last = click ? shown.last_click : shown.last_folder;
  const Clock::time_point now = Clock::now();
  const bool repeat = last && now - *last < client->limits_.repeat;
  last = now;
  if (repeat) return 0;
  const DesktopNotice& notice = shown.notice;
  if (click && notice.on_click) {
    // A copy: the click's work may take a while, and nothing of ours
    // should change under it.
    const std::function<void()> on_click = notice.on_click;
    on_click();
  } else if (!click && !notice.folder.empty()) {
    client->show_in_folder_.show(client->bus_, notice.folder, notice.file);
  }
  return 0;
}

int NotificationClient::on_closed(sd_bus_message* signal, void* data, sd_bus_error*) {
  auto* client = static_cast<NotificationClient*>(data);
  const SdBus& sd = client->sd_;
  std::uint32_t id = 0;
  if (sd.read(signal, "u", &id) <= 0) return 0;
  if (client->shown_ && client->shown_->id == id && client->shown_->owner == sender_of(sd, signal)) {
    client->shown_.reset();
    client->update_listening();
  }
  return 0;
}

void NotificationClient::process() {
  if (!bus_) return;
  for (int turn = 0; turn < MESSAGES_PER_TURN; ++turn) {
    const int r = sd_.process(bus_, nullptr);
    if (r < 0) broken_ = true;
    if (r <= 0 || broken_) break;
  }
  if (broken_ || sd_.is_open(bus_) <= 0) {
    disconnect();
    return;
  }
  if (delivery_ && Clock::now() >= delivery_->deadline) {
    // A bus that took the connection and never finished its handshake is
    // given up with the notice.
    if (sd_.is_ready(bus_) <= 0) {
      disconnect();
      return;
    }
    // A late owner is not waited for; a late GetCapabilities or Notify
    // stays on its way, and its answer still counts when it comes.
    if (delivery_->owner_call) sd_.slot_unref(delivery_->owner_call);
    delivery_.reset();
  }
}

NotificationClient::Wait NotificationClient::wait() const {
  Wait wait;
  if (!bus_) return wait;
  wait.fd = sd_.get_fd(bus_);
  const int events = sd_.get_events(bus_);
  wait.events = static_cast<short>(events > 0 ? events : POLLIN);
  std::uint64_t usec = 0;
  if (sd_.get_timeout(bus_, &usec) > 0 && usec != NO_TIME_LIMIT) wait.until = from_monotonic(usec);
  if (delivery_ && (!wait.until || delivery_->deadline < *wait.until)) wait.until = delivery_->deadline;
  return wait;
}

}  // namespace brelquin
