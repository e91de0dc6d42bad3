// Failures the program reports on standard error (a window callback or a
// job that failed unexpectedly). Their messages can carry outside text (a
// title, a line of yt-dlp's output), so they are written as their own UTF-8
// bytes, NUL included.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brelquin {

// An error whose message may hold any UTF-8 text. what() ends at the first
// NUL, as a C string must; message() keeps everything.
class TextError : public std::runtime_error {
 public:
  explicit TextError(std::string message)
      : std::runtime_error(message), message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// The whole message of `error`: message() for a TextError, what() otherwise.
std::string describe(const std::exception& error);

// Writes "brelquin: <message>" and a newline to standard error in one write.
void report_failure(std::string_view message);

}  // namespace brelquin
