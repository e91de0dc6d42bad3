// Decides whether a candidate address is one the program accepts: an http or
// https address with a host part that parses and cannot be turned into a
// different host by compatibility normalisation.
#pragma once

#include <string_view>

namespace brelquin {

// True when `url` (UTF-8, possibly with invalid bytes) has the scheme
// "http" or "https" (any case), a non-empty network location after "//",
// well-formed brackets around an IPv6 or IPvFuture host if it has any, and
// no non-ASCII character whose NFKC form would smuggle in one of
// "/", "?", "#", "@" or ":".
bool is_accepted_url(std::string_view url);

}  // namespace brelquin
