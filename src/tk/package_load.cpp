#include "tk/package_load.h"

namespace brelquin::tk {
namespace {

// Reads one package index as Tcl's search does: in a procedure's scope,
// with `dir` naming the index's folder.
constexpr const char* READ_INDEX = "{dir} {source [file join $dir pkgIndex.tcl]}";

bool declared(const Interp& interp, const std::string& name) {
  return !interp.call({"package", "versions", Obj::text(name)}).elements().empty();
}

}  // namespace

bool require_package(const Interp& interp, const std::string& name) {
  if (!declared(interp, name) && interp.call({"info", "exists", "::auto_path"}).str() == "1") {
    for (const Obj& folder : interp.get_var("::auto_path").elements()) {
      const Obj found = interp.call({"glob", "-nocomplain", "-types", "f", "-directory", folder,
                                     "--", Obj::text(name + "*/pkgIndex.tcl")});
      for (const Obj& index : found.elements()) {
        // A broken index is skipped, as Tcl's search skips it.
        interp.try_call({"apply", READ_INDEX, interp.call({"file", "dirname", index})});
      }
      if (declared(interp, name)) break;
    }
  }
  return interp.try_call({"package", "require", Obj::text(name)});
}

}  // namespace brelquin::tk
