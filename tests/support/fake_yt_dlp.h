// A stand-in for yt-dlp: a /bin/sh script that records the arguments it was
// given, prints output the test prepared and ends with a prepared status.
#pragma once

#include "support/temp_dir.h"

#include <optional>
#include <string>
#include <vector>

namespace brelquin {

class FakeYtDlp {
 public:
  // Writes the script and its files into `folder`/fake-yt-dlp/. The fake
  // prints nothing and exits 0 until set_output says otherwise.
  explicit FakeYtDlp(const TempDir& folder);

  // The script's absolute path, to be used as YT_DLP.
  const std::string& path() const { return path_; }

  // What every later run writes to its standard output, byte for byte, and
  // its exit status.
  void set_output(const std::string& bytes, int exit_status = 0) const;

  // The arguments of the latest run, one element per argument (an argument
  // holding a line feed would be split: the tests use none). Nothing when
  // the fake has not run since it was made or since forget_runs.
  std::optional<std::vector<std::string>> last_args() const;
  void forget_runs() const;

 private:
  std::string dir_;
  std::string path_;
};

}  // namespace brelquin
