#include "jobs/format_selector.h"

#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace brelquin {
namespace {

struct SelectorCase {
  std::optional<std::string_view> chosen_id;
  std::string_view site_mode;
  bool force_english;
  bool prefer_non_opus;
  std::string_view expected;
};

TEST(BuildFormatSelector, FirstRuleThatAppliesWins) {
  const SelectorCase cases[] = {
      // The audio selector for every combination of the two flags.
      {"137", "youtube", true, true, "137+bestaudio[acodec!=?opus][language=en]"},
      {"137", "youtube", true, false, "137+bestaudio[language=en]"},
      {"137", "youtube", false, true, "137+bestaudio[acodec!=?opus]"},
      {"137", "youtube", false, false, "137+bestaudio"},
      // Audio is added even to a format that carries audio already.
      {"140", "youtube", false, true, "140+bestaudio[acodec!=?opus]"},
      // White space around the ID goes.
      {" 137 ", "youtube", false, true, "137+bestaudio[acodec!=?opus]"},
      {"\t137\xe3\x80\x80", "youtube", false, true, "137+bestaudio[acodec!=?opus]"},
      // Nothing chosen: "best", whatever the mode and flags.
      {std::nullopt, "youtube", true, true, "best"},
      {"", "youtube", false, true, "best"},
      {"   ", "other", true, false, "best"},
      // Mode "other": the ID as it is.
      {"hls-720", "other", true, true, "hls-720"},
      {" hls-720 ", "other", false, true, "hls-720"},
      // yt-dlp's own names stay as they are.
      {"best", "youtube", true, true, "best"},
      {"bestaudio", "youtube", true, true, "bestaudio"},
      {"bestvideo", "youtube", false, true, "bestvideo"},
      {" bestvideo ", "youtube", false, false, "bestvideo"},
      // Only the exact names count.
      {"Best", "youtube", false, false, "Best+bestaudio"},
  };
  for (const SelectorCase& c : cases) {
    SCOPED_TRACE(std::string(c.chosen_id.value_or("<absent>")) + " / " + std::string(c.site_mode));
    EXPECT_EQ(build_format_selector(c.chosen_id, c.site_mode, c.force_english, c.prefer_non_opus),
              c.expected);
  }
}

TEST(BuildFormatSelector, PrefersNonOpusAudioByDefault) {
  EXPECT_EQ(build_format_selector("137", "youtube", false), "137+bestaudio[acodec!=?opus]");
  EXPECT_EQ(build_format_selector("137", "youtube", true),
            "137+bestaudio[acodec!=?opus][language=en]");
}

}  // namespace
}  // namespace brelquin
