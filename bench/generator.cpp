// A stand-in for yt-dlp in the benchmark. It ignores its arguments (the
// window passes it real yt-dlp arguments) and takes its orders from the
// environment, which the window hands on to its children:
//   BRELQUIN_BENCH_MODE       "stream" (default), "paced" or "listing"
//   BRELQUIN_BENCH_LINES      lines (stream, paced) or table rows (listing); 1000
//   BRELQUIN_BENCH_PACE_US    "paced": microseconds between two lines; 1000
//   BRELQUIN_BENCH_ENDING     "n" (default) or "r": the byte ending each line
//   BRELQUIN_BENCH_RATE_FILE  where "stream" writes its lines per second
// "stream" writes progress-like lines of about 70 bytes, one write() each as
// yt-dlp flushes each progress line, as fast as the pipe takes them. Its
// clock runs from the first write to the return of the last, so the figure
// tells how fast the reader at the other end of the pipe let it go.
// "paced" writes the same lines at a steady pace, as a download's progress
// comes, each ending in " @" and the CLOCK_MONOTONIC time of its writing in
// microseconds, so the reader can tell how long a line took to show.
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string env_or(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

long count_from_env() {
  const std::string text = env_or("BRELQUIN_BENCH_LINES", "1000");
  char* end = nullptr;
  const long count = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || count < 0) {
    std::fprintf(stderr, "generator: bad BRELQUIN_BENCH_LINES '%s'\n", text.c_str());
    std::exit(2);
  }
  return count;
}

// Writes all of `text`; a reader that went away ends the program.
void write_all(const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, text, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      std::perror("generator: write");
      std::exit(1);
    }
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

void write_line(const std::string& line) { write_all(line.data(), line.size()); }

// Appends `value` in decimal, at least `width` digits (zero-padded).
char* put_number(char* out, long value, int width) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 || count < width);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* put_text(char* out, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// About 70 bytes, shaped like yt-dlp's download progress. Made without
// printf, so the generator spends its time writing, not formatting.
std::size_t progress_line(char* line, long index, long total, char ending) {
  const long tenths = total ? (index + 1) * 1000 / total : 1000;
  const long speed = 300 + index % 700;  // hundredths of MiB/s
  char* out = put_text(line, "[download] ");
  if (tenths < 1000) *out++ = ' ';
  if (tenths < 100) *out++ = ' ';
  out = put_number(out, tenths / 10, 1);
  *out++ = '.';
  out = put_number(out, tenths % 10, 1);
  out = put_text(out, "% of  812.34MiB at    ");
  out = put_number(out, speed / 100, 1);
  *out++ = '.';
  out = put_number(out, speed % 100, 2);
  out = put_text(out, "MiB/s ETA 00:");
  out = put_number(out, index % 60, 2);
  out = put_text(out, " (frag ");
  out = put_number(out, index, 1);
  *out++ = ')';
  *out++ = ending;
  return static_cast<std::size_t>(out - line);
}

void write_rate(double lines_per_second) {
  const std::string path = env_or("BRELQUIN_BENCH_RATE_FILE", "");
  if (path.empty()) return;
  FILE* file = std::fopen(path.c_str(), "we");
  if (!file) {
    std::perror("generator: rate file");
    std::exit(1);
  }
  std::fprintf(file, "%.1f\n", lines_per_second);
  if (std::fclose(file) != 0) {
    std::perror("generator: rate file");
    std::exit(1);
  }
}

int stream(long count, char ending) {
  char line[160];
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < count; ++i) write_all(line, progress_line(line, i, count, ending));
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  write_rate(took.count() > 0 ? static_cast<double>(count) / took.count() : 0.0);
  return 0;
}

long monotonic_us() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1'000'000L + now.tv_nsec / 1000;
}

int paced(long count, long pace_us) {
  char line[200];
  const long start = monotonic_us();
  for (long i = 0; i < count; ++i) {
    const long due = start + i * pace_us;
    for (long now = monotonic_us(); now < due; now = monotonic_us()) {
      const timespec pause{0, (due - now) * 1000};
      ::nanosleep(&pause, nullptr);
    }
    char* end = line + progress_line(line, i, count, '\n') - 1;
    end = put_text(end, " @");
    end = put_number(end, monotonic_us(), 1);
    *end++ = '\n';
    write_all(line, static_cast<std::size_t>(end - line));
  }
  return 0;
}

// A "-F" listing: a few lines before the table, the table, nothing after.
int listing(long rows) {
  write_line("[generic] Extracting URL: http://127.0.0.1/bench\n");
  write_line("[info] Available formats for bench:\n");
  write_line("ID       EXT RESOLUTION FPS |   FILESIZE   TBR PROTO | VCODEC        VBR ACODEC  MORE INFO\n");
  write_line(std::string(96, '-') + "\n");
  char row[200];
  for (long i = 0; i < rows; ++i) {
    const int length = std::snprintf(
        row, sizeof row,
        "row%05ld  mp4 1280x720    30 | ~ %6.2fMiB %4ldk https | avc1.64001f %4ldk video only\n",
        i, 10.0 + static_cast<double>(i % 900) / 10.0, 500 + i % 4000, 500 + i % 4000);
    write_all(row, static_cast<std::size_t>(length));
  }
  return 0;
}

}  // namespace

int main() {
  const std::string mode = env_or("BRELQUIN_BENCH_MODE", "stream");
  const long count = count_from_env();
  if (mode == "listing") return listing(count);
  if (mode == "paced") {
    const long pace_us = std::strtol(env_or("BRELQUIN_BENCH_PACE_US", "1000").c_str(), nullptr, 10);
    return paced(count, pace_us > 0 ? pace_us : 1000);
  }
  if (mode != "stream") {
    std::fprintf(stderr, "generator: unknown BRELQUIN_BENCH_MODE '%s'\n", mode.c_str());
    return 2;
  }
  return stream(count, env_or("BRELQUIN_BENCH_ENDING", "n") == "r" ? '\r' : '\n');
}
