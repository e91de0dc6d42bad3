// A job's lines in Tcl's form, made on a thread of their own as on a job's
// thread, and read back the way Tcl reads them.
#include "tk/tcl_lines.h"
#include "tk/obj.h"
#include "tk/tk_app.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <thread>
#include <vector>

namespace brelquin {
namespace {

using namespace std::string_literals;

TEST(TclLines, EachLineEndsInANewlineInTclsForm) {
  tk::init_tcl_library("tcl_lines_test");
  struct Case {
    std::vector<std::string> lines;
    std::string tcl;       // the bytes Tcl keeps
    int characters;        // as Tcl counts them
  };
  const Case cases[] = {
      {{}, "", 0},
      {{"plain", ""}, "plain\n\n", 7},
      {{"caf\xC3\xA9 \xE2\x82\xAC"}, "caf\xC3\xA9 \xE2\x82\xAC\n", 7},
      {{"a\0b"s}, "a\xC0\x80" "b\n", 4},
      {{"\xF0\x9F\x98\x80!"}, "\xED\xA0\xBD\xED\xB8\x80!\n", 4},
      {{std::string(100000, 'x') + "\xF0\x9F\x98\x80"}, std::string(100000, 'x') + "\xED\xA0\xBD\xED\xB8\x80\n",
       100003},
  };
  for (const Case& c : cases) {
    std::string made;
    std::thread([&] { made = tk::tcl_lines(c.lines); }).join();
    EXPECT_EQ(made, c.tcl);
    const tk::Obj obj = tk::Obj::tcl_form(made);
    EXPECT_EQ(Tcl_GetCharLength(obj.get()), c.characters);
  }
}

}  // namespace
}  // namespace brelquin
