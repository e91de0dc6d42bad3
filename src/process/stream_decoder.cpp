/*
 * Turns a byte stream that arrives in chunks into UTF-8 and stops for good at the first bad byte.
 * The constructor picks one of two routes, a strict UTF-8 check or an iconv converter, and feed
 * and finish follow it. Both routes keep a cut character in pending_ and its place in the stream
 * in offset_, which lets errors name a position that does not depend on how the bytes were cut.
 * Call feed for each chunk in order, then finish once.
 */
#include "process/stream_decoder.h"

#include "text/utf8.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace brelquin {

namespace {

// iconv_open returns this same value on failure, so one comparison covers both a failed open and
// no converter at all.
const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// Drops "-" and "_" and lowers ASCII letters by hand, so "UTF-8" and "utf_8" both become "utf8"
// whatever the process locale.
bool names_utf8(std::string_view encoding) {
  std::string folded;
  for (const char c : encoding) {
    if (c == '-' || c == '_') continue;
    folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return folded == "utf8";
}

}  // namespace

std::string locale_output_encoding() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "UTF-8";
  // This string belongs to the locale object, so it is copied before freelocale.
  const char* codeset = nl_langinfo_l(CODESET, locale);
  std::string encoding = codeset ? codeset : "";
  freelocale(locale);
  if (encoding.empty() || encoding == "ANSI_X3.4-1968") return "UTF-8";
  return encoding;
}

StreamDecoder::StreamDecoder(std::string encoding)
    : encoding_(std::move(encoding)), utf8_(names_utf8(encoding_)), converter_(no_converter) {
  if (utf8_) return;
  converter_ = iconv_open("UTF-8", encoding_.c_str());
  if (converter_ == no_converter) {
    failed_ = true;
    error_ = "cannot decode output: unknown encoding '" + encoding_ + "'";
  }
}

StreamDecoder::~StreamDecoder() { close_converter(); }

// The source gives up its converter, or both destructors would close it.
StreamDecoder::StreamDecoder(StreamDecoder&& other) noexcept
    : encoding_(std::move(other.encoding_)),
      utf8_(other.utf8_),
      converter_(std::exchange(other.converter_, no_converter)),
      pending_(std::move(other.pending_)),
      offset_(other.offset_),
      failed_(other.failed_),
      error_(std::move(other.error_)) {}

StreamDecoder& StreamDecoder::operator=(StreamDecoder&& other) noexcept {
  if (this != &other) {
    close_converter();
    encoding_ = std::move(other.encoding_);
    utf8_ = other.utf8_;
    converter_ = std::exchange(other.converter_, no_converter);
    pending_ = std::move(other.pending_);
    offset_ = other.offset_;
    failed_ = other.failed_;
    error_ = std::move(other.error_);
  }
  return *this;
}

void StreamDecoder::close_converter() {
  if (converter_ != no_converter) iconv_close(converter_);
  converter_ = no_converter;
}

bool StreamDecoder::feed(std::string_view bytes, std::string& out) {
  if (failed_) return false;
  return utf8_ ? feed_utf8(bytes, out) : feed_iconv(bytes, out);
}

bool StreamDecoder::finish(std::string& out) {
  if (failed_) return false;
  if (!pending_.empty()) {
    return fail_at(offset_, static_cast<unsigned char>(pending_[0]), "unexpected end of data");
  }
  if (utf8_) return true;
  // A stateful encoding may owe a final shift sequence.
  char tail[64];
  char* to = tail;
  std::size_t room = sizeof tail;
  if (iconv(converter_, nullptr, nullptr, &to, &room) == static_cast<std::size_t>(-1)) {
    failed_ = true;
    error_ = "'" + encoding_ + "' codec cannot finish decoding: " + std::strerror(errno);
    return false;
  }
  out.append(tail, sizeof tail - room);
  return true;
}

// With C3 ending the stream's first chunk and A9 opening the next, C3 waits in pending_ while
// offset_ marks its place; A9 then completes it, both bytes go out and offset_ grows by 2.
bool StreamDecoder::feed_utf8(std::string_view bytes, std::string& out) {
  // First complete a character cut by the previous chunk's end, one byte at
  // a time (it lacks three bytes at most).
  while (!pending_.empty() && !bytes.empty()) {
    pending_ += bytes.front();
    bytes.remove_prefix(1);
    const Utf8Sequence sequence = utf8_sequence(pending_);
    if (sequence.form == Utf8Form::ill_formed) {
      return fail_at(offset_, static_cast<unsigned char>(pending_[0]));
    }
    if (sequence.form == Utf8Form::complete) {
      out += pending_;
      offset_ += pending_.size();
      pending_.clear();
    }
  }

  const Utf8Prefix prefix = well_formed_prefix(bytes);
  out.append(bytes.data(), prefix.valid);
  offset_ += prefix.valid;
  if (prefix.end == Utf8Form::ill_formed)
    return fail_at(offset_, static_cast<unsigned char>(bytes[prefix.valid]));
  if (prefix.end == Utf8Form::cut_short) pending_.assign(bytes.substr(prefix.valid));
  return true;
}

bool StreamDecoder::feed_iconv(std::string_view bytes, std::string& out) {
  if (pending_.empty()) return convert(bytes, out);
  // Moved out because convert may assign to pending_ while it still reads these bytes. offset_
  // already stands at the first held-back byte, so it fits the joined text.
  std::string joined = std::move(pending_);
  pending_.clear();
  joined.append(bytes);
  return convert(joined, out);
}

// Converts `bytes`, which start at stream offset offset_. An incomplete
// character at the end goes to pending_.
bool StreamDecoder::convert(std::string_view bytes, std::string& out) {
  char* in = const_cast<char*>(bytes.data());  // iconv's signature; never written
  std::size_t in_left = bytes.size();
  while (in_left > 0) {
    const std::size_t old_size = out.size();
    // Only a first guess, 46 bytes for 10 of input; on E2BIG iconv has moved in and in_left
    // forward and the loop goes on with fresh room.
    const std::size_t room = in_left * 3 + 16;
    out.resize(old_size + room);
    char* to = out.data() + old_size;
    std::size_t to_left = room;
    const std::size_t result = iconv(converter_, &in, &in_left, &to, &to_left);
    // Saved at once, since the resize below might change errno.
    const int error = errno;
    out.resize(old_size + room - to_left);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;

    const std::size_t done = bytes.size() - in_left;
    if (error == EINVAL) {  // a character cut by the chunk's end
      pending_.assign(in, in_left);
      offset_ += done;
      return true;
    }
    // in stops at the start of the bad sequence: with offset_ 100 and 7 bytes done, the error
    // names offset 107.
    return fail_at(offset_ + done, static_cast<unsigned char>(*in));
  }
  offset_ += bytes.size();
  return true;
}

// Always returns false, so callers can return its result directly.
bool StreamDecoder::fail_at(std::uint64_t offset, unsigned char byte, std::string_view why) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02x", byte);
  error_ = "'" + encoding_ + "' codec can't decode byte " + hex + " at offset " +
           std::to_string(offset);
  if (!why.empty()) error_ += ": " + std::string(why);
  failed_ = true;
  pending_.clear();
  return false;
}

}  // namespace brelquin
