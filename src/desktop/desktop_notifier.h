// Desktop notices through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications.Notify), sent by a thread of
// their own: a slow or hung service never holds the caller, and a notice
// that cannot be delivered (no session bus, no service, an error reply, no
// reply within a few seconds) is dropped without a word. The program keeps
// at most one notice on screen: each replaces the one before it, one still
// waiting to go out gives way to a newer one, and one whose answer comes
// only after a newer notice went out is closed again.
#pragma once

#include "desktop/desktop_notice.h"
#include "desktop/notification_client.h"

#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace brelquin {

// One thread delivers the notices and listens to the bus between them. At
// most one notice waits: a newer one takes its place, since each notice
// replaces the one before it on screen anyway. The program's own lives as
// long as the process (send_desktop_notice); a test makes one with shorter
// limits.
class DesktopNotifier {
 public:
  explicit DesktopNotifier(NoticeLimits limits = {}) : limits_(limits) {}
  // Ends the thread and waits for it.
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Hands `notice` to the thread (started on first use), in place of any
  // notice still waiting there, and returns at once. Any thread.
  void send(DesktopNotice notice);

 private:
  std::optional<DesktopNotice> take();
  bool ending() const;
  void wake();
  void run();

  const NoticeLimits limits_;
  mutable std::mutex mutex_;
  std::optional<DesktopNotice> pending_;  // guarded by mutex_
  bool started_ = false;                  // guarded by mutex_
  bool ending_ = false;                   // guarded by mutex_
  int wake_ = -1;                         // an eventfd; set before the thread starts
  std::thread thread_;
};

// Hands `notice` to the program's notifier. Any thread.
void send_desktop_notice(DesktopNotice notice);

}  // namespace brelquin
