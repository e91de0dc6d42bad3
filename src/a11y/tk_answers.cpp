/*
 * Runs a Tcl command and turns its error into an empty string, then reads such strings as whole
 * numbers or as list elements.
 */
#include "a11y/tk_answers.h"

#include <cstdlib>

namespace brelquin::a11y {

std::string ask(const tk::Interp& tk, std::initializer_list<tk::Obj> words) {
  try {
    return tk.call(words).str();
  } catch (const tk::TclError&) {
    return {};
  }
}

long ask_number(const tk::Interp& tk, std::initializer_list<tk::Obj> words, long otherwise) {
  const std::string answer = ask(tk, words);
  if (answer.empty()) return otherwise;
  char* end = nullptr;
  const long value = std::strtol(answer.c_str(), &end, 10);
  // The number must reach the end of the answer: "12" gives 12, while "12.5" stops at the point
  // and gives `otherwise`.
  return end && *end == '\0' ? value : otherwise;
}

std::vector<std::string> words_of(const std::string& list) {
  std::vector<std::string> out;
  const tk::Obj items = tk::Obj::text(list);
  Tcl_Obj** elements = nullptr;
  int count = 0;
  if (Tcl_ListObjGetElements(nullptr, items.get(), &count, &elements) != TCL_OK) return out;
  for (int i = 0; i < count; ++i) out.push_back(tk::Obj(elements[i]).str());
  return out;
}

}  // namespace brelquin::a11y
