// The one UTF-8 reader that the decoder, the address extractor, the table
// reader and the safe-text fallback share: where well-formed sequences end.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace brelquin {
namespace {

TEST(Utf8, SequenceFormsAtTheTableBoundaries) {
  struct Case {
    std::string bytes;
    Utf8Form form;
    char32_t cp;  // for complete sequences
  };
  const Case cases[] = {
      {"A", Utf8Form::complete, U'A'},
      {"\xC2\x80", Utf8Form::complete, 0x80},
      {"\xC1\xBF", Utf8Form::ill_formed, 0},          // overlong
      {"\xE0\x9F\xBF", Utf8Form::ill_formed, 0},      // overlong
      {"\xE0\xA0\x80", Utf8Form::complete, 0x800},
      {"\xED\x9F\xBF", Utf8Form::complete, 0xD7FF},
      {"\xED\xA0\x80", Utf8Form::ill_formed, 0},      // a surrogate
      {"\xEF\xBF\xBF", Utf8Form::complete, 0xFFFF},
      {"\xF0\x8F\xBF\xBF", Utf8Form::ill_formed, 0},  // overlong
      {"\xF0\x9F\x98\x80", Utf8Form::complete, 0x1F600},
      {"\xF4\x8F\xBF\xBF", Utf8Form::complete, 0x10FFFF},
      {"\xF4\x90\x80\x80", Utf8Form::ill_formed, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", Utf8Form::ill_formed, 0},
      {"\x80", Utf8Form::ill_formed, 0},
      {"\xF0\x9F\x98", Utf8Form::cut_short, 0},
      {"\xE2", Utf8Form::cut_short, 0},
      {"\xE2\x28", Utf8Form::ill_formed, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Utf8Sequence sequence = utf8_sequence(c.bytes);
    EXPECT_EQ(sequence.form, c.form);
    if (c.form != Utf8Form::complete) continue;
    EXPECT_EQ(sequence.length, c.bytes.size());
    EXPECT_EQ(sequence.cp, c.cp);
    std::string encoded;
    append_utf8(encoded, c.cp);
    EXPECT_EQ(encoded, c.bytes);
  }
}

TEST(Utf8, WellFormedPrefixStopsAtTheFirstBadOrCutCharacter) {
  const std::string ascii_run(20, 'a');
  EXPECT_EQ(well_formed_prefix(ascii_run + "\xC3\xA9").valid, 22u);
  const Utf8Prefix bad = well_formed_prefix(ascii_run + "\xC3\xA9\xFF" + ascii_run);
  EXPECT_EQ(bad.valid, 22u);
  EXPECT_EQ(bad.end, Utf8Form::ill_formed);
  const Utf8Prefix cut = well_formed_prefix(ascii_run + "\xF0\x9F");
  EXPECT_EQ(cut.valid, 20u);
  EXPECT_EQ(cut.end, Utf8Form::cut_short);
  // Stepping treats a bad byte as one character of its own.
  const Utf8Step step = utf8_step("\xFF" "a", 0);
  EXPECT_FALSE(step.valid);
  EXPECT_EQ(step.length, 1u);
}

}  // namespace
}  // namespace brelquin
