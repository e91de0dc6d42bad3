// Start-up: everything between process start and the running event loop.
#pragma once

#include "window/app_constants.h"

#include <tcl.h>

#include <optional>
#include <string>
#include <vector>

namespace brelquin {

// The window manager class; Tk derives the instance name "tovaskel" from it.
inline constexpr const char* APP_WMCLASS = "Tovaskel";

// SIGCHLD back at its default for the program itself: ignored (as a
// launcher may leave it, and exec keeps it so), the kernel would reap every
// yt-dlp child itself and waiting for one would fail. Children get the
// default with it.
void restore_default_child_signal();

// Tcl's standard output, then standard error channel, switched to UTF-8; the
// first that cannot be switched (none attached) ends the step, silently.
void switch_std_streams_to_utf8();

// HOME, the two target folders, the yt-dlp executable and the encoding of
// its output, fixed once for the whole run. The yt-dlp is `yt_dlp` when
// given, else the first found in the look-up order (locate_yt_dlp).
AppConstants compute_app_constants(const std::optional<std::string>& yt_dlp = std::nullopt);

// The icon files tried in order; the last one sits beside the program.
std::vector<std::string> icon_candidates();

// Makes the first candidate that loads the icon of "." and the default for
// later top-level windows (a large one as copies of the sizes in
// icon_sizes.h). Missing or broken files are passed over silently.
// Returns the path used, or empty.
std::string set_first_icon(Tcl_Interp* interp, const std::vector<std::string>& candidates);

// The whole program: returns its exit status. `yt_dlp` as in
// compute_app_constants: the program looks its yt-dlp up; the tests start
// this same start-up and event loop with a yt-dlp of their own, whatever
// this system has installed.
int run_app(const char* argv0, const std::optional<std::string>& yt_dlp = std::nullopt);

}  // namespace brelquin
