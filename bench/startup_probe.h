// Start-up of a Tk program as a user sees it: from exec to a mapped main
// window that answers requests. Measured from a second Tk application on the
// same display, which finds the new program and polls it through Tk's send.
#pragma once

#include <string>
#include <vector>

namespace brelquin::bench {

// Starts `command` (program and arguments) with HOME in a fresh folder,
// reports "startup_ms" and, `rss_delay_ms` after the window was mapped,
// "rss_idle_kib"; then ends the program.
int run_startup_probe(const char* argv0, const std::vector<std::string>& command,
                      int rss_delay_ms);

}  // namespace brelquin::bench
