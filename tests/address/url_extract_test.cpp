/*
 * Runs extract_first_url() over tables of inputs and compares each result with the address
 * expected, where an empty string means that none is found. One parameterised test body serves
 * four tables: finding and trimming, Unicode and invalid bytes, bracketed hosts, and normalisation
 * of the host. The cases share no state, so one can be added or removed alone. Both strings are
 * escaped before they are compared, which makes a difference in invisible characters show up in
 * the failure message.
 */
#include "address/url_extract.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace brelquin {
namespace {

using namespace std::string_literals;

struct Case {
  std::string input;
  std::string expected;
};

// Keeps non-ASCII and control characters readable in failure messages.
std::string escaped(const std::string& text) {
  std::string out;
  // Unsigned, because a plain char may be negative from 0x80 on: the byte 0xC5 would then be
  // widened to 0xFFFFFFC5 and no longer fit the two-digit form.
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Four characters such as \xC5 and the terminating NUL.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing parameter would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << escaped(c.input) << '"'; }

// Has no members of its own; it gives TEST_P its parameter type and ties the tables below to the
// one test body.
class ExtractFirstUrl : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractFirstUrl, FindsTheExpectedAddress) {
  const Case& c = GetParam();
  EXPECT_EQ(escaped(extract_first_url(c.input)), escaped(c.expected))
      << "input: " << escaped(c.input);
}

INSTANTIATE_TEST_SUITE_P(FindingAndTrimming, ExtractFirstUrl, ::testing::Values(
    Case{"", ""},
    Case{"Watch this: https://example.com/watch?v=abc.", "https://example.com/watch?v=abc"},
    Case{"(HTTPS://Example.com/a)", "HTTPS://Example.com/a"},
    Case{"hTTpS://Example.com/A", "hTTpS://Example.com/A"},
    Case{"https://en.example.org/wiki/A_(b)", "https://en.example.org/wiki/A_(b"},
    Case{"'https://example.com/x'", "https://example.com/x"},
    Case{"He said \"https://example.com/q?x=1\" twice.", "https://example.com/q?x=1"},
    Case{"https://example.com/x'tail", "https://example.com/x"},
    Case{"see https://example.com/x);.", "https://example.com/x"},
    Case{"https://example.com/x.,]);'", "https://example.com/x"},
    Case{"see https:// now", ""},
    Case{"https://", ""},
    Case{"http://).", ""},
    Case{"http://?q=1 https://example.com", ""},
    Case{"http:/x.example https://example.com/ok", "https://example.com/ok"},
    Case{"httpss://example.com", ""},
    Case{"ftp://example.com", ""},
    Case{"example.com/watch", ""},
    Case{"xhttps://example.com/a", "https://example.com/a"},
    Case{"hhttp://example.com/a", "http://example.com/a"},
    Case{"<https://example.com/a>", "https://example.com/a>"},
    Case{"first http://a.example/1 then http://b.example/2", "http://a.example/1"}));

// U+3000, U+2003, U+0085 and the control character 0x1C end an address, while the zero-width
// U+200B and U+FEFF stay part of it. The bytes E3 80 80 are U+3000 in UTF-8 and end it too, but E3
// 80 alone is incomplete and is kept. Literals are split after some \x escapes because such an
// escape takes in every hex digit that follows: "\x1C" "b" written as one piece would be read as
// \x1Cb.
INSTANTIATE_TEST_SUITE_P(UnicodeText, ExtractFirstUrl, ::testing::Values(
    Case{" \t\u3000\u00A0\n", ""},
    Case{"\u3000https://example.com/x\u3000", "https://example.com/x"},
    Case{"https://example.com/a\u2003b", "https://example.com/a"},
    Case{"https://example.com/a\u3000b", "https://example.com/a"},
    Case{"https://example.com/a\u0085b", "https://example.com/a"},
    Case{"https://example.com/a\x1C" "b", "https://example.com/a"},
    Case{"https://example.com/a\u200Bb", "https://example.com/a\u200Bb"},
    Case{"https://example.com/a\uFEFFb", "https://example.com/a\uFEFFb"},
    Case{"https://\u200Bexample.com/", "https://\u200Bexample.com/"},
    // The long s folds to "s", so it starts a candidate, which then fails
    // for its scheme; the valid address after it is not tried.
    Case{"htt\u017F://example.com", ""},
    Case{"http\u017F://a.example https://b.example", ""},
    // Invalid bytes are characters of the address, never spaces.
    Case{"https://ex\xFF" "ample.com/a", "https://ex\xFF" "ample.com/a"},
    Case{"\xE3\x80https://example.com/a", "https://example.com/a"},
    Case{"https://example.com/a\xE3\x80", "https://example.com/a\xE3\x80"},
    Case{"https://example.com/a\xED\xA0\x80", "https://example.com/a\xED\xA0\x80"},
    Case{"https://example.com/a\xE3\x80\x80" "b", "https://example.com/a"},
    Case{"http\xC5://example.com", ""},
    Case{"https://a\0b.example/x"s, "https://a\0b.example/x"s}));

