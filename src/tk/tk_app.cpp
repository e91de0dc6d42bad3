#include "tk/tk_app.h"

#include "text/failure_report.h"
#include "tk/interp.h"
#include "tk/tcl_lines.h"

#include <tk.h>

#include <cctype>
#include <mutex>
#include <stdexcept>

namespace brelquin::tk {

void init_tcl_library(const char* argv0) {
  static std::once_flag once;
  std::call_once(once, [argv0] {
    Tcl_FindExecutable(argv0);
    load_utf8_encoding();
  });
}

std::string instance_name(const std::string& class_name) {
  std::string name = class_name;
  if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  return name;
}

namespace {

// Tk would show a dialog for a failing callback; this program reports such
// failures on standard error and carries on. The report is the error's
// stack trace when there is one, else its message.
int report_error(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string report = objc > 1 ? Obj(objv[1]).str() : "unknown error";
  if (objc > 2) {
    const Obj key("-errorinfo");
    Tcl_Obj* info = nullptr;
    if (Tcl_DictObjGet(interp, objv[2], key.get(), &info) == TCL_OK && info) report = Obj(info).str();
  }
  report_failure(report);
  return TCL_OK;
}

void report_background_errors_on_stderr(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "::brelquin::report_error", report_error, nullptr, nullptr);
  Interp(interp).try_call({"interp", "bgerror", "", "::brelquin::report_error"});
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
