// Texts a notice carries to the notification service: a body the service
// may read as markup, and the address of a file for the file manager.
// Pure: no bus.
#pragma once

#include <string>
#include <string_view>

namespace brelquin {

// `text` with "&", "<" and ">" written as entities, for a service that reads
// notice bodies as markup (it lists "body-markup"): an address holding
// "&list=" or "<b>" then shows as itself.
std::string escape_body_markup(std::string_view text);

// The file:// URI of the absolute path `path`: every byte but the
// unreserved characters (letters, digits, "-", ".", "_", "~") and "/" is
// written as "%" and two upper-case hex digits, so spaces, "#", "?", "%"
// and non-ASCII names all survive the trip to the file manager.
std::string file_uri(std::string_view path);

}  // namespace brelquin
