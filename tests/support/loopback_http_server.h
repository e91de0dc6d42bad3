// A folder served over HTTP on 127.0.0.1 for one test, by a script of
// tests/e2e/ (serve_http.py, serve_ranges.py) under Debian's
// /usr/bin/python3. The server picks a free port and reports it; it is
// stopped and reaped on destruction.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace brelquin {

class LoopbackHttpServer {
 public:
  // Starts `script` for `folder` (and `more_args` after it) and waits (at
  // most ten seconds) for the port. Throws std::runtime_error when the
  // server does not come up.
  LoopbackHttpServer(const std::string& script, const std::string& folder,
                     const std::vector<std::string>& more_args = {});
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/" followed by `path`.
  std::string url(const std::string& path) const;

 private:
  void stop();

  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace brelquin
