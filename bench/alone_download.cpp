/*
 * Times one yt-dlp download with no window around it. A first child, outside the clock, lists the
 * formats; the ID in the first table row becomes the format selector for a second child, which is
 * timed from spawn to exit. Both children are read to the end of their pipe by the same loop and
 * share one environment. The results leave as report lines, and "ok" agrees with the return code.
 */
#include "alone_download.h"

#include "figures.h"
#include "scratch_dir.h"

#include "jobs/format_selector.h"
#include "jobs/format_table_reader.h"
#include "jobs/yt_dlp_jobs.h"
#include "process/child_env.h"
#include "process/child_process.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>

namespace brelquin::bench {
namespace {

struct Output {
  std::string text;
  int rc = -1;
};

// Drains the pipe until read() gives 0 and only then waits: a child blocked on a full pipe would
// never exit if the wait came first.
Output run_to_end(const std::string& program, const std::vector<std::string>& args,
                  const EnvMap& env, std::string* keep = nullptr) {
  ChildProcess child = ChildProcess::spawn(program, args, env);
  std::array<char, 65536> buffer;
  Output output;
  while (const std::size_t count = child.read(buffer.data(), buffer.size()))
    if (keep) keep->append(buffer.data(), count);
  output.rc = child.wait();
  return output;
}

// The first row's format ID in a "-F" listing.
std::optional<std::string> first_format(const std::string& listing) {
  FormatTableReader reader;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes only the '\n', so a "\r\n" line would otherwise reach the reader with a
    // stray '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    FormatTableReader::Result result = reader.read(line);
    if (result.action == FormatTableReader::Action::row) return result.fmt_id;
  }
  return std::nullopt;
}

}  // namespace

int run_alone_download(const std::string& yt_dlp, const std::string& url) {
  const ScratchDir home;
  EnvMap env = clean_subprocess_env();
  // Has to be set before the listing, since both children get this same environment.
  env["HOME"] = home.path();
  std::string listing;
  run_to_end(yt_dlp, {"--no-color", "-F", url}, env, &listing);
  const std::optional<std::string> id = first_format(listing);
  if (!id) {
    std::fprintf(stderr, "bench: no format listed for %s:\n%s\n", url.c_str(), listing.c_str());
    report("ok", "0");
    return 1;
  }
  const std::string fmt = build_format_selector(*id, "other", false, true);
  const std::string out_tpl = output_template(home.path() + "/Desktop");

  std::string output;
  const auto start = std::chrono::steady_clock::now();
  const Output download = run_to_end(yt_dlp, {"-f", fmt, "-o", out_tpl, url}, env, &output);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  long lines = 0;
  // Counted after the clock has stopped. A "\r\n" pair is one line and a lone '\r' is one too:
  // "a\rb\r\nc\n" gives 3.
  for (std::size_t i = 0; i < output.size(); ++i)
    if (output[i] == '\n' || (output[i] == '\r' && (i + 1 == output.size() || output[i + 1] != '\n')))
      ++lines;
  report("download_s", took.count());
  report("output_lines", static_cast<double>(lines));
  report("ok", download.rc == 0 ? "1" : "0");
  if (download.rc != 0) std::fprintf(stderr, "bench: yt-dlp alone failed:\n%s\n", output.c_str());
  return download.rc == 0 ? 0 : 1;
}

}  // namespace brelquin::bench
