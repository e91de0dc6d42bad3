// This process's standard error sent to a file for as long as the object
// lives, readable at any time: a test can wait for what another thread
// reports there instead of guessing when it will have done so.
#pragma once

#include <string>

namespace brelquin {

class StderrCapture {
 public:
  StderrCapture();
  ~StderrCapture();  // standard error goes back where it went before
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Everything written to standard error so far.
  std::string text() const;

 private:
  int saved_ = -1;  // the descriptor standard error had before
  int file_ = -1;   // the unnamed file it goes to now
};

}  // namespace brelquin
