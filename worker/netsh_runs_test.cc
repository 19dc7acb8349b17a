#include "worker/netsh_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "tests/support/alloc_probe.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "worker/netsh_waited.h"
#include "worker/worker_turn.h"

namespace {

// Runs named a, b, c... unless names are given.
std::vector<NetshRun> Runs(std::size_t count, const std::vector<std::u16string>& names = {}) {
  std::vector<NetshRun> runs;
  for (std::size_t n = 0; n < count; ++n) {
    // The x's keep rule names apart once letters repeat: run 0 is a, run 26 is ax, run 52 is axx.
    // Paths and arguments do repeat.
    const std::u16string letter(1, static_cast<char16_t>(u'a' + n % 26));
    runs.push_back(NetshRun{u"C:\\" + letter + u".exe", u"args " + letter,
                            n < names.size() ? names[n] : letter + std::u16string(n / 26, u'x')});
  }
  return runs;
}

// Each run for a program of its own, the selection's only ones.
RunPrograms EachItsOwn(const std::vector<NetshRun>& runs) {
  RunPrograms programs{runs.size(), {}};
  for (std::size_t n = 0; n < runs.size(); ++n) programs.owner.push_back(n);
  return programs;
}

std::vector<PathOutcome> RunOn(const std::vector<NetshRun>& runs, bool* cancelled,
                               void* job = FakeJobHandle()) {
  ResetFake();
  return RunNetshSideBySide(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), job, runs,
                            EachItsOwn(runs), cancelled);
}

void Reset() {
  ResetShell();
  ResetWorker();
}

std::size_t IndexOf(void* process) {
  for (std::size_t n = 0; n < Shell().netsh_starts.size(); ++n) {
    if (FakeProcessHandle(n) == process) return n;
  }
  ADD_FAILURE() << "a wait for a handle no start gave";
  return 0;
}

// The runs each wait waited for, by the rule names of the processes.
std::vector<std::vector<std::u16string>> NamesWaitedFor(const std::vector<NetshRun>& runs) {
  // A start's number serves as index into runs, which fits only where every run is started in the
  // order given.
  std::vector<std::vector<std::u16string>> waited;
  for (const std::vector<void*>& wait : Worker().waits) {
    std::vector<std::u16string> names;
    for (void* process : wait) names.push_back(runs[IndexOf(process)].rule_name);
    waited.push_back(names);
  }
  return waited;
}

std::size_t Count(const std::vector<PathOutcome>& outcomes, PathEnd end) {
  return static_cast<std::size_t>(std::count_if(
      outcomes.begin(), outcomes.end(), [end](const PathOutcome& o) { return o.end == end; }));
}

