// A D-Bus session bus of the test's own (dbus-daemon) and stand-ins for the
// desktop's services on it: a notification service that records every
// call, lists the capabilities it is given, answers at once, late or never,
// and emits the signals a click or a close makes; a file manager that
// records ShowItems. And a "bus" that takes connections and never says a
// word.
#pragma once

#include "process/child_process.h"
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct sd_bus sd_bus;

namespace brelquin {

// Starts dbus-daemon with the session configuration less its service
// folders, so that nothing installed on the machine (a file manager, say) is
// started on it; stopped on destruction.
class SessionBus {
 public:
  SessionBus();
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  TempDir config_;
  std::optional<ChildProcess> daemon_;
  std::string address_;
};

// A connection of its own to the bus at `address`, served on a thread of
// its own once start() is called; the base of the stand-in services.
class BusPeer {
 public:
  explicit BusPeer(const std::string& address);
  ~BusPeer();
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  // The connection's unique name (":1.5").
  std::string unique_name() const { return unique_name_; }
  // Runs `work` on the serving thread (where the connection may be used)
  // and waits for it.
  void run(const std::function<void(sd_bus*)>& work);

 protected:
  sd_bus* bus() const { return bus_; }
  // Owns `name`, then serves the connection; throws when it cannot.
  void start(const char* name);
  // Called on the serving thread after each turn; returns when it wants
  // the next turn at the latest.
  virtual std::chrono::steady_clock::time_point on_turn() {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  }
  // Ends the serving thread; every derived class calls it first in its
  // destructor, before its own members go.
  void stop();

 private:
  sd_bus* bus_ = nullptr;
  std::string unique_name_;
  std::atomic<bool> stop_ = false;
  std::mutex mutex_;
  std::vector<std::packaged_task<void()>*> work_;  // guarded by mutex_
  std::thread thread_;
};

class FakeNotificationService : public BusPeer {
 public:
  // How Notify is answered; GetCapabilities is answered at once.
  enum class Answer { at_once, late, never };
  struct Options {
    Answer answer = Answer::at_once;
    std::chrono::milliseconds delay{0};  // before a late answer
    std::vector<std::string> capabilities = {"body"};
  };
  struct Call {
    std::string app_name;
    std::string icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;  // key, label, key, label...
    int urgency = -1;  // the "urgency" hint, -1 without one
    std::uint32_t replaces_id = 0;
    std::uint32_t id = 0;  // what the service answers (or would): 1, 2, 3...
  };

  // Owns org.freedesktop.Notifications on the bus at `address` and serves it
  // on a thread of its own; throws when it cannot. A replacement keeps its
  // id, as real services do; a new notice gets the next one, from 1.
  FakeNotificationService(const std::string& address, Answer answer);
  FakeNotificationService(const std::string& address, Options options);
  ~FakeNotificationService();

  std::vector<Call> calls() const;
  int capability_questions() const;
  int late_answers() const;  // sent to the bus so far
  std::vector<std::uint32_t> closed() const;  // ids given to CloseNotification
  // Emits what a click on action `key` of notice `id` emits, and what the
  // notice's closing emits (reason 2: dismissed by the user).
  void invoke_action(std::uint32_t id, const std::string& key);
  // Emits `count` such signals in a row, all on the bus when it returns,
  // before the service answers anything else.
  void flood_action(std::uint32_t id, const std::string& key, int count);
  void close(std::uint32_t id);

  struct State;  // what the serving thread shares, defined with it

 private:
  std::chrono::steady_clock::time_point on_turn() override;
  std::unique_ptr<State> state_;
};

// Owns org.freedesktop.FileManager1 and records the ShowItems and
// ShowFolders calls.
class FakeFileManager : public BusPeer {
 public:
  // How a call is answered: at once, after `delay`, or with an error reply
  // of its own (org.freedesktop.DBus.Error.Failed) at once.
  enum class Answer { at_once, late, error };
  struct Options {
    Answer answer = Answer::at_once;
    std::chrono::milliseconds delay{0};  // before a late answer
  };
  struct Call {
    std::string method;  // "ShowItems" or "ShowFolders"
    std::vector<std::string> uris;
    std::string startup_id;
  };
  explicit FakeFileManager(const std::string& address);
  FakeFileManager(const std::string& address, Options options);
  ~FakeFileManager();
  std::vector<Call> calls() const;
  int late_answers() const;  // sent to the bus so far

  struct State;

 private:
  std::chrono::steady_clock::time_point on_turn() override;
  std::unique_ptr<State> state_;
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
