// What this process holds right now: its threads, its open descriptors and
// its children that ended but were never waited for. Read from /proc.
#pragma once

#include <sys/types.h>

#include <vector>

namespace brelquin {

// The "Threads:" figure of /proc/self/status.
int thread_count();

// The peak resident memory of process `pid` so far (the "VmHWM:" figure of
// its /proc status, in KiB); 0 once it has ended.
long peak_memory_kib(pid_t pid);

// The memory this process holds now (the "VmRSS:" figure of
// /proc/self/status, in KiB).
long resident_kib();

// Entries of /proc/self/fd, not counting the one used to list them.
int open_fd_count();

// Process ids in state Z whose parent is this process.
std::vector<pid_t> zombie_children();

}  // namespace brelquin
