// A failing callback is reported on standard error, no dialog opens, and
// the window goes on working.
#include "window_fixture.h"

#include <chrono>
#include <functional>

namespace brelquin {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using tk::Obj;

using CallbackErrorTest = WindowTest;

TEST_F(CallbackErrorTest, ReportedOnStandardErrorWithoutADialog) {
  // Get Formats with no address warns through a dialog; make that fail.
  eval("proc ::tk_messageBox args {error {no dialog today}}");
  struct Case {
    const char* name;
    std::function<void()> trigger;
    std::string message;
  };
  const Case cases[] = {
      {"clicking Get Formats without an address",
       [&] {
         const Obj button = Obj::text(widget::btn_get);
         for (const char* event : {"<Enter>", "<ButtonPress-1>", "<ButtonRelease-1>"})
           call({"event", "generate", button, event, "-x", "3", "-y", "3"});
       },
       "no dialog today"},
      {"a binding of the address field",
       [&] {
         call({"bind", Obj::text(widget::url_entry), "<<Fail>>", "error {binding broke}"});
         call({"event", "generate", Obj::text(widget::url_entry), "<<Fail>>"});
       },
       "binding broke"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string children = eval("winfo children .");
    testing::internal::CaptureStderr();
    c.trigger();
    pump_for(300ms);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("brelquin: " + c.message), std::string::npos) << reported;
    EXPECT_EQ(eval("winfo children ."), children);
    window->_set_status("still working");
    EXPECT_EQ(status_text(), "still working");
  }
}

// Tcl keeps an emoji as a surrogate pair and NUL as C0 80; the report must
// carry the plain UTF-8 bytes.
TEST_F(CallbackErrorTest, ReportIsPlainUtf8) {
  const std::string message = "emoji \xF0\x9F\x98\x80 then \0 then the end"s;
  testing::internal::CaptureStderr();
  call({"after", "idle", Obj::list({"error", Obj::text(message)})});
  pump_for(300ms);
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("brelquin: " + message), std::string::npos) << reported;
}

}  // namespace
}  // namespace brelquin
