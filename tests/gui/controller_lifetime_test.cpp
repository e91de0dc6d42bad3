// The widgets can outlive the controller (a test, an embedding program):
// pressing them afterwards must reach nothing of it.
#include "support/fake_tool_fixture.h"

namespace brelquin {
namespace {

using tk::Obj;

using ControllerLifetimeTest = FakeToolTest;

TEST_F(ControllerLifetimeTest, WidgetsLeftBehindCallNothingOfTheController) {
  open_window();
  stub_message_box();
  const std::vector<std::string> widgets = {
      ".options.save.videos", widget::btn_reset, widget::btn_get, widget::btn_download,
      widget::btn_update};
  window.reset();
  for (const std::string& widget : widgets) {
    SCOPED_TRACE(widget);
    try {
      call({Obj::text(widget), "invoke"});
      ADD_FAILURE() << "the command still ran";
    } catch (const tk::TclError& error) {
      EXPECT_NE(std::string(error.what()).find("invalid command name"), std::string::npos)
          << error.what();
    }
  }
  EXPECT_TRUE(message_box_calls().empty());
}

}  // namespace
}  // namespace brelquin
