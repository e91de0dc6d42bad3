#pragma once

#include <sys/types.h>

#include <string>

namespace brelquin {

// A fresh folder under $TMPDIR (or /tmp) that is removed with everything in
// it when the object goes away. Tests write fake programs and data here.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

  // The absolute path of `relative` inside the folder (nothing is created).
  std::string file(const std::string& relative) const;

  // Creates the folder `relative` (and any missing parents); returns its path.
  std::string make_dir(const std::string& relative) const;

  // Writes `contents` to `relative` (creating parent folders) and sets
  // exactly `mode` (no umask); returns the absolute path.
  std::string write_file(const std::string& relative, const std::string& contents,
                         mode_t mode = 0644) const;

  // Writes a /bin/sh script: "#!/bin/sh\n" followed by `body`. Mode 0755 by
  // default; pass 0644 for a script that must not be executable (as root,
  // any execute bit makes access(X_OK) succeed).
  std::string write_script(const std::string& relative, const std::string& body,
                           mode_t mode = 0755) const;

 private:
  std::string path_;
};

// The whole text of the file at `path`; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace brelquin
