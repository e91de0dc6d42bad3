// Window properties read back from the X server with xprop, as a window
// manager or a panel sees them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brelquin {

// The id of the one window whose WM_CLASS class is `class_name`; "" when
// there is none or more than one.
std::string window_of_class(const std::string& class_name);

// The values of the 32-bit property `name` of `window`; nothing when the
// window has no such property.
std::optional<std::vector<long>> cardinals_of(const std::string& window, const std::string& name);

// The UTF8_STRING property `name` of `window`; nothing when it has none.
std::optional<std::string> utf8_of(const std::string& window, const std::string& name);

}  // namespace brelquin
