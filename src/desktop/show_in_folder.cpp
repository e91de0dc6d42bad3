#include "desktop/show_in_folder.h"

#include "desktop/file_in_folder.h"
#include "desktop/folder_opener.h"
#include "desktop/notice_text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace brelquin {
namespace {

constexpr const char* FILE_MANAGER = "org.freedesktop.FileManager1";
constexpr const char* FILE_MANAGER_PATH = "/org/freedesktop/FileManager1";
// What a call gets that was answered by no one in time: from sd-bus itself
// at our time limit, or from the bus at its own. The call was delivered.
constexpr const char* NO_REPLY = "org.freedesktop.DBus.Error.NoReply";
constexpr const char* TIMED_OUT = "org.freedesktop.DBus.Error.Timeout";

// The process's working directory, against which a relative folder is read.
std::string working_directory() {
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return "/";
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd;
}

}  // namespace

// The file is checked again: a link may have come meanwhile.
void ShowInFolder::show(sd_bus* bus, const std::string& notice_folder,
                        const std::string& notice_file) {
  const std::string folder = lexically_normal(notice_folder, working_directory());
  const std::optional<std::string> file =
      notice_file.empty() ? std::nullopt : file_in_folder(notice_file, folder);
  const std::string uri = file_uri(file ? *file : folder);
  Request& request = requests_.emplace_back(Request{this, folder});
  sd_bus_message* call = nullptr;
  // 0 would mean sd-bus's own limit.
  const std::uint64_t usec =
      std::max<std::uint64_t>(1, std::chrono::microseconds(answer_limit_).count());
  const bool sent =
      sd_.new_method_call(bus, &call, FILE_MANAGER, FILE_MANAGER_PATH, FILE_MANAGER,
                          file ? "ShowItems" : "ShowFolders") >= 0 &&
      sd_.append(call, "ass", 1, uri.c_str(), "") >= 0 &&
      sd_.call_async(bus, &request.slot, call, on_reply, &request, usec) >= 0;
  if (call) sd_.message_unref(call);
  if (!sent) {
    open_folder(request.folder);
    requests_.pop_back();
  }
}

void ShowInFolder::forget() {
  for (Request& request : requests_) sd_.slot_unref(request.slot);
  requests_.clear();
}

int ShowInFolder::on_reply(sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* request = static_cast<Request*>(data);
  ShowInFolder* owner = request->owner;
  const SdBus& sd = owner->sd_;
  // A file manager that is slow to answer (or never does) got the call and
  // opens its window when it can: a second one from xdg-open would follow.
  if (sd.is_method_error(reply, nullptr) > 0 && sd.is_method_error(reply, NO_REPLY) <= 0 &&
      sd.is_method_error(reply, TIMED_OUT) <= 0)
    open_folder(request->folder);
  sd.slot_unref(request->slot);
  owner->requests_.remove_if([request](const Request& other) { return &other == request; });
  return 0;
}

}  // namespace brelquin
