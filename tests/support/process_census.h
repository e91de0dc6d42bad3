// What this process holds right now: its threads, its open descriptors and
// its children that ended but were never waited for. Read from /proc.
#pragma once

#include <sys/types.h>

#include <vector>

namespace brelquin {

// The "Threads:" figure of /proc/self/status.
int thread_count();

// The memory this process holds now ("VmRSS:") and the most it ever held
// ("VmHWM:"), in KiB, from /proc/self/status.
long resident_kib();
long peak_resident_kib();

// Entries of /proc/self/fd, not counting the one used to list them.
int open_fd_count();

// Process ids in state Z whose parent is this process.
std::vector<pid_t> zombie_children();

}  // namespace brelquin
