// Desktop notices through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications.Notify), sent by a thread of
// their own: a slow or hung service never holds the caller, and a notice
// that cannot be delivered (no session bus, no service, an error reply, no
// reply) is dropped without a word.
#pragma once

#include <string>

namespace brelquin {

struct DesktopNotice {
  std::string summary;
  std::string body;
  std::string icon;  // an icon name of the theme, or a path
  bool critical;     // urgency critical, else normal
};

// Queues `notice` for the notifier thread (started on first use) and returns
// at once. Any thread.
void send_desktop_notice(DesktopNotice notice);

}  // namespace brelquin
