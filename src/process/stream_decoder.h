// Strict incremental decoding of a child's output, in the user's locale
// encoding, into UTF-8. Bytes arrive in arbitrary chunks; a character cut by a
// chunk boundary waits for the rest of its bytes.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace brelquin {

// The encoding the child's output is decoded with: the codeset of the locale
// the environment selects for LC_CTYPE (LC_ALL, LC_CTYPE, LANG), as
// nl_langinfo(CODESET) names it, e.g. "UTF-8", "ISO-8859-1", "EUC-JP".
// The plain C / POSIX locale ("ANSI_X3.4-1968"), and a locale setting glibc
// cannot load, give "UTF-8": the child then runs with LANG=C.UTF-8 and
// yt-dlp writes UTF-8.
// The locale is looked up with newlocale(), so the process's own locale is
// never changed and the call is safe while other threads run.
std::string locale_output_encoding();

class StreamDecoder {
 public:
  // `encoding` is a name iconv knows. Any spelling of UTF-8 ("UTF-8",
  // "utf8") takes our own strict validator instead of iconv, because glibc's
  // iconv lets code points above U+10FFFF through. With an encoding iconv
  // does not know, error() says so at once and every call returns false.
  explicit StreamDecoder(std::string encoding);
  ~StreamDecoder();

  // A moved-from decoder may only be assigned to or destroyed.
  StreamDecoder(StreamDecoder&& other) noexcept;
  StreamDecoder& operator=(StreamDecoder&& other) noexcept;
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // Appends the UTF-8 form of `bytes` to `out`. An incomplete character at the
  // end is held back for the next call. Returns false at the first byte that
  // cannot be decoded, after appending everything before it; from then on
  // every call appends nothing and returns false.
  bool feed(std::string_view bytes, std::string& out);

  // End of output: a character still held back is incomplete, so an error.
  bool finish(std::string& out);

  // One line naming the encoding, the offending byte and its offset in the
  // whole stream; empty while no error happened.
  const std::string& error() const { return error_; }

 private:
  bool feed_utf8(std::string_view bytes, std::string& out);
  bool feed_iconv(std::string_view bytes, std::string& out);
  bool convert(std::string_view bytes, std::string& out);
  bool fail_at(std::uint64_t offset, unsigned char byte, std::string_view why = {});
  void close_converter();

  std::string encoding_;
  bool utf8_;                              // true: own validator, no iconv
  iconv_t converter_;                      // (iconv_t)-1 on the UTF-8 path
  std::string pending_;                    // bytes of a character cut by a chunk end
  std::uint64_t offset_ = 0;               // stream offset of pending_'s first byte
  bool failed_ = false;                    // sticky: nothing is decoded after an error
  std::string error_;
};

}  // namespace brelquin
