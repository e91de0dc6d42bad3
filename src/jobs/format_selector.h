// Turns the format the user chose into a yt-dlp format selector ("-f").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brelquin {

// `chosen_id` is the chosen row's format ID (absent or empty: nothing chosen;
// white space around it is ignored). With `site_mode` "other" the ID is used
// as it is; otherwise the best audio is merged in, preferring English audio
// when `force_english` and avoiding Opus when `prefer_non_opus`. Examples:
// nothing chosen -> "best"; "137" in "youtube" mode ->
// "137+bestaudio[acodec!=?opus]".
std::string build_format_selector(std::optional<std::string_view> chosen_id,
                                  std::string_view site_mode, bool force_english,
                                  bool prefer_non_opus = true);

}  // namespace brelquin
