// The notifier thread's side of the session bus: one connection, kept while
// it works, through which notices go to the notification service and its
// answers and signals come back. It asks who owns the service and, once per
// owner, what the service can do (markup, actions); an id the service gave
// is used to replace that notice only while the same owner serves. A
// notice gets a fixed time to be answered; an answer that comes later still
// counts: its id is learnt, or, when a newer notice has gone out meanwhile,
// the late notice is closed. Clicks on our notice on screen come back as
// signals, each action acting once for a click however many signals come:
// a repeat is dropped for the price of reading it. Only the notifier thread
// ever touches it.
#pragma once

#include "desktop/desktop_notice.h"
#include "desktop/sd_bus_library.h"
#include "desktop/show_in_folder.h"

#include <chrono>
#include <cstdint>
#include <list>
#include <optional>
#include <string>

namespace brelquin {

// The client's times; a test gives shorter ones.
struct NoticeLimits {
  // How long one notice may take from asking for the service to its
  // answer; then the next notice may go. Connecting and the bus's handshake
  // count in it: sd-bus would wait for the handshake of a bus that accepts
  // the connection and never answers for 90 s.
  std::chrono::milliseconds notice{std::chrono::seconds(5)};
  // How long the file manager's answer to "Show in Folder" is waited for.
  // Its answer, late or never, is no failure: only an error it (or the bus,
  // for want of a file manager) sends back makes xdg-open open the folder.
  std::chrono::milliseconds file_manager{std::chrono::seconds(25)};
  // A signal for an action of our notice that comes within this time of the
  // last signal for the same action is a repeat, and does nothing.
  std::chrono::milliseconds repeat{std::chrono::seconds(1)};
};

class NotificationClient {
 public:
  using Clock = std::chrono::steady_clock;

  explicit NotificationClient(const SdBus& sd) : NotificationClient(sd, NoticeLimits{}) {}
  NotificationClient(const SdBus& sd, NoticeLimits limits)
      : sd_(sd), limits_(limits), show_in_folder_(sd, limits.file_manager) {}
  ~NotificationClient();
  NotificationClient(const NotificationClient&) = delete;
  NotificationClient& operator=(const NotificationClient&) = delete;

  // Starts delivering `notice` (connecting first when there is no
  // connection); a notice that cannot start is dropped. Only when
  // delivering() is false.
  void deliver(DesktopNotice notice);
  // True while a notice is on its way and within its time limit: the next
  // one waits until then.
  bool delivering() const { return delivery_.has_value(); }

  // Handles what the bus has for us (a few hundred messages at most, so
  // that a flood leaves room for the next notice: wait() then says to come
  // back at once), gives up a delivery past its time limit and drops a
  // connection that failed or never came up. Call it after deliver() and
  // whenever wait()'s descriptor is ready or its time has come.
  void process();

  // What to wait for before the next process(): the connection's
  // descriptor (-1: none) with its poll events, and when to call anyway.
  struct Wait {
    int fd = -1;
    short events = 0;
    std::optional<Clock::time_point> until;
  };
  Wait wait() const;

 private:
  enum class Step { owner, capabilities, notify };
  struct Delivery {
    DesktopNotice notice;
    Clock::time_point deadline;
    Step step = Step::owner;
    sd_bus_slot* owner_call = nullptr;  // GetNameOwner, while Step::owner
    std::uint64_t serial = 0;           // the Notify it waits for, at Step::notify
  };
  struct Capabilities {
    bool body_markup = false;
    bool actions = false;
  };
  // A Notify call not answered yet. Kept past the delivery's time limit, so
  // a late answer is still read.
  struct SentNotice {
    NotificationClient* client;
    std::uint64_t serial;  // the order notices went out in, from 1
    std::uint32_t replaces_id;
    std::string owner;  // the service it was meant for; empty: unknown
    bool with_actions;
    DesktopNotice notice;
    sd_bus_slot* slot = nullptr;
  };
  // Our notice on screen, as far as we know.
  struct Shown {
    std::uint32_t id;
    std::string owner;  // the unique name of the service that gave the id
    bool with_actions;
    DesktopNotice notice;
    // When the last signal for each action came; none yet: empty.
    std::optional<Clock::time_point> last_click = {};
    std::optional<Clock::time_point> last_folder = {};
  };

  bool connect();
  // Drops the connection and all that was learnt through it: another
  // connection may reach another bus.
  void disconnect();
  void ask_owner();
  void ask_capabilities();
  void send_notify();
  void close_notice(const std::string& owner, std::uint32_t id);
  // Whether notice `id` of `owner`, answered to an older Notify, is the
  // one a newer notice replaces or already is.
  bool taken_over(const SentNotice& older, const std::string& owner, std::uint32_t id) const;
  // Listens for the service's signals while our notice on screen (or the
  // newest one on its way) carries actions, and only then.
  void update_listening();

  static int on_owner(sd_bus_message* reply, void* data, sd_bus_error*);
  static int on_capabilities(sd_bus_message* reply, void* data, sd_bus_error*);
  static int on_notify_reply(sd_bus_message* reply, void* data, sd_bus_error*);
  static int on_action(sd_bus_message* signal, void* data, sd_bus_error*);
  static int on_closed(sd_bus_message* signal, void* data, sd_bus_error*);
  static int ignore(sd_bus_message*, void*, sd_bus_error*) { return 0; }

  const SdBus& sd_;
  const NoticeLimits limits_;
  sd_bus* bus_ = nullptr;
  bool broken_ = false;  // a failure met inside a callback; process() disconnects
  std::optional<Delivery> delivery_;
  std::string owner_;  // the service's unique name as last asked; empty: unknown
  std::string capabilities_owner_;              // whose capabilities_ they are
  std::optional<Capabilities> capabilities_;    // known for capabilities_owner_
  sd_bus_slot* capabilities_call_ = nullptr;    // GetCapabilities in flight
  std::list<SentNotice> sent_;                  // in the order they went out
  std::uint64_t newest_serial_ = 0;
  std::optional<Shown> shown_;
  std::string listening_to_;  // the owner whose signals we take; empty: none
  sd_bus_slot* action_match_ = nullptr;
  sd_bus_slot* closed_match_ = nullptr;
  ShowInFolder show_in_folder_;
};

}  // namespace brelquin
