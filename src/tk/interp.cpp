/*
 * Carries calls across the border between C++ and Tcl in both directions and translates failure on
 * the way: TCL_ERROR becomes a thrown TclError, and an exception becomes TCL_ERROR with its
 * message as the result. The interpreter has a single result slot, so call() takes hold of it at
 * once. A registered function lives on the heap, owned by its Tcl command.
 */
#include "tk/interp.h"

#include <atomic>
#include <exception>

namespace brelquin::tk {
namespace {

struct Registered {
  Command command;
  Interp::Then then;
};

// Tcl's C code calls this, so no exception may pass through it; hence the catch-all. objv[0] is
// the command's own name, so the arguments start at 1.
int run_command(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const auto* registered = static_cast<const Registered*>(data);
  try {
    Words args;
    args.reserve(objc > 0 ? objc - 1 : 0);
    for (int i = 1; i < objc; ++i) args.emplace_back(objv[i]);
    registered->command(args);
    return registered->then == Interp::Then::break_bindings ? TCL_BREAK : TCL_OK;
  } catch (const std::exception& error) {
    Tcl_SetObjResult(interp, Obj::text(describe(error)).get());
  } catch (...) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj("unknown C++ exception", -1));
  }
  return TCL_ERROR;
}

void free_command(ClientData data) { delete static_cast<Registered*>(data); }

}  // namespace

Obj Interp::call(std::span<const Obj> words) const {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  // These pointers are borrowed: the handles in `words` hold the references while the command
  // runs.
  for (const Obj& word : words) objv.push_back(word.get());
  if (Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL) != TCL_OK)
    throw TclError(Obj(Tcl_GetObjResult(interp_)).str());
  return Obj(Tcl_GetObjResult(interp_));
}

bool Interp::try_call(std::span<const Obj> words) const {
  try {
    call(words);
    // Other exceptions, such as a failed allocation, still reach the caller.
    return true;
  } catch (const TclError&) {
    return false;
  }
}

std::string Interp::create_command(Command command, Then then) const {
  static std::atomic<unsigned> counter{0};
  // The counter is shared by all interpreters of the process; the first name is ::brelquin::cmd1.
  const std::string name = "::brelquin::cmd" + std::to_string(++counter);
  Tcl_CreateObjCommand(interp_, name.c_str(), run_command, new Registered{std::move(command), then},
                       free_command);
  return name;
}

void Interp::report_in_background(const std::exception& error) const {
  // Must come first: Tcl_BackgroundException takes the message from the interpreter's result.
  Tcl_SetObjResult(interp_, Obj::text(describe(error)).get());
  Tcl_BackgroundException(interp_, TCL_ERROR);
}

void Interp::delete_command(const std::string& name) const {
  Tcl_DeleteCommand(interp_, name.c_str());
}

Obj Interp::get_var(const char* name) const {
  // TCL_LEAVE_ERR_MSG puts the reason in the result, where the throw below reads it.
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_, name, nullptr, TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG);
  if (!value) throw TclError(Obj(Tcl_GetObjResult(interp_)).str());
  return Obj(value);
}

void Interp::set_var(const char* name, const Obj& value) const {
  if (!Tcl_SetVar2Ex(interp_, name, nullptr, value.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
    throw TclError(Obj(Tcl_GetObjResult(interp_)).str());
}

}  // namespace brelquin::tk
