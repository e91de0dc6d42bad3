// Tk's answers as the accessible side reads them: a widget gone or an
// option it lacks answers empty, never an error, since a screen reader may
// ask about a widget at any moment.
#pragma once

#include "tk/interp.h"

#include <string>
#include <vector>

namespace brelquin::a11y {

std::string ask(const tk::Interp& tk, std::initializer_list<tk::Obj> words);
// `otherwise` when the answer is no whole number.
long ask_number(const tk::Interp& tk, std::initializer_list<tk::Obj> words, long otherwise = 0);
// The elements of a Tcl list.
std::vector<std::string> words_of(const std::string& list);

}  // namespace brelquin::a11y
