#include "text/failure_report.h"

#include <cstdio>

namespace brelquin {

std::string describe(const std::exception& error) {
  if (const auto* text_error = dynamic_cast<const TextError*>(&error)) return text_error->message();
  return error.what();
}

void report_failure(std::string_view message) {
  std::string line = "brelquin: ";
  line += message;
  line += '\n';
  // fwrite, not a %s format: the message may hold NUL bytes.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace brelquin
