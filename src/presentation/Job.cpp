#include "presentation/Job.h"

#include <exception>
#include <string>

#include "platform/engine/Log.h"
#include "presentation/JobManager.h"

namespace kelvard {

std::shared_ptr<Job> Job::Make(platform::Routine routine) { return std::make_shared<Job>(std::move(routine)); }

std::shared_ptr<Job> Job::Make(platform::Routine routine, bool shouldStart) {
  auto job = Make(std::move(routine));
  if (shouldStart) job->Start();
  return job;
}

void Job::Start() {
  running_ = true;
  JobManager* host = JobManager::Instance();
  if (!host || host->StartRoutine(DoWork(shared_from_this())) == 0) {
    // No host to run on (the application is quitting): the job ends unrun.
    running_ = false;
    killed_ = true;
    JobComplete.Raise(true);
  }
}

namespace {
// Ends a job however its work routine ends: run out, stopped, or taken down
// with its host (the routine is then destroyed without a further step).
struct JobEnd {
  Job& job;
  bool& running;
  bool& killed;
  bool reported = false;
  void Report() {
    if (reported) return;
    reported = true;
    running = false;
    job.JobComplete.Raise(killed);
  }
  ~JobEnd() {
    if (reported) return;
    killed = true;
    Report();
  }
};
}  // namespace

platform::Routine Job::DoWork(std::shared_ptr<Job> self) {
  JobEnd end{*self, running_, killed_};
  co_await platform::NextFrame();
  while (running_) {
    if (paused_) {
      co_await platform::NextFrame();
      continue;
    }
    bool stepped = false;
    try {
      stepped = routine_.MoveNext();
    } catch (const std::exception& e) {
      platform::Debug::LogError(std::string("A job's routine failed: ") + e.what());
    }
    if (stepped) {
      co_await routine_.Current();
      continue;
    }
    if (childJobList && !childJobList->empty()) {
      co_await RunChildJobs();
      break;
    }
    running_ = false;
  }
  end.Report();
}

platform::Routine Job::RunChildJobs() {
  while (childJobList && !childJobList->empty()) {
    std::shared_ptr<Job> child = childJobList->back();
    childJobList->pop_back();
    child->running_ = true;
    co_await child->DoWork(child);
  }
}

}  // namespace kelvard