// After the closing bracket only a colon with optional digits may follow before the path: ":8080"
// and a bare ":" pass, "x" and ":80a" do not. Before the opening bracket only user information
// ending in "@" is allowed. An IPv6 address has eight groups at most, and a dotted IPv4 address
// counts only as its tail, without leading zeros. A zone after "%" must not be empty or hold
// another "%". The "v" form needs a small v, hex digits, a dot and at least one more character.
INSTANTIATE_TEST_SUITE_P(Brackets, ExtractFirstUrl, ::testing::Values(
    Case{"http://[::1", ""},
    Case{"http://::1]/", ""},
    Case{"http://[::1]/x", "http://[::1]/x"},
    Case{"http://[::1]", ""},  // its "]" is stripped, leaving "[" unmatched
    Case{"http://[::1]:8080/", "http://[::1]:8080/"},
    Case{"http://[::1]:/", "http://[::1]:/"},
    Case{"http://[::1]:80a/", ""},
    Case{"http://[::1]x/", ""},
    Case{"http://[::1]]/", ""},
    Case{"http://a[::1]/", ""},
    Case{"http://user@[::1]:80/", "http://user@[::1]:80/"},
    Case{"http://u]@[::1]/", ""},
    Case{"http://]x[::1]/", ""},
    Case{"http://[]/", ""},
    Case{"http://[fe80::1%25eth0]:8080/", "http://[fe80::1%25eth0]:8080/"},
    Case{"http://[fe80::1%]/", ""},
    Case{"http://[fe80::1%a%b]/", ""},
    Case{"http://[1:2:3:4:5:6:7:8]/", "http://[1:2:3:4:5:6:7:8]/"},
    Case{"http://[::ffff:127.0.0.1]/", "http://[::ffff:127.0.0.1]/"},
    Case{"http://[1::2:3:4:5:6:7:8]/", ""},  // "::" must stand for a group
    Case{"http://[1:2:3:4:5:6:7:8:9]/", ""},
    Case{"http://[12345::]/", ""},
    Case{"http://[1::2::3]/", ""},
    Case{"http://[:1::]/", ""},
    Case{"http://[::ffff:127.0.0.01]/", ""},
    Case{"http://[::1\0]/"s, ""},
    Case{"http://[127.0.0.1]/", ""},
    Case{"http://[v1.x]/", "http://[v1.x]/"},
    Case{"http://[vAf.x:y]/", "http://[vAf.x:y]/"},
    Case{"http://[V1.x]/", ""},
    Case{"http://[v1.]/", ""},
    Case{"http://[v.x]/", ""},
    Case{"http://[vg.x]/", ""}));

// Only the network location is checked; non-ASCII there is refused only when
// NFKC changes it AND the result holds a separator it did not have before.
INSTANTIATE_TEST_SUITE_P(Normalisation, ExtractFirstUrl, ::testing::Values(
    Case{"https://example.com\uFF0Fpath", ""},        // full-width solidus
    Case{"https://example.com\uFF1A" "8080/", ""},    // full-width colon
    Case{"https://user\uFF20" "example.com/", ""},    // full-width at sign
    Case{"https://example.com\uFF1Fq", ""},           // full-width question mark
    Case{"https://example.com\uFF03" "f", ""},        // full-width number sign
    Case{"https://example.com\uFE55" "80/", ""},      // small colon
    Case{"https://a\u2100" "b.example/", ""},         // account-of, NFKC "a/c"
    Case{"https://b\u00FC" "cher.example/x", "https://b\u00FC" "cher.example/x"},
    Case{"https://bu\u0308" "cher.example/x", "https://bu\u0308" "cher.example/x"},
    // The ASCII ":" and "@" are taken out before normalising, so a
    // full-width letter next to them is harmless.
    Case{"https://\uFF45xample.com:8080/", "https://\uFF45xample.com:8080/"},
    Case{"https://user:pw@\uFF45xample.com/", "https://user:pw@\uFF45xample.com/"},
    Case{"https://\uFF45xample.com\uFF1A" "80/", ""},
    Case{"https://[::1%\uFF45th0]/", "https://[::1%\uFF45th0]/"},
    Case{"https://example.com/\uFF0F\uFF1A", "https://example.com/\uFF0F\uFF1A"},
    Case{"https://ex\xFF\uFF45.com/", "https://ex\xFF\uFF45.com/"},
    Case{"https://ex\xFF\uFF0F.com/", ""}));

}  // namespace
}  // namespace brelquin
