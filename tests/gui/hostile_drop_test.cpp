// Drops onto the real program from the drag sources a hostile desktop has:
// sources whose window vanishes mid-drag, that stall or trickle while the
// window is closed, two that drop at once, one that announces far more than
// an address holds, and a window naming a virtual root that is gone. Each
// case runs the program on an X server of its own, plays the source with
// python3-xlib (xdnd_drop.py), asks the program through Tk's send, and
// prints the program's peak memory.
#include "process/child_env.h"
#include "process/child_process.h"
#include "support/process_census.h"
#include "window/widget_paths.h"
#include "window_fixture.h"
#include "x11/x_requests.h"

#include <X11/Xatom.h>
#include <tk.h>

#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using tk::Obj;

const char* const URI_LIST = "text/uri-list";
const char* const UTF8_TEXT = "text/plain;charset=utf-8";

// True once process `pid` has ended (it is left to be reaped by wait()).
bool has_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// All a child printed, once it has ended.
std::string rest_of_output(ChildProcess& child) {
  std::string output;
  std::array<char, 4096> buffer;
  while (const std::size_t count = child.read(buffer.data(), buffer.size()))
    output.append(buffer.data(), count);
  return output;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A child process that is killed and reaped if the test ends before it.
class Child {
 public:
  explicit Child(ChildProcess child) : child_(std::move(child)) {}
  ~Child() {
    if (!reaped_ && !has_ended(child_.pid())) ::kill(child_.pid(), SIGKILL);
    child_.wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool ended() const { return reaped_ || has_ended(child_.pid()); }
  pid_t pid() const { return child_.pid(); }
  // Once it has ended: its exit status, with what it printed in `output`.
  int finish(std::string& output) {
    output = rest_of_output(child_);
    reaped_ = true;
    return child_.wait();
  }

 private:
  ChildProcess child_;
  bool reaped_ = false;  // its process id may be another's now
};

class HostileDropTest : public ScriptedTkTest {
 protected:
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  // Starts the program and waits until it takes drops.
  void SetUp() override {
    ScriptedTkTest::SetUp();
    before_program();
    dir = std::make_unique<TempDir>();
    EnvMap env = clean_subprocess_env();
    env["HOME"] = dir->make_dir("home");
    env.erase("DBUS_SESSION_BUS_ADDRESS");
    const char* binary = std::getenv("BRELQUIN_BINARY");
    ASSERT_NE(binary, nullptr);
    program = std::make_unique<Child>(ChildProcess::spawn(binary, {}, env));
    app = application_of_pid(program->pid(), 30s, [&] { return program->ended(); });
    ASSERT_FALSE(app.empty()) << "the program did not come up";
    // Drops are set up a moment after the window shows.
    ASSERT_TRUE(pump_until(
        [&] {
          return ask({"winfo", "ismapped", "."}) == "1" &&
                 !ask({"bind", widget::log_box, "<<DropTargetTypes>>"}).empty();
        },
        30s));
  }

  // What the display holds before the program starts.
  virtual void before_program() {}

  void TearDown() override {
    program.reset();
    sources.clear();
    ScriptedTkTest::TearDown();
  }

  // The program's answer to one command of the test's own, whose words
  // reach it as they are (send joins its arguments into one script).
  std::string ask(std::initializer_list<Obj> words) {
    Obj script(Tcl_NewListObj(0, nullptr));
    for (const Obj& word : words) Tcl_ListObjAppendElement(nullptr, script.get(), word.get());
    return call({"send", Obj::text(app), script});
  }
  std::string address() { return ask({widget::url_entry, "get"}); }
  void set_address(const std::string& text) {
    ask({widget::url_entry, "delete", "0", "end"});
    ask({widget::url_entry, "insert", "0", Obj::text(text)});
  }
  // Whether the address holds exactly the bytes of file `path`, compared
  // inside the program: a large text never goes through send.
  bool address_equals_file(const std::string& path) {
    const Obj compare = Obj::text(
        "{entry path} {set f [open $path rb]; set data [read $f]; close $f;"
        " string equal [$entry get] [encoding convertfrom utf-8 $data]}");
    return ask({"apply", compare, widget::url_entry, Obj::text(path)}) == "1";
  }

  // Starts a drag source that drops `data` as `type` in the middle of the
  // output pane, behaving as `how` says (xdnd_drop.py's options).
  Child& start_source(const std::string& type, const std::string& data,
                      const std::vector<std::string>& how = {}) {
    const long x = std::stol(ask({"winfo", "rootx", widget::log_box})) +
                   std::stol(ask({"winfo", "width", widget::log_box})) / 2;
    const long y = std::stol(ask({"winfo", "rooty", widget::log_box})) +
                   std::stol(ask({"winfo", "height", widget::log_box})) / 2;
    const std::string data_file = dir->write_file("drop" + std::to_string(sources.size()), data);
    std::vector<std::string> args = {support_file("xdnd_drop.py"), std::to_string(x),
                                     std::to_string(y), type, data_file};
    args.insert(args.end(), how.begin(), how.end());
    sources.push_back(std::make_unique<Child>(
        ChildProcess::spawn("/usr/bin/python3", args, clean_subprocess_env())));
    return *sources.back();
  }

  // Waits for `source` to end: its exit status; `output` gets what it printed.
  int finish(Child& source, std::string& output) {
    EXPECT_TRUE(pump_until([&] { return source.ended(); }, 60s)) << "the source never ended";
    return source.finish(output);
  }
  int finish(Child& source) {
    std::string output;
    return finish(source, output);
  }

  // Drops `link` until the program takes it (it refuses drops while it is
  // still busy with one before); whether it did within `timeout`.
  bool drop_until_taken(const std::string& link, std::chrono::seconds timeout = 20s) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && !program->ended()) {
      if (finish(start_source(URI_LIST, link + "\r\n")) == 0) return address() == link;
      pump_for(100ms);
    }
    return false;
  }

  void print_peak_memory(const std::string& what) {
    std::cout << "[ memory ] " << what << ": the program's peak memory (VmHWM) "
              << peak_memory_kib(program->pid()) / 1024.0 << " MiB" << std::endl;
  }

  // Closes the window, as Ctrl+Q and the window manager's close button do,
  // and waits for the program's end; the seconds that took.
  double close_window() {
    const Clock::time_point start = Clock::now();
    call({"send", "-async", Obj::text(app), "destroy ."});
    EXPECT_TRUE(pump_until([&] { return program->ended(); }, 30s)) << "the program is still up";
    return seconds_since(start);
  }

  // After its end: the program's exit status and the lines it printed.
  int program_end(std::vector<std::string>& lines) {
    std::string output;
    const int status = program->finish(output);
    for (std::size_t at = 0; at < output.size();) {
      const std::size_t end = output.find('\n', at);
      lines.push_back(output.substr(at, end - at));
      at = end == std::string::npos ? output.size() : end + 1;
    }
    return status;
  }

  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Child> program;
  std::string app;
  std::vector<std::unique_ptr<Child>> sources;
};

