/*
 * Takes its figures from /proc as text. The memory and thread counts scan a status file for one
 * labelled line, while the descriptor count and the zombie search walk a directory through
 * for_each_entry. Nothing is kept between calls, so each result is a snapshot that other threads
 * or processes may already have changed.
 */
#include "support/process_census.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace brelquin {
namespace {

// Calls `visit` with each entry name of `folder` but "." and "..".
template <typename Visit>
void for_each_entry(const char* folder, Visit visit) {
  DIR* dir = ::opendir(folder);
  if (!dir) throw std::system_error(errno, std::generic_category(), folder);
  while (const dirent* entry = ::readdir(dir)) {
    // Copied, because the next readdir may overwrite the entry.
    const std::string name = entry->d_name;
    if (name != "." && name != "..") visit(name);
  }
  ::closedir(dir);
}

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

namespace {

}  // namespace

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The label is 6 characters long; stol skips the blanks after it and stops before the unit, so
    // "VmRSS:   5120 kB" gives 5120.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  throw std::runtime_error("no VmRSS: line in /proc/self/status");
}

int thread_count() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  throw std::runtime_error("no Threads: line in /proc/self/status");
}

long peak_memory_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  // Reached when the status file cannot be opened, and also for a zombie, whose status has no Vm
  // lines.
  return 0;
}

int open_fd_count() {
  int count = 0;
  for_each_entry("/proc/self/fd", [&](const std::string&) { ++count; });
  // With 0, 1 and 2 open, opendir adds a fourth entry: 4 - 1 = 3.
  return count - 1;  // the listing's own descriptor
}

std::vector<pid_t> zombie_children() {
  const pid_t self = ::getpid();
  std::vector<pid_t> zombies;
  for_each_entry("/proc", [&](const std::string& name) {
    if (!all_digits(name)) return;
    std::ifstream stat_file("/proc/" + name + "/stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) return;  // gone meanwhile
    // "pid (comm) state ppid ...": comm may hold spaces and parentheses.
    const std::size_t comm_end = stat.rfind(')');
    if (comm_end == std::string::npos) return;
    std::istringstream rest(stat.substr(comm_end + 1));
    std::string state;
    long ppid = 0;
    if (rest >> state >> ppid && state == "Z" && ppid == self) zombies.push_back(std::stoi(name));
  });
  return zombies;
}

}  // namespace brelquin
