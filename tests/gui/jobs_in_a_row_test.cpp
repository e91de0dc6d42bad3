// Jobs one after the other leave nothing behind: what the window holds
// after hundreds of them (Tcl commands, variables, timers, descriptors,
// threads, children) is what it held before.
#include "gui/job_test_support.h"
#include "support/process_census.h"

#include <iostream>

namespace brelquin {
namespace {

class JobsInARowTest : public JobTest {
 protected:
  // On an X server of the test's own, where the window keeps the keyboard
  // focus: the verdicts are seen, so no desktop notice (and no notifier
  // thread) comes and goes on the side.
  std::optional<Screen> own_display() const override { return Screen{1280, 1024}; }

  long count(const std::string& script) const { return std::stol(eval("llength [" + script + "]")); }
  // Commands or variables (`what`) of every namespace, ours included.
  long in_all_namespaces(const std::string& what) const {
    return std::stol(eval("apply {{what} {\n"
                          "  set n 0; set todo [list ::]\n"
                          "  while {[llength $todo]} {\n"
                          "    set todo [lassign $todo ns]\n"
                          "    incr n [llength [info $what [string trimright $ns :]::*]]\n"
                          "    lappend todo {*}[namespace children $ns]\n"
                          "  }\n"
                          "  return $n\n"
                          "}} " + what));
  }

  struct Holdings {
    long commands, variables, timers;
    int fds, threads;
    std::size_t zombies;
    bool operator==(const Holdings&) const = default;
  };
  Holdings holdings() const {
    return {in_all_namespaces("commands"), in_all_namespaces("vars"), count("after info"),
            open_fd_count(),
            thread_count(), zombie_children().size()};
  }
  static std::string describe(const Holdings& h) {
    return std::to_string(h.commands) + " commands, " + std::to_string(h.variables) + " variables, " +
           std::to_string(h.timers) + " timers, " + std::to_string(h.fds) + " descriptors, " +
           std::to_string(h.threads) + " threads, " + std::to_string(h.zombies) + " zombies";
  }
};

TEST_F(JobsInARowTest, ThreeHundredJobsLeaveNothingBehind) {
  make_window_running("echo updated\n");
  // What is made once: Tcl's notifier thread (at the first wait for
  // events), the drop extension's commands (a moment after start).
  eval("update");
  ASSERT_TRUE(pump_until([&] { return !eval("package provide tkdnd").empty(); }));
  call({"focus", "-force", widget::url_entry});
  ASSERT_TRUE(pump_until([&] { return call({"focus"}) == widget::url_entry; }));
  const int threads_at_rest = thread_count();
  // The first job makes what is made once (the Stop button's commands).
  ASSERT_TRUE(run_update());
  ASSERT_TRUE(pump_until([&] { return thread_count() == threads_at_rest && zombie_children().empty(); }))
      << thread_count() << " threads, " << threads_at_rest << " at rest, " << zombie_children().size() << " zombies";
  const Holdings before = holdings();
  const long memory_before = resident_kib();

  for (int job = 0; job < 300; ++job) ASSERT_TRUE(run_update()) << "job " << job;
  EXPECT_EQ(status_text(), UPDATE_OK);

  // The last job's thread ends just after its verdict.
  Holdings after = holdings();
  pump_until([&] { return (after = holdings()) == before; });
  std::cout << "[ figures  ] before 300 jobs: " << describe(before) << ", " << memory_before
            << " KiB\n[ figures  ] after:          " << describe(after) << ", "
            << resident_kib() << " KiB\n";
  EXPECT_EQ(after.commands, before.commands) << "Tcl commands";
  EXPECT_EQ(after.variables, before.variables) << "Tcl variables";
  EXPECT_EQ(after.timers, before.timers) << "Tcl timers";
  EXPECT_EQ(after.fds, before.fds) << "open descriptors";
  EXPECT_EQ(after.threads, before.threads) << "threads";
  EXPECT_EQ(after.zombies, 0u) << "unreaped children";
}

}  // namespace
}  // namespace brelquin
