/*
 * Takes the program from process start to the Tk event loop and ends the process when the loop
 * does. run_app() holds the order: the panic handler comes before other Tcl calls, the font guard
 * before Tk opens the display, and the atoms and the icon once there is a main window. The
 * folders, the yt-dlp path and its output encoding are settled before that window exists and
 * handed to the program's window as one value. A missing icon is passed over, while a failure to
 * create the interpreter ends the run with status 1.
 */
#include "app/startup.h"

#include "a11y/screen_reader.h"
#include "app/color_font_guard.h"
#include "app/home_paths.h"
#include "app/icon_sizes.h"
#include "app/tcl_panic.h"
#include "app/tool_location.h"
#include "process/stream_decoder.h"
#include "text/failure_report.h"
#include "tk/interp.h"
#include "tk/tk_app.h"
#include "window/ririv_ido.h"
#include "x11/program_atoms.h"

#include <signal.h>
#include <tk.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace brelquin {

void switch_std_streams_to_utf8() {
  for (const int which : {TCL_STDOUT, TCL_STDERR}) {
    Tcl_Channel channel = Tcl_GetStdChannel(which);
    if (!channel || Tcl_SetChannelOption(nullptr, channel, "-encoding", "utf-8") != TCL_OK) return;
  }
}

AppConstants compute_app_constants(const std::optional<std::string>& yt_dlp) {
  const HomePaths home = compute_home_paths();
  return AppConstants{home.HOME, home.DESKTOP_DIR, home.VIDEOS_DIR,
                      yt_dlp ? *yt_dlp : locate_yt_dlp(), locale_output_encoding()};
}

std::vector<std::string> icon_candidates() {
  std::error_code error;
  // The link names the running executable whatever the working directory or argv[0] is. If it
  // cannot be read, the bare file name is looked for in the working directory.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string beside = error ? "ytdlp.png" : (self.parent_path() / "ytdlp.png").string();
  return {"/usr/share/icons/hicolor/256x256/apps/ytdlp.png", "/usr/share/pixmaps/ytdlp.png",
          beside};
}

// The icon of `path` from its files of the smaller sizes, when it has them
// all and they load; false leaves no image behind.
bool set_icon_from_size_files(const tk::Interp& tk, const std::string& path) {
  const std::vector<std::string> files = icon_size_files(path);
  if (files.empty()) return false;
  std::vector<tk::Obj> icons;
  bool loaded = true;
  for (const std::string& file : files) {
    try {
      icons.push_back(tk.call({"image", "create", "photo", "-file", tk::Obj::text(file)}));
    } catch (const tk::TclError&) {
      loaded = false;
      break;
    }
  }
  if (loaded) {
    tk::Words iconphoto{"wm", "iconphoto", ".", "-default"};
    iconphoto.insert(iconphoto.end(), icons.begin(), icons.end());
    if (tk.try_call(iconphoto)) return true;
  }
  // Reached when a file did not load and also when Tk refused the icons; `icons` holds just the
  // images that were created, so none of them is left behind.
  for (const tk::Obj& icon : icons) tk.try_call({"image", "delete", icon});
  return false;
}

std::string set_first_icon(Tcl_Interp* interp, const std::vector<std::string>& candidates) {
  const tk::Interp tk(interp);
  for (const std::string& path : candidates) {
    std::error_code error;
    // With an error code the check does not throw: a path that cannot be looked at counts as
    // missing and the next one is tried.
    if (!std::filesystem::exists(path, error)) continue;
    if (set_icon_from_size_files(tk, path)) return path;
    try {
      const tk::Obj image = tk.call({"image", "create", "photo", "-file", tk::Obj::text(path)});
      // A large image goes to the window manager as smaller copies; those
      // are then the icon images, and the loaded one is not kept.
      const std::vector<tk::Obj> icons = icon_images(tk, image);
      tk::Words iconphoto{"wm", "iconphoto", ".", "-default"};
      iconphoto.insert(iconphoto.end(), icons.begin(), icons.end());
      // icon_images() returns `image` itself when it made no copies. Deleting it after success
      // would then delete the icon image in use.
      const bool copies = icons.front().get() != image.get();
      if (tk.try_call(iconphoto)) {
        if (copies) tk.try_call({"image", "delete", image});
        return path;
      }
      // Without copies this loop already deletes `image`, which is why the next line is for copies
      // alone.
      for (const tk::Obj& icon : icons) tk.try_call({"image", "delete", icon});
      if (copies) tk.try_call({"image", "delete", image});
    } catch (const tk::TclError&) {
    }
  }
  return {};
}

void restore_default_child_signal() {
  // The zeroed flags matter too: SA_NOCLDWAIT would make the kernel discard the children's exit
  // statuses even with the default handler.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCHLD, &action, nullptr);
}

// Returns just for a failed start. After the event loop the process ends in here with status 0, so
// code after a call in main() or a test does not run then.
int run_app(const char* argv0, const std::optional<std::string>& yt_dlp) {
  end_plainly_on_tcl_panic();
  restore_default_child_signal();
  tk::init_tcl_library(argv0);
  switch_std_streams_to_utf8();
  const AppConstants constants = compute_app_constants(yt_dlp);

  guard_against_color_font_crash();
  Tcl_Interp* interp = nullptr;
  try {
    interp = tk::create_tk_interp(APP_WMCLASS);
  } catch (const std::exception& error) {
    report_failure(describe(error));
    return 1;
  }
  x11::intern_program_atoms(Tk_MainWindow(interp));
  set_first_icon(interp, icon_candidates());
  auto window = std::make_unique<RIRIV_IDO>(tk::Interp(interp), constants);
  a11y::offer_to_screen_readers(interp, "Brelquin");
  // Returns once no main window is left, that is, after "." is destroyed.
  Tk_MainLoop();

  // Job threads may still be waiting on the window that just closed: end the
  // process here, without destructors or exit handlers that could wait.
  std::fflush(stdout);
  // _exit() does not flush stdio, so text still buffered would be lost without these calls.
  std::fflush(stderr);
  _exit(0);
}

}  // namespace brelquin
