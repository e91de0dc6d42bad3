// A D-Bus session bus of the test's own (dbus-daemon) and a stand-in for the
// desktop's notification service on it, which records every Notify call.
#pragma once

#include "process/child_process.h"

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

}  // namespace brelquin
