// Reads a selection from another program at the X level (ICCCM, INCR
// transfers included) without a nested event loop: each answer of the owner
// is taken as the window's event loop hands it on, so the window serves its
// events throughout and closing it ends everything at once. A read holds
// at most a given number of bytes: an INCR transfer announces its size
// before any data, and a larger one is refused unread. UI thread only.
#pragma once

#include <X11/Xlib.h>
#include <tk.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brelquin::x11 {

// What the owner handed over: the data, the type asked for, and the type
// the owner gave its data (a source asked for TEXT may answer STRING).
struct SelectionData {
  std::string target;
  std::string type;
  std::string bytes;
};

enum class SelectionFailure {
  refused,    // the owner converted the selection to none of the types
  too_large,  // more bytes than the read may hold (announced or sent)
  stopped,    // the owner stopped answering
  too_slow,   // its transfer went on, but for too long
};

// What a read ends with. The handlers run from Tk's event dispatch (a C
// callback): they must not throw.
struct SelectionHandlers {
  std::function<void(SelectionData)> done;
  std::function<void(SelectionFailure)> failed;
};

// One read at a time. The reader makes a window of its own for each read
// (never mapped) and asks the owner to write there; a read given up leaves
// the owner writing to a window that is gone, never to one a later read uses.
class SelectionReader {
 public:
  // On the display of Tk's window `tkwin`.
  explicit SelectionReader(Tk_Window tkwin);
  // Gives up the read under way, calling no handler.
  ~SelectionReader();
  SelectionReader(const SelectionReader&) = delete;
  SelectionReader& operator=(const SelectionReader&) = delete;

  // A read is under way.
  bool busy() const { return read_.has_value(); }

  // Gives up the read under way, if any, calling no handler.
  void cancel();

  // Reads `selection` as of `time` in the first of `targets` its owner
  // converts it to, at most `max_bytes` bytes. Exactly one handler runs
  // later, from the event loop, unless the reader goes first. Not busy().
  void read(const std::string& selection, std::vector<std::string> targets, Time time,
            std::size_t max_bytes, SelectionHandlers handlers);

 private:
  struct Read {
    Window window;  // ours, where the owner writes
    Atom selection;
    std::vector<std::string> targets;
    std::size_t next_target;  // the one after the target asked for now
    Time time;
    std::size_t max_bytes;
    SelectionHandlers handlers;
    std::chrono::steady_clock::time_point started;
    bool incr = false;  // an INCR transfer runs: pieces come as new values
    std::string type;   // of the data, as the owner wrote it
    std::string bytes;  // received so far
  };

  static int on_event(ClientData data, XEvent* event);
  static void on_silence(ClientData data);
  // Asks the owner for the next target, or fails when none is left.
  void ask_next_target();
  // The owner's answer: the data whole, an INCR announcement, or nothing.
  void take_answer(const XSelectionEvent& event);
  // The next piece of an INCR transfer; an empty one ends it.
  void take_piece();
  // The owner answered: waiting starts again, within the read's time.
  void restart_silence_timer();
  void succeed();
  void fail(SelectionFailure failure);
  // Ends the read under way; its handlers, for the caller to run.
  SelectionHandlers end_read();

  Display* display_;
  Window root_;    // of the screen our windows are made on
  Atom property_;  // where the owner writes, on our window
  Atom incr_;
  std::optional<Read> read_;
  Tcl_TimerToken silence_timer_ = nullptr;  // pending while a read is under way
};

}  // namespace brelquin::x11
