// The window with Debian's real yt-dlp (and ffmpeg) in a HOME of its own,
// with no proxy between it and the site a loopback server of the test
// serves. Skipped where yt-dlp or ffmpeg is missing.
#pragma once

#include "support/loopback_http_server.h"
#include "support/scoped_env.h"
#include "support/tk_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace brelquin {

// The folder of the end-to-end tests' scripts (make_hls_site.sh,
// serve_http.py, serve_ranges.py).
std::string e2e_folder();

class RealYtDlpTest : public TkTest {
 protected:
  static constexpr const char* YT_DLP = "/usr/bin/yt-dlp";

  void SetUp() override;
  void TearDown() override;

  // The site's server, started once HOME is set and before the window is
  // made. `home` is there to make the site in.
  virtual std::unique_ptr<LoopbackHttpServer> serve() = 0;

  std::unique_ptr<LoopbackHttpServer> server_;

 private:
  std::vector<std::unique_ptr<ScopedEnvVar>> env_;
};

}  // namespace brelquin
