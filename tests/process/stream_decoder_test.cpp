/*
 * Checks that StreamDecoder turns bytes of a named encoding into UTF-8 piece by piece, and that
 * locale_output_encoding names the encoding of the environment's locale. Table cases go through
 * decode(), which cuts the input into chunks, feeds them in order and then finishes; they run at
 * several chunk sizes, so a character split between feeds must give the same text and error as one
 * fed whole. Cases about repeated calls and moves drive a decoder directly. The locale cases
 * change environment variables and check that the process's own locale stays.
 */
#include "process/stream_decoder.h"

#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace brelquin {
namespace {

struct Decoded {
  bool ok;
  std::string text;
  std::string error;
};

// Feeds `bytes` in chunks of `chunk` bytes (0: one piece), then finishes.
Decoded decode(const std::string& encoding, std::string_view bytes, std::size_t chunk = 0) {
  StreamDecoder decoder(encoding);
  Decoded result{true, {}, {}};
  const std::size_t step = chunk == 0 ? bytes.size() : chunk;
  // The last piece may be shorter: 5 bytes with chunk 2 go in as 2, 2 and 1. Empty input makes the
  // step 0 but does not enter the loop, so it goes straight to finish.
  for (std::size_t pos = 0; pos < bytes.size() && result.ok; pos += step) {
    result.ok = decoder.feed(bytes.substr(pos, step), result.text);
  }
  // Only finish can tell that a character was left incomplete. After a failed feed it is skipped,
  // so the error read below is the feed's.
  if (result.ok) result.ok = decoder.finish(result.text);
  result.error = decoder.error();
  return result;
}

struct EncodingCase {
  const char* encoding;
  std::string bytes;
  std::string utf8;
};

TEST(StreamDecoder, DecodesLocaleEncodingsInAnyChunking) {
  const EncodingCase cases[] = {
      {"UTF-8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe3\x80\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xe3\x80\x80"},
      {"utf8", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"ISO-8859-1", "caf\xe9 \xff", "caf\xc3\xa9 \xc3\xbf"},
      {"ISO-8859-15", "\xa4 5", "\xe2\x82\xac 5"},
      {"KOI8-R", "\xf0\xd2\xc9\xd7\xc5\xd4", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
      {"EUC-JP", "\xa4\xb3\xa4\xf3 x", "\xe3\x81\x93\xe3\x82\x93 x"},
      {"GB18030", "\xc4\xe3\xba\xc3\x81\x30\x81\x30", "\xe4\xbd\xa0\xe5\xa5\xbd\xc2\x80"},
  };
  for (const EncodingCase& c : cases) {
    // Chunk 1 spreads the four-byte GB18030 character 81 30 81 30 over four feeds; chunk 3 cuts
    // that input into C4 E3 BA, C3 81 30 and 81 30, splitting two characters.
    for (const std::size_t chunk : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::string(c.encoding) + " chunk " + std::to_string(chunk));
      const Decoded result = decode(c.encoding, c.bytes, chunk);
      EXPECT_TRUE(result.ok) << result.error;
      EXPECT_EQ(result.text, c.utf8);
      EXPECT_EQ(result.error, "");
    }
  }
}

TEST(StreamDecoder, AcceptsTheEdgesOfWellFormedUtf8) {
  const std::string edges =
      "\x7f"                  // U+007F
      "\xc2\x80\xdf\xbf"      // U+0080, U+07FF
      "\xe0\xa0\x80"          // U+0800
      "\xed\x9f\xbf"          // U+D7FF, just below the surrogates
      "\xee\x80\x80"          // U+E000, just above them
      "\xef\xbf\xbf"          // U+FFFF
      "\xf0\x90\x80\x80"      // U+10000
      "\xf4\x8f\xbf\xbf";     // U+10FFFF
  for (const std::size_t chunk : {0, 1, 3}) {
    const Decoded result = decode("UTF-8", edges, chunk);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, edges);
  }
}

struct BadUtf8Case {
  const char* what;
  std::string bytes;  // follows "ok " in the stream, so the bad byte is at offset 3
  const char* byte;
};

TEST(StreamDecoder, RefusesIllFormedUtf8AtItsFirstByte) {
  const BadUtf8Case cases[] = {
      {"overlong two bytes", "\xc0\x80", "0xc0"},
      {"overlong C1", "\xc1\xbf", "0xc1"},
      {"overlong three bytes", "\xe0\x80\x80", "0xe0"},
      {"overlong four bytes", "\xf0\x80\x80\x80", "0xf0"},
      {"first surrogate", "\xed\xa0\x80", "0xed"},
      {"last surrogate", "\xed\xbf\xbf", "0xed"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "0xf4"},
      {"lead F5", "\xf5\x80\x80\x80", "0xf5"},
      {"stray continuation", "\x80zz", "0x80"},
      {"FE", "\xfe", "0xfe"},
      {"FF", "\xff", "0xff"},
      {"bad continuation", "\xe2\x82" "A", "0xe2"},
      {"lead then ASCII", "\xc3(", "0xc3"},
  };
  for (const BadUtf8Case& c : cases) {
    for (const std::size_t chunk : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.what) + " chunk " + std::to_string(chunk));
      // The error names the first byte of the bad sequence, not the place where the mismatch
      // shows: for E2 82 A it is 0xe2 at offset 3, although A comes at offset 5. Nothing after the
      // bad byte may reach the text.
      const Decoded result = decode("UTF-8", "ok " + c.bytes + " never", chunk);
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.text, "ok ");
      EXPECT_EQ(result.error,
                std::string("'UTF-8' codec can't decode byte ") + c.byte + " at offset 3");
    }
  }
}

