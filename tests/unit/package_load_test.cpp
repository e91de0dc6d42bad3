// Loading one Tcl package from its own index, without reading every other
// package's.
#include "support/temp_dir.h"
#include "tk/package_load.h"
#include "tk/tk_app.h"

#include <gtest/gtest.h>
#include <tcl.h>

namespace brelquin {
namespace {

using tk::Obj;

class PackageLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tk::init_tcl_library("package_load_test");
    raw = Tcl_CreateInterp();
    // Tcl's own search (package unknown) as every program has it.
    ASSERT_EQ(Tcl_Init(raw), TCL_OK) << Tcl_GetStringResult(raw);
    interp = tk::Interp(raw);
    for (const char* name : {"wanted", "other"}) {
      const std::string index = std::string("package ifneeded ") + name +
                                " 1.0 [list package provide " + name + " 1.0]\n";
      folder.write_file(std::string(name) + "1.0/pkgIndex.tcl", index);
    }
    interp.set_var("::auto_path", Obj::list({Obj::text(folder.path())}));
  }
  void TearDown() override { Tcl_DeleteInterp(raw); }

  std::string call(std::initializer_list<Obj> words) const { return interp.call(words).str(); }

  TempDir folder;
  Tcl_Interp* raw = nullptr;
  tk::Interp interp{nullptr};
};

TEST_F(PackageLoadTest, LoadsThePackageFromItsOwnIndexAlone) {
  ASSERT_TRUE(tk::require_package(interp, "wanted"));
  EXPECT_EQ(call({"package", "provide", "wanted"}), "1.0");
  // Tcl's search would have read the other index too.
  EXPECT_EQ(call({"package", "versions", "other"}), "");
}

TEST_F(PackageLoadTest, AMissingPackageIsNotLoaded) {
  EXPECT_FALSE(tk::require_package(interp, "absent"));
}

}  // namespace
}  // namespace brelquin