// 150 distinct names test the limit of four alone, nine runs over five names mix it with the name
// rule, and five runs of A must go one by one.
TEST(RunNetshSideBySide, AtMostFourAtOnceNeverOneRuleNameTwice) {
  const struct {
    const char* name;
    std::vector<NetshRun> runs;
  } cases[] = {
      {"150 paths", Runs(150)},
      {"shared names", Runs(9, {u"A", u"A", u"B", u"A", u"C", u"D", u"E", u"B", u"B"})},
      {"one name", Runs(5, {u"A", u"A", u"A", u"A", u"A"})},
  };
  for (const auto& c : cases) {
    Reset();
    bool cancelled = true;
    const std::vector<PathOutcome> outcomes = RunOn(c.runs, &cancelled);
    EXPECT_FALSE(cancelled) << c.name;
    ASSERT_EQ(outcomes.size(), c.runs.size()) << c.name;
    for (std::size_t n = 0; n < outcomes.size(); ++n) {
      EXPECT_EQ(outcomes[n].end, PathEnd::kDone) << c.name << " run " << n;
      EXPECT_EQ(outcomes[n].path, c.runs[n].path) << c.name << " run " << n;
    }
    std::size_t most = 0;
    for (const std::vector<std::u16string>& names : NamesWaitedFor(c.runs)) {
      most = std::max(most, names.size());
      EXPECT_EQ(std::set<std::u16string>(names.begin(), names.end()).size(), names.size())
          << c.name << ": two runs of one rule name at once";
    }
    EXPECT_LE(most, kMostNetshAtOnce) << c.name;
    // Runs of one name cannot overlap, so most stays 1 there. Elsewhere it must exceed 1, or
    // running one by one would pass too.
    if (c.name != std::string("one name")) {
      EXPECT_GT(most, 1u) << c.name;
    }
    // Started in order, each put into the job and closed once.
    std::vector<std::u16string> started;
    for (const FakeStart& start : Shell().netsh_starts) started.push_back(start.command_line);
    std::vector<void*> handles;
    for (std::size_t n = 0; n < c.runs.size(); ++n) {
      EXPECT_NE(started[n].find(c.runs[n].arguments), std::u16string::npos) << c.name;
      handles.push_back(FakeProcessHandle(n));
    }
    EXPECT_EQ(Worker().assigned, handles) << c.name;
    std::vector<void*> closed = Shell().closed_handles;
    // Handles are closed as processes end, which need not be the start order, so both lists are
    // sorted, but only after the check of assigned, which needs that order.
    std::sort(closed.begin(), closed.end());
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(closed, handles) << c.name;
    EXPECT_TRUE(Worker().terminated.empty()) << c.name;
  }
}

// Side by side, 150 runs of 250 ms take a quarter of the time one at a time.
TEST(RunNetshSideBySide, FourAtOnceTakeAQuarterOfTheTime) {
  Reset();
  const std::uint64_t start = Shell().now_ms;
  bool cancelled = false;
  RunOn(Runs(148), &cancelled);
  // 148 runs make 37 full rounds of four, at 250 ms each 9250 ms. 150 would need a 38th round for
  // the last two, which the integer division drops.
  EXPECT_EQ(Shell().now_ms - start, 148 / 4 * kFakeNetshMs);
}

// Each start shows its program's count among the selection's programs,
// not among the runs; the bar's second half counts programs done: at once
// those that need no run, then each once its last run has ended.
TEST(RunNetshSideBySide, ProgressCountsTheSelectionsPrograms) {
  const struct {
    const char* name;
    std::size_t runs;
    RunPrograms programs;
    std::vector<std::u16string> lines;
    std::vector<std::uint64_t> bar;  // of 2 steps per program
  } cases[] = {
      {"each run its own program", 2, {2, {0, 1}},
       {u"2|Program 1 of 2", u"3|C:\\a.exe", u"2|Program 2 of 2", u"3|C:\\b.exe"},
       {2, 3, 4}},
      {"three of five settled by the firewall, two runs for one program", 3, {5, {1, 3, 3}},
       {u"2|Program 2 of 5", u"3|C:\\a.exe", u"2|Program 4 of 5", u"3|C:\\b.exe",
        u"2|Program 4 of 5", u"3|C:\\c.exe"},
       {8, 9, 10}},
      {"nothing left to run", 0, {3, {}}, {}, {6}},
  };
  for (const auto& c : cases) {
    Reset();
    FakeWorkerPlatform().StartProgressDialog(u"t", u"c");
    Worker().lines.clear();
    bool cancelled = false;
    ResetFake();
    RunNetshSideBySide(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeJobHandle(),
                       Runs(c.runs), c.programs, &cancelled);
    EXPECT_EQ(Worker().lines, c.lines) << c.name;
    EXPECT_EQ(Worker().progress_done, c.bar) << c.name;
    EXPECT_EQ(Worker().progress_total,
              std::vector<std::uint64_t>(c.bar.size(), 2 * c.programs.count))
        << c.name;
  }
}

