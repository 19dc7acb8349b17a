#include "worker/netsh_runs.h"

#include <algorithm>
#include <optional>

#include "texts/messages.h"
#include "worker/netsh_waited.h"
#include "worker/worker_turn.h"

namespace {

struct Running {
  std::size_t run;
  void* process;
  std::uint64_t started_ms;
};

// Ends a netsh that ran too long and waits until it is gone: a rule it may
// still add must not come after the worker has gone on.
PathOutcome Stop(const ShellPlatform& shell, const WorkerPlatform& worker, void* process) {
  worker.TerminateProcess(process, 1);
  shell.WaitForSingleObject(process, kStoppedWaitMs);
  PathOutcome outcome;
  outcome.end = PathEnd::kTimedOut;
  return outcome;
}

class Runs {
 public:
  Runs(const Platform& platform, const ShellPlatform& shell, const WorkerPlatform& worker,
       void* job, const std::vector<NetshRun>& runs, const RunPrograms& programs)
      : platform_(platform), shell_(shell), worker_(worker), job_(job), runs_(runs),
        programs_(programs), messages_(MessagesFor(shell)), outcomes_(runs.size()),
        runs_left_(programs.count) {
    for (std::size_t n = 0; n < runs.size(); ++n) {
      outcomes_[n].path = runs[n].path;
      ++runs_left_[programs.owner[n]];
    }
    finished_ = static_cast<std::size_t>(std::count(runs_left_.begin(), runs_left_.end(), 0));
    // Between a start and its place here nothing may allocate (and fail).
    running_.reserve(kMostNetshAtOnce);
  }
  // On a fault (an exception) runs may still be going: ended here, since the
  // job may not hold them (a job inside a job is refused before Windows 8).
  ~Runs() {
    for (const Running& running : running_) {
      worker_.TerminateProcess(running.process, 1);
      shell_.CloseHandle(running.process);
    }
  }
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  std::vector<PathOutcome> Run(bool* cancelled) {
    ShowFinished();
    for (;;) {
      worker_.Heartbeat();  // each of its waits is bounded
      if (!cancelled_ && worker_.HasUserCancelled()) cancelled_ = true;
      StartWhatMay();
      if (running_.empty()) break;  // all started and ended, or cancelled
      WaitForOne();
    }
    for (std::size_t n = next_; n < runs_.size(); ++n) outcomes_[n].end = PathEnd::kCancelled;
    *cancelled = next_ < runs_.size();
    return std::move(outcomes_);
  }

 private:
  bool NameRunning(const std::u16string& rule_name) const {
    return std::any_of(running_.begin(), running_.end(), [&](const Running& running) {
      return runs_[running.run].rule_name == rule_name;
    });
  }

  void StartWhatMay() {
    while (!cancelled_ && next_ < runs_.size() && running_.size() < kMostNetshAtOnce &&
           !NameRunning(runs_[next_].rule_name)) {
      const std::size_t n = next_++;
      worker_.SetLine(2, ProgressCount(messages_, programs_.owner[n], programs_.count).c_str());
      worker_.SetLine(3, runs_[n].path.c_str());
      void* process = nullptr;
      if (std::optional<PathOutcome> refused =
              StartNetsh(platform_, shell_, runs_[n].arguments, &process)) {
        Finish(n, std::move(*refused));
        continue;
      }
      if (job_ != nullptr) worker_.AssignProcessToJobObject(job_, process);
      running_.push_back(Running{n, process, shell_.GetTickCount64()});
    }
  }

  // The bar past the firewall's half: the programs whose runs have all ended.
  void ShowFinished() const { ShowSteps(worker_, programs_.count + finished_, programs_.count); }

  void Finish(std::size_t run, PathOutcome outcome) {
    outcome.path = runs_[run].path;
    outcomes_[run] = std::move(outcome);
    if (--runs_left_[programs_.owner[run]] == 0) {
      ++finished_;
      ShowFinished();
    }
  }

  void End(std::size_t at, PathOutcome outcome) {
    const Running ended = running_[at];
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(at));
    shell_.CloseHandle(ended.process);
    Finish(ended.run, std::move(outcome));
  }

  // Waits until a run ends, its time is up, or it is time to look at the
  // Cancel button again; the oldest run's time is up first.
  void WaitForOne() {
    const std::uint64_t now = shell_.GetTickCount64();
    const std::uint64_t deadline = running_.front().started_ms + kNetshTimeoutMs;
    if (now >= deadline) {
      End(0, Stop(shell_, worker_, running_.front().process));
      return;
    }
    const auto slice = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(deadline - now, kCancelLookMs));
    std::vector<void*> handles(running_.size());
    std::transform(running_.begin(), running_.end(), handles.begin(),
                   [](const Running& running) { return running.process; });
    const auto count = static_cast<std::uint32_t>(handles.size());
    const std::uint32_t waited = worker_.MsgWaitForMultipleObjects(count, handles.data(), slice);
    if (waited < kWaitObject0 + count) {
      End(waited - kWaitObject0, EndedNetsh(shell_, handles[waited - kWaitObject0]));
    } else if (waited != kWaitTimeout) {
      // The wait itself failed: wait for the oldest run alone, to its end
      // or its time.
      void* oldest = running_.front().process;
      const std::uint32_t alone = shell_.WaitForSingleObject(
          oldest, static_cast<std::uint32_t>(deadline - now));
      End(0, alone == kWaitObject0 ? EndedNetsh(shell_, oldest) : Stop(shell_, worker_, oldest));
    }
  }

  const Platform& platform_;
  const ShellPlatform& shell_;
  const WorkerPlatform& worker_;
  void* job_;
  const std::vector<NetshRun>& runs_;
  const RunPrograms& programs_;
  const Messages messages_;
  std::vector<PathOutcome> outcomes_;
  std::vector<std::size_t> runs_left_;  // for each program, its runs not ended yet
  std::vector<Running> running_;  // oldest first
  std::size_t next_ = 0;
  std::size_t finished_ = 0;  // programs whose runs have all ended, or that have none
  bool cancelled_ = false;
};

}  // namespace

std::u16string ProgressCount(const Messages& messages, std::size_t n, std::size_t total) {
  return Text(messages, IDS_PROGRESS_COUNT, {Number(messages, n + 1), Number(messages, total)});
}

void ShowSteps(const WorkerPlatform& worker, std::uint64_t steps, std::size_t programs) {
  worker.SetProgress64(steps, kStepsPerProgram * programs);
}

std::vector<PathOutcome> RunNetshSideBySide(const Platform& platform, const ShellPlatform& shell,
                                            const WorkerPlatform& worker, void* job,
                                            const std::vector<NetshRun>& runs,
                                            const RunPrograms& programs, bool* cancelled) {
  return Runs(platform, shell, worker, job, runs, programs).Run(cancelled);
}
