// Whether a download fetched anything, told from yt-dlp's output. Its
// output template names a file by title alone, so a second format of a
// video, or another video of the same title, finds the first one's file:
// yt-dlp then says the file "has already been downloaded", fetches nothing
// and ends with status 0. Pure: no thread, no window.
#pragma once

#include <string_view>

namespace brelquin {

class DownloadOutcome {
 public:
  // Takes the next line of the download's output (without its line end).
  void read(std::string_view line);

  // yt-dlp found its file already there and fetched nothing: no
  // "[download] Destination: ..." line came, and at least one
  //   [download] <file> has already been downloaded
  // (or the same without the file's name) did.
  bool nothing_fetched() const { return already_there_ && !fetched_; }

 private:
  bool already_there_ = false;
  bool fetched_ = false;
};

}  // namespace brelquin