TEST(RunNetshSideBySide, ProgressCountInTheUsersNumbers) {
  Reset();
  EXPECT_EQ(ProgressCount(MessagesFor(FakeShellPlatform()), 149, 150), u"Program 150 of 150");
  // Counts as the user's locale writes them.
  Shell().thousands_separator = u".";
  EXPECT_EQ(ProgressCount(MessagesFor(FakeShellPlatform()), 999, 1500), u"Program 1.000 of 1.500");
}

// A netsh still running after its time is ended and gone before the worker
// goes on; the runs beside it are not held up.
TEST(RunNetshSideBySide, ANetshPastItsTimeIsEnded) {
  Reset();
  // Run times by start: 0 and 2 never end and keep two of the four places; run 4 starts once 1 or
  // 3 ends at 100 ms.
  Worker().netsh_ms = {kFakeNever, 100, kFakeNever, 100, 100};
  bool cancelled = false;
  const std::uint64_t start = Shell().now_ms;
  const std::vector<PathOutcome> outcomes = RunOn(Runs(5), &cancelled);
  const PathEnd expected[] = {PathEnd::kTimedOut, PathEnd::kDone, PathEnd::kTimedOut,
                              PathEnd::kDone, PathEnd::kDone};
  for (std::size_t n = 0; n < 5; ++n) EXPECT_EQ(outcomes[n].end, expected[n]) << n;
  EXPECT_EQ(Worker().terminated, (std::vector<void*>{FakeProcessHandle(0), FakeProcessHandle(2)}));
  // Ended at its time, not earlier, not much later.
  EXPECT_GE(Shell().now_ms - start, kNetshTimeoutMs);
  EXPECT_LT(Shell().now_ms - start, kNetshTimeoutMs + kCancelLookMs);
  // Terminated, waited for with a bound, then closed; in that order.
  std::vector<std::string> after;
  // Collects the calls from the first WaitForSingleObject on, so after[0] is that wait and
  // after[1] must close the handle. Handles closed earlier, for runs that ended by themselves, are
  // left out.
  bool seen = false;
  for (const std::string& call : Shell().calls) {
    seen = seen || call == "WaitForSingleObject";
    if (seen) after.push_back(call);
  }
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[1], "CloseHandle");
  EXPECT_EQ(Shell().wait_times[0], kStoppedWaitMs);
  EXPECT_EQ(Shell().closed_handles.size(), 5u);
  EXPECT_EQ(std::count(Shell().closed_handles.begin(), Shell().closed_handles.end(),
                       FakeProcessHandle(0)),
            1);
}

// In the case "during", runs 0 to 3 end at 250 ms and 4 to 7 start; the cancel at 300 ms lets
// those end at 500 ms, so 8 are done and 2 never start. In the case "after", all ten end by 750
// ms, before the cancel, so cancelled stays false.
TEST(RunNetshSideBySide, CancelStopsStartsAndWaitsForTheStarted) {
  const struct {
    const char* name;
    std::uint64_t cancel_after_ms;
    std::size_t done;  // of 10 runs of 250 ms
  } cases[] = {
      {"before", 0, 0},
      {"during", 300, 8},
      {"after", 10000, 10},
  };
  for (const auto& c : cases) {
    Reset();
    FakeWorkerPlatform().StartProgressDialog(u"t", u"c");
    Worker().cancel_at_ms = Shell().now_ms + c.cancel_after_ms;
    bool cancelled = false;
    const std::vector<PathOutcome> outcomes = RunOn(Runs(10), &cancelled);
    EXPECT_EQ(Count(outcomes, PathEnd::kDone), c.done) << c.name;
    EXPECT_EQ(Count(outcomes, PathEnd::kCancelled), 10 - c.done) << c.name;
    EXPECT_EQ(cancelled, c.done < 10) << c.name;
    // Only the done ones were started, each waited for to its end and closed.
    EXPECT_EQ(Shell().netsh_starts.size(), c.done) << c.name;
    EXPECT_EQ(Shell().closed_handles.size(), c.done) << c.name;
    EXPECT_TRUE(Worker().terminated.empty()) << c.name;
    for (std::size_t n = 0; n < 10; ++n) {
      EXPECT_EQ(outcomes[n].end, n < c.done ? PathEnd::kDone : PathEnd::kCancelled) << c.name;
    }
  }
}

