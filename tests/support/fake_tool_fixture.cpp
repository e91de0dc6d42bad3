/*
 * Drives the window through its Tcl widgets and pairs it with a scripted yt-dlp. open_window comes
 * first, since it makes the home folder, the fake and the window that the other helpers use. A
 * test then fills the entry, presses a button and pumps events until the job is finished, and
 * reads the result through rows or state. message_box_calls reads the Tcl list that
 * stub_message_box creates, so the stub must be in place before it.
 */
#include "support/fake_tool_fixture.h"

#include <chrono>
#include <stdexcept>

namespace brelquin {

using tk::Obj;

void FakeToolTest::open_window(const std::string& encoding) {
  home = std::make_unique<TempDir>();
  fake = std::make_unique<FakeYtDlp>(*home);
  make_window(constants_for(home->path(), fake->path(), encoding));
}

void FakeToolTest::set_address(const std::string& text) {
  // Emptied first, because inserting at 0 would put the new text in front of the old.
  call({Obj::text(widget::url_entry), "delete", "0", "end"});
  call({Obj::text(widget::url_entry), "insert", "0", Obj::text(text)});
}

std::string FakeToolTest::address() const { return call({Obj::text(widget::url_entry), "get"}); }

void FakeToolTest::set_variable(const std::string& name, const std::string& value) {
  tk.set_var(name.c_str(), Obj::text(value));
}

std::vector<std::pair<std::string, std::string>> FakeToolTest::rows() const {
  std::vector<std::pair<std::string, std::string>> result;
  for (const FormatRow& row : WindowTestAccess::format_rows(*window))
    result.emplace_back(row.fmt_id, row.line);
  return result;
}

FakeToolTest::WindowState FakeToolTest::state() const {
  return WindowState{list_items(), rows(), pane_text(), status_text(), status_color()};
}

bool FakeToolTest::press_and_wait(const std::string& button) {
  press(button);
  return pump_until([&] { return job_finished(); });
}

void FakeToolTest::load_formats(const std::string& address, const std::string& output) {
  fake->set_output(output);
  set_address(address);
  if (!press_and_wait(widget::btn_get)) throw std::runtime_error("Get Formats did not finish");
  // From here on last_args tells only of a later run; the prepared output stays in place.
  fake->forget_runs();
}

void FakeToolTest::stub_message_box() {
  eval("set ::message_box_calls {}\n"
       "proc ::tk_messageBox args { lappend ::message_box_calls $args; return ok }");
}

std::vector<std::map<std::string, std::string>> FakeToolTest::message_box_calls() const {
  std::vector<std::map<std::string, std::string>> calls;
  for (const std::string& call_args : list_elements(tk.get_var("::message_box_calls"))) {
    const std::vector<std::string> words = list_elements(Obj::text(call_args));
    // Words are taken in pairs: "-icon warning -type ok" gives two entries, while an odd count
    // would read past the end.
    if (words.size() % 2 != 0) throw std::runtime_error("odd option list: " + call_args);
    std::map<std::string, std::string>& options = calls.emplace_back();
    for (std::size_t i = 0; i < words.size(); i += 2) options[words[i]] = words[i + 1];
  }
  return calls;
}

void FakeToolTest::expect_invalid_url_warning(const std::string& button) {
  stub_message_box();
  set_address("no address here");
  press(button);
  // There is no job end to wait for, so events run for a fixed time, in which a second box would
  // be recorded too.
  pump_for(std::chrono::milliseconds(200));

  const auto calls = message_box_calls();
  // ASSERT_EQ leaves the function on a mismatch, so calls[0] is not read from an empty vector.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].at("-icon"), "warning");
  EXPECT_EQ(calls[0].at("-title"), "Invalid URL");
  EXPECT_EQ(calls[0].at("-message"), "Please paste a valid video URL.");
}

}  // namespace brelquin