struct SourceCase {
  const char* name;
  std::vector<std::string> how;  // the source's options
  std::size_t lines;             // what the program prints meanwhile
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; }

// A text of `size` bytes, UTF-8 and Tcl's metacharacters throughout.
std::string text_of_size(std::size_t size) {
  const std::string unit = "caf\xC3\xA9 [exit 3] $x \xF0\x9F\x98\x80 0123456789\n"s;
  std::string text;
  while (text.size() + unit.size() <= size) text += unit;
  return text.append(size - text.size(), 'z');
}

// A source that gives up mid-drag (a browser tab closed, a source that
// crashed) leaves the program running: its answers to the vanished window
// fail, and a transfer it left half done is given up with one plain line.
class VanishingSourceTest : public HostileDropTest,
                            public ::testing::WithParamInterface<SourceCase> {};

TEST_P(VanishingSourceTest, TheProgramGoesOnAndTakesTheNextDrop) {
  set_address("https://old.example/kept");
  Child& source = start_source(UTF8_TEXT, text_of_size(64 * 1024), GetParam().how);
  EXPECT_EQ(finish(source), 3) << "the source did not vanish";
  EXPECT_TRUE(drop_until_taken("https://example.com/watch?v=next"))
      << (program->ended() ? "the program ended" : "the next drop was not taken");
  print_peak_memory(GetParam().name);
  close_window();
  std::vector<std::string> lines;
  EXPECT_EQ(program_end(lines), 0);
  ASSERT_EQ(lines.size(), GetParam().lines) << ::testing::PrintToString(lines);
  for (const std::string& line : lines)
    EXPECT_TRUE(line.starts_with("brelquin: ") && line.find("refuse_drop") == std::string::npos &&
                line.find("X Error") == std::string::npos)
        << line;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, VanishingSourceTest,
    ::testing::Values(
        // The answer to XdndPosition (XdndStatus) goes to a window now gone.
        SourceCase{"AfterPosition", {"--vanish", "after-position"}, 0},
        // The types are read from a property of the window now gone.
        SourceCase{"AfterPositionWithTypeList", {"--vanish", "after-position", "--type-list"}, 0},
        SourceCase{"AfterLeave", {"--vanish", "after-leave"}, 0},
        // Gone after the first piece of its data.
        SourceCase{"MidTransfer", {"--vanish", "mid-transfer", "--incr", "4096"}, 1}),
    case_name);

