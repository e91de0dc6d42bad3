// The window under sway (wlroots) with XWayland, headless: a posted menu
// closes after a click on sway's title bar and on swaybar (presses X never
// hears of), and a drag from a native Wayland program (GTK 3 with
// GDK_BACKEND=wayland) fills the address. sway runs once for the whole
// program, as an unprivileged user, in a network namespace of the program's
// own (inside a user namespace of its own when not run as root), so that
// XWayland's abstract socket is reached by this program alone; the pointer
// is a virtual one of the test's own (virtual_pointer).
#include "gui/window_fixture.h"

#include "process/child_env.h"
#include "process/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using tk::Obj;

constexpr int WIDTH = 1280, HEIGHT = 1024;

// Reads what `child` says until `done` holds for it or `timeout` passes.
bool read_until(ChildProcess& child, std::string& said, const std::function<bool()>& done,
                std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd ready{child.output_fd(), POLLIN, 100};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const std::size_t count = child.read(buffer, sizeof buffer);
    if (count == 0) return done();
    said.append(buffer, count);
  }
  return true;
}

// sway on a headless output, XWayland, swaybar and a virtual pointer, for
// the whole test program; why it could not start, if it could not.
class SwaySession {
 public:
  static SwaySession& get() {
    static SwaySession session;
    return session;
  }
  const std::string& failure() const { return failure_; }
  const EnvMap& env() const { return env_; }
  const std::string& display() const { return display_; }  // XWayland's

  // Sends one command to the virtual pointer and waits for its "ok".
  void pointer(const std::string& command) {
    const std::string line = command + "\n";
    if (::write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("the virtual pointer is gone");
    const std::size_t oks = count_oks() + 1;
    if (!read_until(*pointer_, pointer_said_, [&] { return count_oks() >= oks; }, 5s))
      throw std::runtime_error("the virtual pointer said: " + pointer_said_);
  }

  // swaymsg with `args`, as the user sway runs as.
  ProgramResult swaymsg(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"-s", socket_};
    all.insert(all.end(), args.begin(), args.end());
    return run_program("swaymsg", all);
  }

 private:
  SwaySession() {
    try {
      start();
    } catch (const std::exception& error) {
      failure_ = error.what();
    }
  }

