// The text a drop from another program puts in the address: pure rules
// over the bytes its source handed over (drop_target.h reads them).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brelquin {

// The links of a link list (text/uri-list, RFC 2483): its lines, split at
// CR LF or a lone LF and trimmed of spaces and tabs, less empty lines and
// comment lines (those starting with "#"). A local file (file:///path or
// file://localhost/path) comes as its path, its %XX escapes undone; a file
// on another host stays a link.
std::vector<std::string> links_of_uri_list(std::string_view list);

// The dropped data as UTF-8 text for the address. `target` is the type the
// data was asked for, `type` the one its source gave it: a link list
// (target text/uri-list, or text holding nothing but links, one a line, as
// a file manager offers files dragged from it) becomes its links joined by
// spaces, without line ends; data of type STRING or COMPOUND_TEXT is
// Latin-1, all other text UTF-8 (bytes that are not pass on as they are);
// in other text CR LF becomes LF.
std::string text_of_drop(std::string_view target, std::string_view type, std::string_view bytes);

}  // namespace brelquin
