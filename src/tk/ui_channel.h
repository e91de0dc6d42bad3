// Hands work from job threads to the UI thread. A job thread calls
// UiChannel::run, which queues the work, wakes the UI thread's event loop and
// waits until the work has been carried out there, so a job's updates are
// applied in its own order and a fast child is paced by the window. Nothing
// but the work's own code touches Tk, and only on the UI thread.
#pragma once

#include <tcl.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace brelquin::tk {

class UiPump;

// The thread-safe half, shared by the window and every job.
class UiChannel {
 public:
  // Runs `work` on the UI thread and returns once it has run. Returns false
  // without running it when the window is gone. An exception thrown by `work`
  // is rethrown here. Called on the UI thread itself, it runs `work` at once.
  bool run(const std::function<void()>& work);

 private:
  friend class UiPump;
  struct Request {
    const std::function<void()>* work;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;
  };
  explicit UiChannel(Tcl_ThreadId ui_thread) : ui_thread_(ui_thread) {}
  bool has_pending();
  Request* take_next();  // the oldest pending request, or null
  void finish(Request& request, bool ran);
  void close();

  const Tcl_ThreadId ui_thread_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::deque<Request*> pending_;  // guarded by mutex_
  bool open_ = true;              // guarded by mutex_
};

// The UI-thread half: a Tcl event source that turns queued work into one
// event at a time. Created and destroyed on the UI thread; destroying it
// refuses all further work and releases every waiting job with false.
class UiPump {
 public:
  UiPump();
  ~UiPump();
  UiPump(const UiPump&) = delete;
  UiPump& operator=(const UiPump&) = delete;

  const std::shared_ptr<UiChannel>& channel() const { return channel_; }

 private:
  struct Event {
    Tcl_Event header;  // must come first: Tcl frees the event through it
    UiPump* pump;
  };
  static void setup(ClientData data, int flags);
  static void check(ClientData data, int flags);
  static int handle(Tcl_Event* event, int flags);
  static int is_ours(Tcl_Event* event, ClientData data);
  void serve();
  void redraw_if_due();

  std::shared_ptr<UiChannel> channel_;
  bool event_queued_ = false;
  std::chrono::steady_clock::time_point last_redraw_{};
};

}  // namespace brelquin::tk
