#include "address/url_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <utf8proc.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "text/unicode.h"

namespace brelquin {
namespace {

constexpr auto npos = std::string_view::npos;

bool contains(std::string_view text, char c) { return text.find(c) != npos; }

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_http_scheme(std::string_view scheme) {
  std::string lower(scheme);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "http" || lower == "https";
}

// RFC 3986 IPvFuture: "v", hex digits, ".", then anything. Only a lower-case
// "v" counts; we refuse "V" rather than guess at a form nobody writes.
bool is_ip_future(std::string_view host) {
  if (host.size() < 2 || host[0] != 'v') return false;
  std::size_t pos = 1;
  while (pos < host.size() && is_hex_digit(host[pos])) ++pos;
  return pos > 1 && pos < host.size() && host[pos] == '.' && pos + 1 < host.size();
}

// An IPv6 address, optionally followed by "%" and a zone index such as
// "25eth0" (the "%25" of a written address). inet_pton accepts exactly the
// textual IPv6 forms (at most one "::", which stands for at least one group,
// an optional dotted IPv4 tail) and refuses bare IPv4. A second "%" in the
// zone is refused: the zone is taken to run from the first "%" to the end.
bool is_ipv6_with_zone(std::string_view host) {
  const std::size_t percent = host.find('%');
  if (percent != npos) {
    const std::string_view zone = host.substr(percent + 1);
    if (zone.empty() || contains(zone, '%')) return false;
  }
  const std::string address(host.substr(0, percent));
  // inet_pton reads a C string; an embedded NUL would hide what follows it.
  if (contains(address, '\0')) return false;
  in6_addr parsed;
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

bool is_bracketed_host(std::string_view host) {
  return host.starts_with('v') ? is_ip_future(host) : is_ipv6_with_zone(host);
}

// ":" and a port of ASCII digits (possibly none), or nothing.
bool is_port_suffix(std::string_view suffix) {
  if (suffix.empty()) return true;
  if (suffix[0] != ':') return false;
  for (const char c : suffix.substr(1)) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

// A "[" needs a "]" and the other way round, and brackets may only wrap the
// whole host: [user-info "@"] "[" host "]" [":" port]. Anything else around
// them ("a[::1]", "[::1]x") is refused, as is a "]" in the user
// information: they have no single sensible reading, and a guess could
// fetch from the wrong host.
bool has_valid_brackets(std::string_view netloc) {
  const bool has_open = contains(netloc, '[');
  const bool has_close = contains(netloc, ']');
  if (!has_open && !has_close) return true;
  if (has_open != has_close) return false;

  const std::size_t open = netloc.find('[');
  const std::string_view before = netloc.substr(0, open);
  if (!before.empty() && (before.back() != '@' || contains(before, ']'))) return false;

  const std::size_t close = netloc.find(']', open + 1);
  if (close == npos) return false;
  return is_bracketed_host(netloc.substr(open + 1, close - open - 1)) &&
         is_port_suffix(netloc.substr(close + 1));
}

// `text` without "@", ":", "#" and "?", with every NUL and invalid byte
// replaced by U+FFFD. U+FFFD, like those bytes, neither changes under NFKC
// nor combines with its neighbours, and the NUL-terminated NFKC call below
// would stop at a NUL.
std::string prepare_for_nfkc(std::string_view text) {
  std::string prepared;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const Utf8Step step = utf8_step(text, pos);
    if (!step.valid || step.cp == 0) {
      append_utf8(prepared, 0xFFFD);
    } else if (step.cp != '@' && step.cp != ':' && step.cp != '#' && step.cp != '?') {
      prepared.append(text.substr(pos, step.length));
    }
    pos += step.length;
  }
  return prepared;
}

// A host such as "example.com／evil" (full-width solidus) reads as one host
// but normalises to another; whoever follows the address after NFKC would
// land elsewhere. The separators already present are taken out first, so
// only ones that normalisation would create count.
bool survives_nfkc(std::string_view netloc) {
  if (is_ascii(netloc)) return true;
  const std::string prepared = prepare_for_nfkc(netloc);
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> normalised(
      utf8proc_NFKC(reinterpret_cast<const utf8proc_uint8_t*>(prepared.c_str())), &std::free);
  if (!normalised) return false;
  const std::string_view result(reinterpret_cast<const char*>(normalised.get()));
  return result == prepared || result.find_first_of("/?#@:") == npos;
}

}  // namespace

bool is_accepted_url(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == npos || !is_http_scheme(url.substr(0, colon))) return false;
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return false;
  rest.remove_prefix(2);
  const std::string_view netloc = rest.substr(0, rest.find_first_of("/?#"));
  return !netloc.empty() && has_valid_brackets(netloc) && survives_nfkc(netloc);
}

}  // namespace brelquin
