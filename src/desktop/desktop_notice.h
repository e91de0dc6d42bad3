// One desktop notice as the program hands it over: its text, its icon and
// what its actions do.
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

}  // namespace brelquin