TEST(StreamDecoder, CountsTheOffsetAcrossChunksAndStaysFailed) {
  StreamDecoder decoder("UTF-8");
  std::string out;
  EXPECT_TRUE(decoder.feed("abc", out));
  EXPECT_TRUE(decoder.feed("\xc3", out));  // waits for its second byte
  EXPECT_EQ(out, "abc");
  // Offsets count from the start of the stream: abc takes 0 to 2, C3 is 3, A9 is 4, x is 5 and FF
  // is 6. The x before the bad byte is still delivered, the y after it is not.
  EXPECT_FALSE(decoder.feed("\xa9x\xffy", out));
  EXPECT_EQ(out, "abc\xc3\xa9x");
  EXPECT_EQ(decoder.error(), "'UTF-8' codec can't decode byte 0xff at offset 6");
  EXPECT_FALSE(decoder.feed("more", out));
  EXPECT_FALSE(decoder.finish(out));
  EXPECT_EQ(out, "abc\xc3\xa9x");
}

// Bytes the decoder must refuse: the text before the bad byte, and the error.
struct Refusal {
  const char* encoding;
  std::string bytes;
  std::string text;
  const char* error;
};

// Whether the bytes come in one piece or one at a time, decoding stops at the
// same place with the same error.
void expect_refused_whole_and_bytewise(const Refusal& c) {
  for (const std::size_t chunk : {0, 1}) {
    SCOPED_TRACE(std::string(c.encoding) + " chunk " + std::to_string(chunk));
    const Decoded result = decode(c.encoding, c.bytes, chunk);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.error, c.error);
  }
}

// The bytes are a valid beginning of a character, so the failure comes from finish, whose message
// adds the reason after the lead byte and its offset.
TEST(StreamDecoder, ACharacterCutByTheEndOfOutputIsAnError) {
  const Refusal cases[] = {
      {"UTF-8", "ab\xe2\x82", "ab", "'UTF-8' codec can't decode byte 0xe2 at offset 2: unexpected end of data"},
      {"EUC-JP", "ab\xa4", "ab", "'EUC-JP' codec can't decode byte 0xa4 at offset 2: unexpected end of data"},
  };
  for (const Refusal& c : cases) expect_refused_whole_and_bytewise(c);
}

TEST(StreamDecoder, RefusesBytesInvalidInOtherEncodings) {
  // The offset counts input bytes, not characters: A4 B3 is one character at 0 and 1, a is at 2,
  // so FF is at 3.
  const Refusal cases[] = {
      {"ANSI_X3.4-1968", "ok\x80", "ok", "'ANSI_X3.4-1968' codec can't decode byte 0x80 at offset 2"},
      {"EUC-JP", "\xa4\xb3" "a\xff", "\xe3\x81\x93" "a", "'EUC-JP' codec can't decode byte 0xff at offset 3"},
  };
  for (const Refusal& c : cases) expect_refused_whole_and_bytewise(c);
}

TEST(StreamDecoder, AnUnknownEncodingFailsEveryCall) {
  StreamDecoder decoder("NO-SUCH-ENCODING");
  std::string out;
  EXPECT_FALSE(decoder.feed("abc", out));
  EXPECT_FALSE(decoder.finish(out));
  EXPECT_EQ(out, "");
  EXPECT_NE(decoder.error().find("'NO-SUCH-ENCODING'"), std::string::npos) << decoder.error();
}

TEST(StreamDecoder, MovedDecoderKeepsItsStateAndConverter) {
  StreamDecoder first("EUC-JP");
  std::string out;
  // The decoder now holds half a character. B3 completes it after both moves, and this needs the
  // EUC-JP converter to move too: UTF-8, which third began with, refuses a lone B3.
  ASSERT_TRUE(first.feed("\xa4", out));
  StreamDecoder second(std::move(first));
  StreamDecoder third("UTF-8");
  third = std::move(second);
  EXPECT_TRUE(third.feed("\xb3", out));
  EXPECT_TRUE(third.finish(out));
  EXPECT_EQ(out, "\xe3\x81\x93");
}

TEST(LocaleOutputEncoding, PlainLocalesMeanUtf8AndTheProcessLocaleStays) {
  // Copied into a string because a later setlocale call may overwrite the storage the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ScopedEnvVar lc_ctype("LC_CTYPE", std::nullopt);
  ScopedEnvVar lang("LANG", std::nullopt);
  // LC_ALL outranks LC_CTYPE and LANG. The last name carries a codeset, but for a locale that is
  // not installed the answer is still UTF-8.
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.ISO-8859-1"}) {
    SCOPED_TRACE(locale);
    ScopedEnvVar lc_all("LC_ALL", std::string(locale));
    EXPECT_EQ(locale_output_encoding(), "UTF-8");
  }
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

TEST(LocaleOutputEncoding, NamesTheCodesetOfTheEnvironmentsLocale) {
  // Only C locales are installed here, so build an ISO-8859-1 one privately.
  TempDir dir;
  const std::string compiled = dir.file("en_US.ISO-8859-1");
  const std::string command =
      "localedef -i en_US -f ISO-8859-1 '" + compiled + "' >/dev/null 2>&1";
  struct stat info;
  // Whether the compiled locale exists decides, not localedef's exit status.
  if (std::system(command.c_str()) == -1 || stat(compiled.c_str(), &info) != 0) {
    GTEST_SKIP() << "localedef cannot build an ISO-8859-1 locale here";
  }
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ScopedEnvVar locpath("LOCPATH", dir.path());
  ScopedEnvVar lc_all("LC_ALL", std::string("en_US.ISO-8859-1"));
  EXPECT_EQ(locale_output_encoding(), "ISO-8859-1");
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
}  // namespace brelquin
