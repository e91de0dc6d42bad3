/*
 * Runs xprop and xdotool and parses what they print. cardinals_of and utf8_of share property_text,
 * which cuts out the raw value; they differ in the format they ask for and in how they decode the
 * result.
 */
#include "support/x_properties.h"

#include "support/run_program.h"

#include <sstream>

namespace brelquin {
namespace {

// What xprop prints after "=" for `name` read as `format` ("32c", "8u"),
// up to the line end; nothing when the property is missing.
std::optional<std::string> property_text(const std::string& window, const std::string& name,
                                         const std::string& format) {
  // The "$0+" asks xprop for all values, separated by commas. The "=" in the format marks where
  // they start, so "NAME(CARDINAL)=1, 2" yields "1, 2".
  const ProgramResult result =
      run_program("xprop", {"-id", window, "-f", name, format, "=$0+\\n", name});
  const std::size_t equals = result.output.find('=');
  if (result.status != 0 || equals == std::string::npos) return std::nullopt;
  const std::size_t end = result.output.find('\n', equals);
  return result.output.substr(equals + 1, end == std::string::npos ? end : end - equals - 1);
}

}  // namespace

std::string window_of_class(const std::string& class_name) {
  // xdotool takes a regular expression; the anchors stop "app" from also matching "app2".
  const ProgramResult result = run_program("xdotool", {"search", "--class", "^" + class_name + "$"});
  std::istringstream lines(result.output);
  std::string first, second;
  if (!std::getline(lines, first) || std::getline(lines, second)) return "";
  return first;
}

std::optional<std::vector<long>> cardinals_of(const std::string& window, const std::string& name) {
  const std::optional<std::string> text = property_text(window, name, "32c");
  if (!text) return std::nullopt;
  std::vector<long> values;
  // "1, 2" splits into "1" and " 2"; stol skips the leading blank and throws on text that is not a
  // number.
  std::istringstream items(*text);
  std::string item;
  while (std::getline(items, item, ',')) values.push_back(std::stol(item));
  return values;
}

std::optional<std::string> utf8_of(const std::string& window, const std::string& name) {
  std::optional<std::string> text = property_text(window, name, "8u");
  // xprop quotes the string.
  if (text && text->size() >= 2 && text->front() == '"' && text->back() == '"')
    text = text->substr(1, text->size() - 2);
  return text;
}

}  // namespace brelquin