TEST(RunNetshSideBySide, StartsThatFailAndWaitsThatFail) {
  Reset();
  Shell().create_error = 2;  // ERROR_FILE_NOT_FOUND
  bool cancelled = false;
  std::vector<PathOutcome> outcomes = RunOn(Runs(3), &cancelled);
  EXPECT_EQ(Count(outcomes, PathEnd::kNotStarted), 3u);
  for (const PathOutcome& outcome : outcomes) EXPECT_EQ(outcome.error, 2u);
  EXPECT_TRUE(Worker().waits.empty());
  EXPECT_EQ(Worker().progress_done.size(), 0u);  // no progress window here

  // A failing wait falls back to one process at a time, still bounded.
  Reset();
  Worker().waits_fail = true;
  // One entry per start: the wait's result, the exit code, and whether the code can be read. The
  // second does not end in time, so it alone is terminated.
  Shell().netsh_ends = {{kWaitObject0, 0, true}, {kWaitTimeout, 0, true}, {kWaitObject0, 5, true}};
  outcomes = RunOn(Runs(3), &cancelled);
  EXPECT_EQ(outcomes[0].end, PathEnd::kDone);
  EXPECT_EQ(outcomes[1].end, PathEnd::kTimedOut);
  EXPECT_EQ(outcomes[2].end, PathEnd::kFailed);
  EXPECT_EQ(outcomes[2].exit_code, 5u);
  EXPECT_EQ(Worker().terminated, std::vector<void*>{FakeProcessHandle(1)});
  EXPECT_EQ(Shell().closed_handles.size(), 3u);

  // Without a job, nothing is assigned to one.
  Reset();
  // RunWorker passes the null on when it gets no job, so the runs must go on without one.
  outcomes = RunOn(Runs(2), &cancelled, nullptr);
  EXPECT_EQ(Count(outcomes, PathEnd::kDone), 2u);
  EXPECT_TRUE(Worker().assigned.empty());
}

// A fault (here each allocation failing in turn) while runs are going
// leaves none running: each is ended or had ended, and every handle is
// closed once.
TEST(RunNetshSideBySide, AFaultLeavesNoNetshRunning) {
  const std::vector<NetshRun> runs = Runs(6);
  long failures = 0;
  // Fails allocation 0, then 1, and so on, until a round gets through without a failure; by then
  // each allocation of the run has failed once.
  for (long fail_at = 0;; ++fail_at) {
    Reset();
    Worker().netsh_ms = {100, kFakeNever, 300, 400, 500, 600};
    bool cancelled = false;
    bool failed = false;
    ArmAllocProbe(fail_at);
    try {
      RunOn(runs, &cancelled);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    // Disarmed before the checks, which may allocate themselves.
    DisarmAllocProbe();
    for (std::size_t n = 0; n < Shell().netsh_starts.size(); ++n) {
      void* process = FakeProcessHandle(n);
      EXPECT_EQ(std::count(Shell().closed_handles.begin(), Shell().closed_handles.end(), process), 1)
          << "allocation " << fail_at << ", run " << n;
      // Ended by itself if its start time plus its run time has passed on the fake clock: started
      // at 0 with 300 ms, it has ended from 300 on.
      const bool ended = Worker().netsh_ms[n] != kFakeNever &&
                         Shell().netsh_start_times[n] + Worker().netsh_ms[n] <= Shell().now_ms;
      const bool terminated = std::count(Worker().terminated.begin(), Worker().terminated.end(),
                                         process) == 1;
      EXPECT_TRUE(ended || terminated) << "allocation " << fail_at << ", run " << n;
    }
    if (!failed) break;
    ++failures;
  }
  // Shows that the probe did fire; otherwise the first round would pass and the loop would test
  // nothing.
  EXPECT_GT(failures, 3);
}

}  // namespace
