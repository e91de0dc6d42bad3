/*
 * Joins the trimmed ID and an audio part with "+", which yt-dlp takes as a request to merge the
 * two.
 */
#include "jobs/format_selector.h"

#include "text/unicode.h"

namespace brelquin {

namespace {

// In "!=?" the question mark also lets formats through whose codec yt-dlp does not know.
std::string_view audio_selector(bool force_english, bool prefer_non_opus) {
  if (force_english) {
    return prefer_non_opus ? "bestaudio[acodec!=?opus][language=en]" : "bestaudio[language=en]";
  }
  return prefer_non_opus ? "bestaudio[acodec!=?opus]" : "bestaudio";
}

}  // namespace

std::string build_format_selector(std::optional<std::string_view> chosen_id,
                                  std::string_view site_mode, bool force_english,
                                  bool prefer_non_opus) {
  const std::string_view id = trim_white_space(chosen_id.value_or(std::string_view{}));
  // Tested before the mode, so an ID of mere white space gives "best" in "other" mode as well.
  if (id.empty()) return "best";
  if (site_mode == "other") return std::string(id);
  // yt-dlp's own names choose their audio themselves.
  if (id == "best" || id == "bestaudio" || id == "bestvideo") return std::string(id);
  std::string selector(id);
  selector += '+';
  selector += audio_selector(force_english, prefer_non_opus);
  return selector;
}

}  // namespace brelquin
