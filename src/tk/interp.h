// The one way this program talks to Tcl/Tk: every call passes its words as
// separate Tcl_Obj arguments to Tcl_EvalObjv, so no text (an address, a line
// of yt-dlp output, a path) is ever parsed as script. UI thread only.
#pragma once

#include "text/failure_report.h"
#include "tk/obj.h"

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace brelquin::tk {

// A Tcl command that returned TCL_ERROR; message() is the interpreter's
// result as UTF-8.
class TclError : public TextError {
 public:
  using TextError::TextError;
};

using Words = std::vector<Obj>;
using Command = std::function<void(const Words& args)>;

class Interp {
 public:
  explicit Interp(Tcl_Interp* interp) : interp_(interp) {}

  Tcl_Interp* raw() const { return interp_; }

  // Runs one command; throws TclError when it fails.
  Obj call(std::span<const Obj> words) const;
  Obj call(std::initializer_list<Obj> words) const {
    return call(std::span(words.begin(), words.size()));
  }
  // Runs one command; returns false when it fails (the error is dropped).
  bool try_call(std::span<const Obj> words) const;
  bool try_call(std::initializer_list<Obj> words) const {
    return try_call(std::span(words.begin(), words.size()));
  }

  // How a command made by create_command ends when it succeeds.
  enum class Then {
    go_on,
    // TCL_BREAK: as the script of a binding it stops the bindings of the
    // later tags, so a widget's own key binding replaces its class's.
    break_bindings,
  };
  // Registers `command` under a new unique name and returns the name. A C++
  // exception escaping it becomes a Tcl error, so the toolkit reports it like
  // any failing callback and the event loop goes on.
  std::string create_command(Command command, Then then = Then::go_on) const;
  // Removes a command made by create_command (and frees its C++ side).
  void delete_command(const std::string& name) const;

  // Reports `error` as the toolkit reports a failing callback (our bgerror
  // handler writes it on standard error); for callbacks Tcl does not run
  // through a command, such as timer handlers.
  void report_in_background(const std::exception& error) const;

  // Sets the result a command made by create_command returns (call it
  // last: every call changes the result).
  void set_result(const Obj& result) const { Tcl_SetObjResult(interp_, result.get()); }

  // Reads / writes a global Tcl variable.
  Obj get_var(const char* name) const;
  void set_var(const char* name, const Obj& value) const;

 private:
  Tcl_Interp* interp_;
};

}  // namespace brelquin::tk
