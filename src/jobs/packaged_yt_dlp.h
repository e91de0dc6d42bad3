// Telling the distribution's yt-dlp package from yt-dlp's own builds: the
// package cannot update itself ("-U" always fails; with no network it only
// says it could not reach the internet, with one, that apt installed it).
#pragma once

#include <string>
#include <string_view>

namespace brelquin {

// Where Debian's and Mint's yt-dlp package installs yt-dlp.
inline constexpr const char* DISTRIBUTION_YT_DLP = "/usr/bin/yt-dlp";

// Whether `path` and `other` name the same existing file, links followed
// (a link to the package's file, or the file found through PATH, is it).
bool same_file(const std::string& path, const std::string& other);

// Whether `line` is the package's own advice to update it through apt, as
// Debian's and Ubuntu's builds print it.
bool says_installed_via_apt(std::string_view line);

}  // namespace brelquin
