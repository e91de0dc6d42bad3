// brelquin_with_yt_dlp YT_DLP
// The program as its main starts it (the same start-up, window and event
// loop), with YT_DLP as the yt-dlp every job runs in place of the one it
// would look up: the tests run the real program with a yt-dlp of their own,
// whatever /usr/local/bin and /usr/bin hold. The look-up order itself is
// tested in tests/unit/tool_location_test.cpp.
#include "app/startup.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: brelquin_with_yt_dlp YT_DLP\n", stderr);
    return 2;
  }
  return brelquin::run_app(argv[0], std::string(argv[1]));
}