// Closing the window ends the program at once whatever a drop is doing:
// waiting on a source that never answers, or on one that hands its data
// over a byte at a time.
class CloseDuringDropTest : public HostileDropTest,
                            public ::testing::WithParamInterface<SourceCase> {};

TEST_P(CloseDuringDropTest, TheProgramEndsWithinAMoment) {
  const std::string started = dir->file("started");
  std::vector<std::string> how = GetParam().how;
  how.insert(how.end(), {"--started", started});
  Child& source = start_source(UTF8_TEXT, text_of_size(100 * 1024), how);
  ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(started) || source.ended(); }))
      << "the program never asked for the data";
  ASSERT_FALSE(source.ended());
  print_peak_memory(GetParam().name);
  const double seconds = close_window();
  std::cout << "[ timing ] " << GetParam().name << ": the program ended " << seconds
            << " s after the window was closed" << std::endl;
  // Tk's own reader held it up to its five seconds' time-out, or as long
  // as the trickle went on.
  EXPECT_LT(seconds, 3.0);
  std::vector<std::string> lines;
  EXPECT_EQ(program_end(lines), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, CloseDuringDropTest,
                         ::testing::Values(SourceCase{"StalledSource", {"--silent"}, 0},
                                           SourceCase{"TricklingSource", {"--incr", "1"}, 0}),
                         case_name);

// A second drop while a first one's large transfer runs is refused, at
// once, and never mixes into the first one's text.
class OverlappingDropTest : public HostileDropTest,
                            public ::testing::WithParamInterface<SourceCase> {};

TEST_P(OverlappingDropTest, TheSecondIsRefusedAndTheFirstArrivesWhole) {
  const std::string started = dir->file("started");
  const std::string first_data = text_of_size(300 * 1024);
  Child& first = start_source(UTF8_TEXT, first_data,
                              {"--incr", "4096", "--piece-delay", "0.05", "--started", started});
  ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(started) || first.ended(); }));
  ASSERT_FALSE(first.ended()) << "the first drop ended before the second could start";

  const Clock::time_point start = Clock::now();
  Child& second = start_source(URI_LIST, "https://example.com/watch?v=second\r\n", GetParam().how);
  std::string second_output;
  EXPECT_EQ(finish(second, second_output), 1) << second_output;
  const double refused_after = seconds_since(start);
  EXPECT_FALSE(first.ended()) << "the first drop ended before the second was refused";
  std::string first_output;
  EXPECT_EQ(finish(first, first_output), 0) << first_output;
  std::cout << "[ timing ] " << GetParam().name << ": the second source was refused after "
            << refused_after << " s" << std::endl;

  const std::string expected = dir->write_file("expected", first_data);
  EXPECT_TRUE(address_equals_file(expected))
      << "the address is not the first drop's text; it holds "
      << ask({"apply", "{entry} {string length [$entry get]}", widget::url_entry})
      << " characters";
  print_peak_memory(GetParam().name);
  close_window();
  std::vector<std::string> lines;
  EXPECT_EQ(program_end(lines), 0);
  EXPECT_EQ(lines.size(), GetParam().lines) << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(
    SecondSources, OverlappingDropTest,
    ::testing::Values(
        // The second source is told no as it moves over the window.
        SourceCase{"SecondSourceAsks", {}, 0},
        // It drops all the same: refused with one line.
        SourceCase{"SecondSourceDropsAnyway", {"--ignore-status"}, 1}),
    case_name);

