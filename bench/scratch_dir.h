// A throw-away folder for one run (a HOME for the window, the rate file),
// removed with everything in it when the object goes away.
#pragma once

#include <string>

namespace brelquin::bench {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace brelquin::bench
