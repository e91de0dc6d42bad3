/*
 * Moves values between C++ and Tcl_Obj handles, converting text only where Tcl's form differs from
 * standard UTF-8. The parsing calls get a null interpreter, so a value of the wrong kind yields an
 * empty answer and leaves the interpreter's result alone.
 */
#include "tk/obj.h"

#include "tk/tcl_text.h"

namespace brelquin::tk {

Obj Obj::text(std::string_view utf8) {
  if (is_tcl_ready(utf8)) return tcl_form(utf8);
  return tcl_form(to_tcl_utf(utf8));
}

Obj Obj::tcl_form(std::string_view tcl) {
  return Obj(Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size())));
}

Obj Obj::list(std::initializer_list<Obj> items) {
  Obj result(Tcl_NewListObj(0, nullptr));
  for (const Obj& item : items) Tcl_ListObjAppendElement(nullptr, result.get(), item.get());
  return result;
}

std::string Obj::str() const {
  if (!obj_) return {};
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj_, &length);
  const std::string_view view(bytes, static_cast<std::size_t>(length));
  // C0 80 (a NUL) and ED (half of a surrogate pair) are Tcl's own forms.
  if (is_tcl_ready(view) && view.find_first_of("\xC0\xED") == std::string_view::npos)
    return std::string(view);
  return from_tcl_utf(view);
}

std::optional<long> Obj::as_long() const {
  long value = 0;
  if (!obj_ || Tcl_GetLongFromObj(nullptr, obj_, &value) != TCL_OK) return std::nullopt;
  return value;
}

std::vector<Obj> Obj::elements() const {
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (!obj_ || Tcl_ListObjGetElements(nullptr, obj_, &count, &items) != TCL_OK) return {};
  // Each handle takes its own reference, so the elements outlive the list.
  return std::vector<Obj>(items, items + count);
}

}  // namespace brelquin::tk
