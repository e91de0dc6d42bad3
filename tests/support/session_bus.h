// A D-Bus session bus of the test's own (dbus-daemon) and a stand-in for the
// desktop's notification service on it, which records every Notify call;
// and a "bus" that takes connections and never says a word.
#pragma once

#include "process/child_process.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brelquin {

// Starts dbus-daemon with the session configuration; stopped on destruction.
class SessionBus {
 public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  std::optional<ChildProcess> daemon_;
  std::string address_;
};

class FakeNotificationService {
 public:
  enum class Answer { at_once, never };
  struct Call {
    std::string app_name;
    std::string icon;
    std::string summary;
    std::string body;
    int urgency = -1;  // the "urgency" hint, -1 without one
    std::uint32_t replaces_id = 0;
    std::uint32_t id = 0;  // what the service answers (or would): 1, 2, 3...
  };

  // Owns org.freedesktop.Notifications on the bus at `address` and serves it
  // on a thread of its own; throws when it cannot.
  FakeNotificationService(const std::string& address, Answer answer);
  ~FakeNotificationService();
  FakeNotificationService(const FakeNotificationService&) = delete;
  FakeNotificationService& operator=(const FakeNotificationService&) = delete;

  std::vector<Call> calls() const;

  struct State;  // what the serving thread shares, defined with it

 private:
  std::unique_ptr<State> state_;
  std::thread thread_;
};

// A listening socket that accepts every connection and never reads from it
// nor writes to it: a session bus that hangs.
class SilentBus {
 public:
  explicit SilentBus(const std::string& socket_path);
  ~SilentBus();
  SilentBus(const SilentBus&) = delete;
  SilentBus& operator=(const SilentBus&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }
  int connections() const { return connections_; }

 private:
  std::string address_;
  int listener_ = -1;
  std::atomic<int> connections_ = 0;
  std::vector<int> accepted_;  // kept open until the end; only the thread touches it
  std::thread thread_;
};

}  // namespace brelquin
