// The one way this program talks to Tcl/Tk: every call passes its words as
// separate Tcl_Obj arguments to Tcl_EvalObjv, so no text (an address, a line
// of yt-dlp output, a path) is ever parsed as script. UI thread only.
#pragma once

#include "tk/obj.h"

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace brelquin::tk {

// A Tcl command that returned TCL_ERROR; what() is the interpreter's result.
class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Words = std::vector<Obj>;
using Command = std::function<void(const Words& args)>;

class Interp {
 public:
  explicit Interp(Tcl_Interp* interp) : interp_(interp) {}

  Tcl_Interp* raw() const { return interp_; }

  // Runs one command; throws TclError when it fails.
  Obj call(std::initializer_list<Obj> words) const;
  Obj call(const Words& words) const;
  // Runs one command; returns false when it fails (the error is dropped).
  bool try_call(const Words& words) const;

  // Registers `command` under a new unique name and returns the name. A C++
  // exception escaping it becomes a Tcl error, so the toolkit reports it like
  // any failing callback and the event loop goes on.
  std::string create_command(Command command) const;

  // Reads / writes a global Tcl variable.
  Obj get_var(const char* name) const;
  void set_var(const char* name, const Obj& value) const;

 private:
  Obj eval(int count, Tcl_Obj* const* objv) const;
  Tcl_Interp* interp_;
};

}  // namespace brelquin::tk
