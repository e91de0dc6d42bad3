#include "support/real_yt_dlp_fixture.h"

#include "app/startup.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace brelquin {
namespace {

bool executable(const char* path) { return ::access(path, X_OK) == 0; }

}  // namespace

void RealYtDlpTest::SetUp() {
  if (!executable(YT_DLP) || !executable("/usr/bin/ffmpeg") || !executable("/usr/bin/ffprobe"))
    GTEST_SKIP() << "needs yt-dlp and ffmpeg (scripts/setup.sh installs them)";
  TkTest::SetUp();
  home = std::make_unique<TempDir>();
  // yt-dlp keeps its cache and reads its configuration under HOME; no
  // proxy may stand between it and the loopback server.
  env_.push_back(std::make_unique<ScopedEnvVar>("HOME", home->path()));
  for (const char* name : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "http_proxy", "HTTP_PROXY",
                           "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    env_.push_back(std::make_unique<ScopedEnvVar>(name, std::nullopt));
  server_ = serve();
  AppConstants constants = compute_app_constants();
  constants.YT_DLP = YT_DLP;
  make_window(constants);
}

void RealYtDlpTest::TearDown() {
  TkTest::TearDown();
  server_.reset();
  env_.clear();
}

std::string e2e_folder() {
  // From CTest's environment, else from this file's path.
  if (const char* source = std::getenv("BRELQUIN_SOURCE_DIR"); source && *source)
    return std::string(source) + "/tests/e2e";
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "e2e").string();
}

}  // namespace brelquin