  std::size_t count_oks() const {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = pointer_said_.find("ok\n", at)) != std::string::npos; ++at)
      ++count;
    return count;
  }

  void start() {
    // A network namespace of our own keeps XWayland's abstract socket, the
    // one X clients try first, away from every other display on the
    // machine. Root makes it as it is and runs sway as nobody (sway refuses
    // root); anyone else makes it inside a user namespace of its own, in
    // which it stays itself, and runs sway as itself.
    const bool root = ::geteuid() == 0;
    if (root ? ::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 : !enter_user_namespace())
      throw std::runtime_error("no namespace of our own: " + std::string(std::strerror(errno)));
    folder_ = std::make_unique<TempDir>();
    // sway refuses to run as root: it runs as nobody, in a folder of its own.
    runtime_ = folder_->make_dir("run");
    ::chmod(folder_->path().c_str(), 0755);
    if (root) ::chown(runtime_.c_str(), 65534, 65534);
    ::chmod(runtime_.c_str(), 0700);
    // swaybar outlives a sway that was killed (and then spins): it goes
    // with sway.
    const std::string bar = folder_->write_script(
        "swaybar", "exec setpriv --pdeathsig SIGKILL -- swaybar \"$@\"\n");
    const std::string config = folder_->write_file(
        "sway.conf",
        "xwayland enable\n"
        "output HEADLESS-1 resolution " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
            "\n"
            "bar {\n  position top\n  status_command echo status\n  swaybar_command " + bar +
            "\n}\n");
    ::chmod(config.c_str(), 0644);
    env_ = clean_subprocess_env();
    env_["HOME"] = runtime_;
    env_["XDG_RUNTIME_DIR"] = runtime_;
    env_["WLR_BACKENDS"] = "headless";
    env_["WLR_LIBINPUT_NO_DEVICES"] = "1";
    env_["WLR_RENDERER"] = "pixman";
    std::vector<std::string> sway = {"--pdeathsig", "SIGTERM"};
    if (root) sway.insert(sway.end(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    sway.insert(sway.end(), {"--", "sway", "-c", config});
    sway_ = std::make_unique<ChildProcess>(ChildProcess::spawn("setpriv", sway, env_));
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (socket_.empty()) {
      for (const auto& entry : std::filesystem::directory_iterator(runtime_))
        if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) socket_ = entry.path();
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("sway did not start");
      std::this_thread::sleep_for(50ms);
    }
    env_["SWAYSOCK"] = socket_;
    env_["WAYLAND_DISPLAY"] = "wayland-1";
    // XWayland takes the lowest display number free on the machine: sway
    // says which, in the environment of what it starts.
    const std::string said = runtime_ + "/display";
    swaymsg({"exec", "printenv DISPLAY > '" + said + "'"});
    for (;;) {
      std::ifstream in(said);
      if (std::getline(in, display_) && !display_.empty()) break;
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("sway named no X display");
      std::this_thread::sleep_for(50ms);
    }
    env_["DISPLAY"] = display_;
    // XWayland admits sway's user alone: as root, the tests are another.
    for (ProgramResult admitted{root ? 1 : 0, {}}; admitted.status != 0;) {
      if (std::chrono::steady_clock::now() > deadline)
        throw std::runtime_error("XWayland did not start: " + admitted.output);
      admitted = run_in_env({"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                             "--", "xhost", "+si:localuser:root"});
    }
    const std::string fifo = folder_->path() + "/pointer";
    ::mkfifo(fifo.c_str(), 0600);
    pointer_ = std::make_unique<ChildProcess>(ChildProcess::spawn(
        BRELQUIN_VIRTUAL_POINTER_PATH,
        {std::to_string(WIDTH), std::to_string(HEIGHT), fifo}, env_));
    commands_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    if (commands_ < 0) throw std::runtime_error("no virtual pointer");
    pointer("move 1270 1000");
  }

  // Enters a user namespace in which this process keeps its own user and
  // group, with a mount and network namespace of its own; false (errno set)
  // where the kernel refuses.
  static bool enter_user_namespace() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS | CLONE_NEWNET) != 0) return false;
    const auto write = [](const char* file, const std::string& text) {
      const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
      const bool written =
          fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      if (fd >= 0) ::close(fd);
      return written;
    };
    if (!write("/proc/self/setgroups", "deny") ||
        !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return false;
    // XWayland wants its socket folder owned by root or by its user, and
    // root is no one here: a folder of our own over it. The lock files stay
    // in the machine's /tmp, so the display number stays the machine's.
    ::mkdir("/tmp/.X11-unix", 01777);
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", "/tmp/.X11-unix", "tmpfs", 0, "mode=1777") == 0;
  }

  ProgramResult run_in_env(const std::vector<std::string>& words) const {
    std::vector<std::string> args = {"-i"};
    for (const auto& [name, value] : env_) args.push_back(name + "=" + value);
    args.insert(args.end(), words.begin(), words.end());
    return run_program("env", args);
  }

  std::unique_ptr<TempDir> folder_;
  std::string display_;
  std::string runtime_;
  std::string socket_;
  EnvMap env_;
  std::unique_ptr<ChildProcess> sway_;
  std::unique_ptr<ChildProcess> pointer_;
  int commands_ = -1;
  std::string pointer_said_;
  std::string failure_;
};

class SwayTest : public WindowTest {
 protected:
  std::string given_display() const override { return SwaySession::get().display(); }

  void SetUp() override {
    SwaySession& sway = SwaySession::get();
    if (!sway.failure().empty()) GTEST_SKIP() << "not run under sway: " << sway.failure();
    WindowTest::SetUp();
    ASSERT_TRUE(pump_until([&] {
      return call({"winfo", "ismapped", "."}) == "1" && std::stol(call({"winfo", "rooty", "."})) > 0;
    })) << "sway showed no window";
    // sway tiles it; the title bar it draws lies above it.
    pump_for(300ms);
  }

  void pointer(const std::string& command) { SwaySession::get().pointer(command); }
  void move_to(long x, long y) { pointer("move " + std::to_string(x) + " " + std::to_string(y)); }
  void click_at(long x, long y, int button) {
    move_to(x, y);
    pump_for(50ms);
    pointer("press " + std::to_string(button));
    pump_for(50ms);
    pointer("release " + std::to_string(button));
  }

  long winfo(const char* what, const std::string& widget) const {
    return std::stol(call({"winfo", what, Obj::text(widget)}));
  }
  bool mapped(const std::string& window) const {
    return call({"winfo", "exists", Obj::text(window)}) == "1" &&
           call({"winfo", "ismapped", Obj::text(window)}) == "1";
  }

  static constexpr const char* MENU = ".url_entry.ctx_menu";
};

