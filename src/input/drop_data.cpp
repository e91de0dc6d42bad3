#include "input/drop_data.h"

#include "text/failure_report.h"
#include "x11/x_requests.h"

#include <tk.h>

#include <charconv>
#include <vector>

namespace brelquin {
namespace {

using tk::Interp;
using tk::Obj;
using tk::ReturnFromCaller;
using tk::TclError;
using tk::Words;
using x11::XErrorTrap;

// The extension's procedure that fetches a drop's data; it is called with
// the drop's timestamp and returns the data as the extension hands it on.
constexpr const char* FETCH_PROCEDURE = "::tkdnd::xdnd::_GetDroppedData";

// Types Tk itself turns into text; data of any other type comes as bytes.
bool is_tk_text_type(std::string_view type) {
  return type == "STRING" || type == "UTF8_STRING" || type == "TEXT" || type == "COMPOUND_TEXT";
}

// The selection in `type`, read by Tk (INCR included) while the window
// goes on serving its events. Every X request made meanwhile is guarded.
Obj selection_get(const Interp& interp, const Obj& target, const Obj& type) {
  XErrorTrap trap(Tk_Display(Tk_MainWindow(interp.raw())));
  return interp.call({"selection", "get", "-displayof", target, "-selection", "XdndSelection",
                      "-type", type});
}

// The text of data read as `type`: bytes of text types are UTF-8, as the
// extension takes them, with line ends made plain.
std::string text_of(const std::string& type, const Obj& data) {
  const std::string text = data.str();
  if (is_tk_text_type(type)) return text;
  std::string bytes = bytes_from_selection_list(text).value_or(text);
  std::string plain;
  plain.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) plain += bytes[i];
  return plain;
}

// What the extension hands on for `text` of `type`: a list of the links of
// a link list (local files as their paths), any other text as it is.
Obj handed_on(const Interp& interp, const std::string& type, const std::string& text) {
  if (!type.starts_with("text/uri-list")) return Obj::text(text);
  const Obj links = interp.call({"split", Obj::text(text), " \t\n\r"});
  std::vector<Obj> kept;
  for (const Obj& link : links.elements()) {
    const std::string word = link.str();
    if (word.empty() || word.starts_with('#')) continue;
    if (!word.starts_with("file://")) {
      kept.push_back(link);
      continue;
    }
    const Obj path = interp.call({"::tkdnd::urn_unquote", Obj::text(word.substr(7))});
    kept.push_back(path);
  }
  Obj list(Tcl_NewListObj(0, nullptr));
  for (const Obj& item : kept) Tcl_ListObjAppendElement(nullptr, list.get(), item.get());
  return list;
}

// The source refused to convert to the type asked for; another may do.
bool refused_type(const Interp& interp) {
  const std::vector<Obj> code = interp.get_var("::errorCode").elements();
  return code.size() >= 3 && code[0].str() == "TK" && code[1].str() == "SELECTION" &&
         code[2].str() == "NONE";
}

// Reads the drop the extension is handling, in the first of the types both
// sides know that the source converts to.
Obj fetch_dropped_data(const Interp& interp) {
  const Obj target = interp.get_var("::tkdnd::xdnd::_drop_target");
  const Obj types = interp.get_var("::tkdnd::xdnd::_common_drag_source_types");
  std::string failure = "no common type";
  for (const Obj& type : types.elements()) {
    try {
      const Obj data = selection_get(interp, target, type);
      return handed_on(interp, type.str(), text_of(type.str(), data));
    } catch (const TclError& error) {
      failure = describe(error);
      if (!refused_type(interp)) break;
    }
  }
  report_failure("a drop could not be read: " + failure);
  // The extension's drop handler then ends at once and refuses the drop.
  throw ReturnFromCaller(Obj("refuse_drop"));
}

}  // namespace

void read_drops_through_tk_selection(const Interp& interp) {
  // Another version of the extension may fetch otherwise: it keeps its own.
  if (interp.call({"info", "procs", FETCH_PROCEDURE}).str().empty()) return;
  const std::string fetch = interp.create_command(
      [interp](const Words&) { interp.set_result(fetch_dropped_data(interp)); });
  interp.call({"rename", FETCH_PROCEDURE, ""});
  interp.call({"rename", Obj::text(fetch), FETCH_PROCEDURE});
}

std::optional<std::string> bytes_from_selection_list(std::string_view text) {
  if (text == " ") return std::string();  // no bytes at all
  std::string bytes;
  bytes.reserve(text.size() / 5);
  std::size_t at = 0;
  while (at < text.size()) {
    // "0x" and one or two hexadecimal digits, then one space.
    const std::size_t space = text.find(' ', at);
    if (space == std::string_view::npos || space - at < 3 || space - at > 4) return std::nullopt;
    if (text[at] != '0' || text[at + 1] != 'x') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data() + at + 2, text.data() + space, value, 16);
    if (error != std::errc() || end != text.data() + space) return std::nullopt;
    bytes += static_cast<char>(value);
    at = space + 1;
  }
  if (text.empty()) return std::nullopt;
  return bytes;
}

}  // namespace brelquin
