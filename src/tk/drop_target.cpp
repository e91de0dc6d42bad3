#include "tk/drop_target.h"

namespace brelquin::tk {

bool load_drag_and_drop(const Interp& interp) {
  return interp.try_call({"package", "require", "tkdnd"});
}

void accept_text_drops(const Interp& interp, const std::string& widget,
                       const std::string& command) {
  interp.call({"tkdnd::drop_target", "register", Obj::text(widget),
               Obj::list({"DND_Text", "DND_Files"})});
  // The extension puts %D and %T into the script as list elements, so the
  // dropped text reaches the command as one word whatever it holds.
  interp.call({"bind", Obj::text(widget), "<<Drop>>",
               Obj::list({Obj::text(command), "%D", "%T"})});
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

}  // namespace brelquin::tk
