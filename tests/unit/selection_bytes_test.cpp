// Tk hands data of types it does not know as a list of byte values; those
// lists, and only those, turn back into their bytes.
#include "input/drop_data.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brelquin {
namespace {

TEST(SelectionBytes, ByteListsAndOnlyThemBecomeBytes) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"0x68 0x69 ", "hi"},
      {"0xc3 0xa9 0x0 0xd ", "\xC3\xA9\0\r"s},
      {" ", ""},  // no bytes at all
      {"", std::nullopt},
      {"hi", std::nullopt},
      {"0x68 0x69", std::nullopt},  // Tk always ends the list with a space
      {"0x68  0x69 ", std::nullopt},
      {"0x100 ", std::nullopt},
      {"0xzz ", std::nullopt},
      {"0x ", std::nullopt},
      {"1x68 ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(bytes_from_selection_list(c.text), c.bytes);
  }
}

}  // namespace
}  // namespace brelquin
