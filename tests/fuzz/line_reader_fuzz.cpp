// Fuzzes LineReader: however the output is cut into reads, the lines and the
// error must be those of the output read in one piece. Read again with a
// bound of a few bytes per line, the same holds, every line keeps within
// the bound, and the pieces put together give the unbounded lines.
// The first input byte picks the encoding (low two bits) and seeds the
// chunk sizes and the bound (the rest); the remaining bytes are the child's
// output.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "process/line_reader.h"
#include "text/unicode.h"

namespace {

struct Outcome {
  std::vector<std::string> lines;
  bool ok = true;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

const char* const encodings[] = {"UTF-8", "UTF-8", "ISO-8859-1", "EUC-JP"};

constexpr std::size_t UNBOUNDED = brelquin::LineSplitter::MAX_LINE_BYTES;

Outcome read_chunked(const char* encoding, std::string_view bytes, std::uint32_t seed,
                     std::size_t bound) {
  brelquin::LineReader reader(encoding, bound);
  Outcome outcome;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // A small linear congruential generator: sizes 1..16, reproducible.
    seed = seed * 1103515245u + 12345u;
    const std::size_t size = 1 + (seed >> 16) % 16;
    outcome.ok = reader.feed(bytes.substr(pos, size), outcome.lines) && outcome.ok;
    pos += size;
  }
  outcome.ok = reader.finish(outcome.lines) && outcome.ok;
  outcome.error = reader.error();
  return outcome;
}

Outcome read_whole(const char* encoding, std::string_view bytes, std::size_t bound) {
  brelquin::LineReader reader(encoding, bound);
  Outcome outcome;
  outcome.ok = reader.feed(bytes, outcome.lines);
  outcome.ok = reader.finish(outcome.lines) && outcome.ok;
  outcome.error = reader.error();
  return outcome;
}

bool holds_line_end(const std::string& line) {
  return line.find_first_of("\r\n") != std::string::npos;
}

// Each line of `whole` is a run of consecutive lines of `pieces` put
// together (an empty line, one empty piece), and nothing is left over.
bool pieces_make_up(const std::vector<std::string>& pieces, const std::vector<std::string>& whole) {
  std::size_t next = 0;
  for (const std::string& line : whole) {
    std::string joined;
    do {
      if (next == pieces.size()) return false;
      joined += pieces[next++];
    } while (joined.size() < line.size());
    if (joined != line) return false;
  }
  return next == pieces.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* encoding = encodings[data[0] & 3];
  const std::uint32_t seed = data[0] >> 2;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const Outcome whole = read_whole(encoding, bytes, UNBOUNDED);
  if (!(read_chunked(encoding, bytes, seed, UNBOUNDED) == whole)) std::abort();
  if (whole.ok != whole.error.empty()) std::abort();
  for (const std::string& line : whole.lines) {
    // Lines are well-formed UTF-8 (whatever the encoding) without line ends.
    if (holds_line_end(line) || brelquin::safe_text(line) != line) std::abort();
  }

  const std::size_t bound = 4 + seed % 13;
  const Outcome pieces = read_whole(encoding, bytes, bound);
  if (!(read_chunked(encoding, bytes, seed, bound) == pieces)) std::abort();
  if (pieces.ok != whole.ok || pieces.error != whole.error) std::abort();
  for (const std::string& line : pieces.lines) {
    if (line.size() > bound || holds_line_end(line) || brelquin::safe_text(line) != line)
      std::abort();
  }
  // After an error the unfinished line is dropped, but pieces of it may
  // have gone before: only a clean read adds up exactly.
  if (whole.ok && !pieces_make_up(pieces.lines, whole.lines)) std::abort();
  return 0;
}
