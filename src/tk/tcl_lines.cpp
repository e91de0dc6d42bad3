#include "tk/tcl_lines.h"

#include "tk/tcl_text.h"

#include <tcl.h>

namespace brelquin::tk {
namespace {

Tcl_Encoding utf8_encoding() {
  static const Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
  return encoding;
}

// `utf8` through Tcl_ExternalToUtf into a buffer of our own, so that a job
// thread allocates nothing through Tcl.
std::string to_tcl_form(std::string_view utf8) {
  // A byte becomes at most two (NUL, a byte read as Latin-1); four become six.
  std::string out(utf8.size() * 2 + 16, '\0');
  Tcl_EncodingState state = nullptr;
  int flags = TCL_ENCODING_START | TCL_ENCODING_END;
  std::size_t read = 0;
  std::size_t written = 0;
  for (;;) {
    int read_now = 0;
    int written_now = 0;
    const int rc = Tcl_ExternalToUtf(nullptr, utf8_encoding(), utf8.data() + read,
                                     static_cast<int>(utf8.size() - read), flags, &state,
                                     out.data() + written, static_cast<int>(out.size() - written),
                                     &read_now, &written_now, nullptr);
    read += static_cast<std::size_t>(read_now);
    written += static_cast<std::size_t>(written_now);
    if (rc != TCL_CONVERT_NOSPACE) break;
    flags &= ~TCL_ENCODING_START;
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

}  // namespace

void load_utf8_encoding() { utf8_encoding(); }

std::string tcl_lines(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const std::string& line : lines) size += line.size() + 1;
  std::string joined;
  joined.reserve(size);
  for (const std::string& line : lines) {
    joined += line;
    joined += '\n';
  }
  if (is_tcl_ready(joined)) return joined;
  return to_tcl_form(joined);
}

}  // namespace brelquin::tk
