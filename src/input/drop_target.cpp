#include "input/drop_target.h"

#include "input/drop_data.h"

#include <vector>

namespace brelquin {

using tk::Interp;
using tk::Obj;

bool load_drag_and_drop(const Interp& interp) {
  if (!interp.try_call({"package", "require", "tkdnd"})) return false;
  read_drops_through_tk_selection(interp);
  return true;
}

void accept_text_drops(const Interp& interp, const std::string& window,
                       const std::string& command) {
  const Obj types = Obj::list({"DND_Text", "DND_Files"});
  // The extension puts %D and %T into the script as list elements, so the
  // dropped text reaches the command as one word whatever it holds.
  const Obj script = Obj::list({Obj::text(command), "%D", "%T"});
  std::vector<Obj> widgets{Obj::text(window)};
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    interp.call({"tkdnd::drop_target", "register", widgets[i], types});
    interp.call({"bind", widgets[i], "<<Drop>>", script});
    for (const Obj& child : interp.call({"winfo", "children", widgets[i]}).elements())
      if (interp.call({"winfo", "class", child}).str() != "Menu") widgets.push_back(child);
  }
}

Obj dropped_text(const Obj& data, const Obj& type) {
  if (!type.str().starts_with("text/uri-list")) return data;
  std::string text;
  for (const Obj& link : data.elements()) {
    if (!text.empty()) text += ' ';
    text += link.str();
  }
  return Obj::text(text);
}

}  // namespace brelquin
