/*
 * Writes a shell script that plays yt-dlp and talks to the test through files in one folder. The
 * test writes output and status, which the script reads at each run, and the script writes args,
 * which last_args reads back. Changing the prepared files therefore affects later runs without
 * rewriting the script.
 */
#include "support/fake_yt_dlp.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace brelquin {
namespace {

// The arguments are written with the shell's own quoting ("$@"), so no
// argument is ever read as code, whatever it holds; the file is renamed
// into place so a reader never sees half of it.
std::string script_for(const std::string& dir) {
  return "dir='" + dir + "'\n"
         "printf '%s\\n' \"$@\" > \"$dir/args.new\" && mv \"$dir/args.new\" \"$dir/args\"\n"
         "cat \"$dir/output\"\n"
         "exit \"$(cat \"$dir/status\")\"\n";
}

void overwrite(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  // The flush brings out write errors while they can still be reported; a failed open shows here
  // as well.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

FakeYtDlp::FakeYtDlp(const TempDir& folder) : dir_(folder.make_dir("fake-yt-dlp")) {
  // The script puts the folder between single quotes, so a quote in the path would end the string
  // early.
  if (dir_.find('\'') != std::string::npos) throw std::runtime_error("quote in " + dir_);
  path_ = folder.write_script("fake-yt-dlp/yt-dlp", script_for(dir_));
  set_output("");
}

void FakeYtDlp::set_output(const std::string& bytes, int exit_status) const {
  overwrite(dir_ + "/output", bytes);
  overwrite(dir_ + "/status", std::to_string(exit_status) + "\n");
}

std::optional<std::vector<std::string>> FakeYtDlp::last_args() const {
  const std::string path = dir_ + "/args";
  if (!std::filesystem::exists(path)) return std::nullopt;
  const std::string text = read_whole_file(path);
  std::vector<std::string> args;
  std::size_t start = 0;
  // Every argument ends with a line feed: "-F\nabc\n" gives "-F" and "abc", and an empty line
  // gives an empty argument.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) throw std::runtime_error("unfinished line in " + path);
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// Removing a file that does not exist is no error, so this may be called before any run.
void FakeYtDlp::forget_runs() const { std::filesystem::remove(dir_ + "/args"); }

}  // namespace brelquin
