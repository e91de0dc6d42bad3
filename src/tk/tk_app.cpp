#include "tk/tk_app.h"

#include <tk.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace brelquin::tk {

void init_tcl_library(const char* argv0) {
  static std::once_flag once;
  std::call_once(once, [argv0] { Tcl_FindExecutable(argv0); });
}

std::string instance_name(const std::string& class_name) {
  std::string name = class_name;
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

namespace {

// Tk would show a dialog for a failing callback; this program reports such
// failures on standard error and carries on.
int report_error(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string report = objc > 1 ? Tcl_GetString(objv[1]) : "unknown error";
  if (objc > 2) {
    Tcl_Obj* key = Tcl_NewStringObj("-errorinfo", -1);
    Tcl_Obj* info = nullptr;
    Tcl_IncrRefCount(key);
    if (Tcl_DictObjGet(interp, objv[2], key, &info) == TCL_OK && info) report = Tcl_GetString(info);
    Tcl_DecrRefCount(key);
  }
  std::fprintf(stderr, "brelquin: %s\n", report.c_str());
  std::fflush(stderr);
  return TCL_OK;
}

void report_background_errors_on_stderr(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "::brelquin::report_error", report_error, nullptr, nullptr);
  Tcl_Obj* words[] = {Tcl_NewStringObj("interp", -1), Tcl_NewStringObj("bgerror", -1),
                      Tcl_NewStringObj("", -1), Tcl_NewStringObj("::brelquin::report_error", -1)};
  for (Tcl_Obj* word : words) Tcl_IncrRefCount(word);
  Tcl_EvalObjv(interp, 4, words, TCL_EVAL_GLOBAL);
  for (Tcl_Obj* word : words) Tcl_DecrRefCount(word);
}

}  // namespace

Tcl_Interp* create_tk_interp(const std::string& class_name) {
  init_tcl_library(nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  // Tk reads its application name from argv0 and its options from argv;
  // argv stays unset so nothing of our command line reaches it.
  Tcl_SetVar2(interp, "argv0", nullptr, instance_name(class_name).c_str(), TCL_GLOBAL_ONLY);
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    const std::string message = Tcl_GetStringResult(interp);
    Tcl_DeleteInterp(interp);
    throw std::runtime_error(message);
  }
  report_background_errors_on_stderr(interp);
  return interp;
}

}  // namespace brelquin::tk
