// "Show in Folder": the file manager on the session bus (FileManager1)
// shows the file selected in its folder, or the folder itself; without one
// on the bus (or when it refuses), xdg-open opens the folder. Only ever the
// folder: a name printed by yt-dlp may point anywhere, and xdg-open would
// open a file it names. Only the notifier thread ever touches it.
#pragma once

#include "desktop/sd_bus_library.h"

#include <chrono>
#include <list>
#include <string>

namespace brelquin {

class ShowInFolder {
 public:
  // The file manager's answer is waited for `answer_limit`. Its answer,
  // late or never, is no failure: only an error it (or the bus, for want of
  // a file manager) sends back makes xdg-open open the folder.
  ShowInFolder(const SdBus& sd, std::chrono::milliseconds answer_limit)
      : sd_(sd), answer_limit_(answer_limit) {}
  ~ShowInFolder() { forget(); }
  ShowInFolder(const ShowInFolder&) = delete;
  ShowInFolder& operator=(const ShowInFolder&) = delete;

  // Asks the file manager on `bus` to show `file` in `folder` (or the
  // folder itself when the file is empty or not known to lie in it).
  void show(sd_bus* bus, const std::string& folder, const std::string& file);
  // The calls still waiting for an answer are given up; before the
  // connection goes, as every slot holds a reference to the bus.
  void forget();

 private:
  // A ShowItems call waiting for its answer, and where to fall back to.
  struct Request {
    ShowInFolder* owner;
    std::string folder;
    sd_bus_slot* slot = nullptr;
  };
  static int on_reply(sd_bus_message* reply, void* data, sd_bus_error*);

  const SdBus& sd_;
  const std::chrono::milliseconds answer_limit_;
  std::list<Request> requests_;
};

}  // namespace brelquin
