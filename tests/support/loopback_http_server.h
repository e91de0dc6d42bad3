// A folder served over HTTP on 127.0.0.1 for one test, by
// tests/e2e/serve_http.py under Debian's /usr/bin/python3. The server picks
// a free port and reports it; it is stopped and reaped on destruction.
#pragma once

#include <sys/types.h>

#include <string>

namespace brelquin {

class LoopbackHttpServer {
 public:
  // Starts `script` for `folder` and waits (at most ten seconds) for the
  // port. Throws std::runtime_error when the server does not come up.
  LoopbackHttpServer(const std::string& script, const std::string& folder);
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
