// Desktop notices through the freedesktop notification service on the
// session bus (org.freedesktop.Notifications.Notify), sent by a thread of
// their own: a slow or hung service never holds the caller, and a notice
// that cannot be delivered (no session bus, no service, an error reply, no
// reply within a few seconds) is dropped without a word. The program keeps
// at most one notice on screen: each replaces the one before it, one still
// waiting to go out gives way to a newer one, and one whose answer comes
// only after a newer notice went out is closed again.
#pragma once

#include <functional>
#include <string>

namespace brelquin {

struct DesktopNotice {
  std::string summary;
  std::string body;  // plain text; escaped for a service that reads bodies as markup
  std::string icon;  // an icon name of the theme, or a path
  bool critical;     // urgency critical, else normal
  // A file the notice offers to show in its folder ("Show in Folder"),
  // checked to lie inside `folder` (file_in_folder()); empty: the folder
  // itself is shown.
  std::string file = {};
  // Runs on the notifier thread when the notice itself is clicked (its
  // "default" action), where the service lists "actions"; empty: none.
  std::function<void()> on_click = {};
  // The folder "Show in Folder" opens, with `file` selected; empty: no such
  // action. Offered only where the service lists "actions". Each action
  // acts once for a click: a repeat within a second of the last signal for
  // it is ignored.
  std::string folder = {};
};

// Hands `notice` to the notifier thread (started on first use), in place of
// any notice still waiting there, and returns at once. Any thread.
void send_desktop_notice(DesktopNotice notice);

}  // namespace brelquin
