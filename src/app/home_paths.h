// The user's home folder and the two folders downloads go to, fixed at
// start-up.
#pragma once

#include <string>

namespace brelquin {

// The user's folders the program starts from, fixed once at start-up.
struct HomePaths {
  std::string HOME;
  std::string DESKTOP_DIR;
  std::string VIDEOS_DIR;
};

// HOME comes from the HOME variable whenever it is set (even empty), else the
// password database entry of the current user, else the text "~". Trailing
// slashes are dropped; an empty result becomes "/".
HomePaths compute_home_paths();

}  // namespace brelquin
