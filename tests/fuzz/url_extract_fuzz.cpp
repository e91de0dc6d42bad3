// libFuzzer target for extract_first_url: whatever the input, a non-empty
// result must be a piece of the input that starts with "http" (any case)
// and does not end in the punctuation the extractor strips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "address/url_extract.h"

namespace {

bool starts_with_http_ignoring_case(std::string_view text) {
  if (text.size() < 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "http"[i]) return false;
  }
  return true;
}

bool ends_in_stripped_character(std::string_view text) {
  return std::string_view(").,];'\"").find(text.back()) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string url = brelquin::extract_first_url(input);
  if (url.empty()) return 0;
  if (input.find(url) == std::string_view::npos) std::abort();
  if (!starts_with_http_ignoring_case(url)) std::abort();
  if (ends_in_stripped_character(url)) std::abort();
  return 0;
}