// The pointer goes from the menu to sway's title bar over the window, or to
// swaybar at the top of the screen, and clicks there: X hears of neither
// the press nor a focus change, only that the pointer left for no X window.
TEST_F(SwayTest, APostedMenuClosesAfterAClickOnTheTitleBarOrOnSwaybar) {
  struct Case {
    const char* name;
    std::function<std::pair<long, long>()> where;
  };
  const Case cases[] = {
      {"sway's title bar",
       [&] { return std::pair{winfo("rootx", ".") + winfo("width", ".") / 2, winfo("rooty", ".") - 8}; }},
      {"swaybar", [&] { return std::pair{long{WIDTH / 2}, 4L}; }},
  };
  // The display is XWayland's, and its outputs say so.
  const ProgramResult outputs = run_program("xrandr", {});
  ASSERT_NE(outputs.output.find("XWAYLAND"), std::string::npos) << outputs.output;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const long x = winfo("rootx", widget::url_entry) + 40;
    const long y = winfo("rooty", widget::url_entry) + winfo("height", widget::url_entry) / 2;
    // Into the window first, as a hand comes.
    move_to(x - 20, y + 30);
    move_to(x, y);
    pump_for(100ms);
    click_at(x, y, 3);
    ASSERT_TRUE(pump_until([&] { return mapped(MENU); }, 5s)) << "no menu posted";
    // A hand moves on the menu before it leaves it.
    move_to(x + 10, y + 5);
    pump_for(50ms);
    move_to(x + 20, y + 10);
    pump_for(300ms);
    ASSERT_TRUE(mapped(MENU));
    const auto [to_x, to_y] = c.where();
    const auto started = std::chrono::steady_clock::now();
    click_at(to_x, to_y, 1);
    EXPECT_TRUE(pump_until([&] { return !mapped(MENU); }, 5s));
    std::printf("%-20s menu gone after %lld ms\n", c.name,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - started)
                                           .count()));
    call({"::tk::MenuUnpost", ""});
  }
}

// A link dragged from a GTK 3 program that speaks Wayland itself onto the
// window: wlroots hands the drag's data to X only while an X window has
// the drag, so the window reads it early; the address holds the link.
TEST_F(SwayTest, ADragFromANativeWaylandProgramFillsTheAddress) {
  ASSERT_TRUE(pump_until(
      [&] { return !call({"bind", widget::log_box, "<<DropTargetTypes>>"}).empty(); }, 5s))
      << "drops were never set up";
  const std::string link = "https://example.com/watch?v=from-wayland";
  EnvMap env = SwaySession::get().env();
  env["GDK_BACKEND"] = "wayland";
  env["NO_AT_BRIDGE"] = "1";
  ChildProcess source = ChildProcess::spawn(
      "/usr/bin/python3", {support_file("wayland_drag_source.py"), link}, env);
  std::string said;
  ASSERT_TRUE(pump_until([&] {
    pollfd ready{source.output_fd(), POLLIN, 0};
    if (::poll(&ready, 1, 0) > 0) {
      char buffer[256];
      said.append(buffer, source.read(buffer, sizeof buffer));
    }
    return said.find("ready") != std::string::npos;
  }, 20s)) << said;
  // sway tiles the two windows side by side: ours on the left.
  ASSERT_TRUE(pump_until([&] { return winfo("width", ".") < WIDTH * 3 / 4; }, 5s));
  pump_for(300ms);
  const long from_x = WIDTH * 3 / 4, from_y = HEIGHT / 2;
  const long to_x = winfo("rootx", widget::log_box) + winfo("width", widget::log_box) / 2;
  const long to_y = winfo("rooty", widget::log_box) + winfo("height", widget::log_box) / 2;
  move_to(from_x, from_y);
  pump_for(100ms);
  pointer("press 1");
  // A hand's drag: many small steps, over the window, a rest, the release.
  for (int step = 1; step <= 20; ++step) {
    move_to(from_x + (to_x - from_x) * step / 20, from_y + (to_y - from_y) * step / 20);
    pump_for(20ms);
  }
  move_to(to_x + 5, to_y + 5);
  pump_for(300ms);
  pointer("release 1");
  EXPECT_TRUE(pump_until([&] { return call({widget::url_entry, "get"}) == link; }, 10s))
      << "the address holds \"" << call({widget::url_entry, "get"}) << "\"";
  ::kill(source.pid(), SIGTERM);
  source.wait();
}

}  // namespace
}  // namespace brelquin