// An address needs a few KB: a drop larger than 1 MiB is refused unread,
// with one line, however it comes.
struct LargeDrop {
  const char* name;
  std::size_t size;              // of the data the source holds
  std::vector<std::string> how;  // the source's options
  bool sends_nothing;            // the source hands over no byte at all
};

void PrintTo(const LargeDrop& c, std::ostream* out) { *out << c.name; }

class LargeDropTest : public HostileDropTest, public ::testing::WithParamInterface<LargeDrop> {};

TEST_P(LargeDropTest, IsRefusedUnreadWithOneLine) {
  set_address("https://old.example/kept");
  Child& source = start_source(UTF8_TEXT, text_of_size(GetParam().size), GetParam().how);
  std::string output;
  EXPECT_EQ(finish(source, output), 1) << output;
  if (GetParam().sends_nothing) {
    EXPECT_TRUE(output.ends_with("sent 0\n")) << output;
  }
  EXPECT_EQ(address(), "https://old.example/kept");
  EXPECT_TRUE(drop_until_taken("https://example.com/watch?v=next"));
  print_peak_memory(GetParam().name);
  close_window();
  std::vector<std::string> lines;
  EXPECT_EQ(program_end(lines), 0);
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("brelquin: ")) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    Drops, LargeDropTest,
    ::testing::Values(
        // An INCR transfer announces its size before any data.
        LargeDrop{"Announced200MiB", 64 * 1024, {"--announce", std::to_string(200 << 20)}, true},
        // A property's size shows before its data is read. (Tk's own
        // reader refused it too, as more than it reads at once.)
        LargeDrop{"OneProperty2MiB", 2 << 20, {"--append", "65536"}, false}),
    [](const ::testing::TestParamInfo<LargeDrop>& info) { return std::string(info.param.name); });

// Any program may put up a window that names a desktop's virtual root
// (__SWM_VROOT, which the extension looks for once); one that names a
// window long gone ends nothing, and drops land. The test's own process
// puts that window up before the program starts.
class FalseVirtualRootTest : public HostileDropTest {
 protected:
  void before_program() override {
    Display* display = Tk_Display(Tk_MainWindow(tk.raw()));
    const Window root = DefaultRootWindow(display);
    const Window gone = x11::create_unmapped_window(display, root, 0);
    x11::destroy_window(display, gone);
    const Window claimer = x11::create_unmapped_window(display, root, 0);
    x11::set_cardinals(display, claimer, "__SWM_VROOT", XA_WINDOW, {static_cast<long>(gone)});
    XSync(display, False);
  }
};

TEST_F(FalseVirtualRootTest, ItEndsNothingAndTheDropLands) {
  const std::string link = "https://example.com/watch?v=root";
  Child& source = start_source(URI_LIST, link + "\r\n");
  std::string output;
  EXPECT_EQ(finish(source, output), 0) << output;
  EXPECT_EQ(address(), link);
  print_peak_memory("false virtual root");
  close_window();
  std::vector<std::string> lines;
  EXPECT_EQ(program_end(lines), 0);
  EXPECT_EQ(lines, std::vector<std::string>{});
}

}  // namespace
}  // namespace brelquin
