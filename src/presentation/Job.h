#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace kelvard {

// A routine run over frames on the shared job host (JobManager), started
// without a component of its own and followed to its end. The host steps
// the routine and waits for whatever each step asks (a frame, seconds,
// another routine).
class Job : public std::enable_shared_from_this<Job> {
 public:
  // Raised once when the job ends; true when it was killed (its host went
  // away with its scene, or it could not run at all).
  platform::Event<bool> JobComplete;
  std::optional<std::vector<std::shared_ptr<Job>>> childJobList;

  // A job that is not started.
  static std::shared_ptr<Job> Make(platform::Routine routine);
  // Started at once when shouldStart.
  static std::shared_ptr<Job> Make(platform::Routine routine, bool shouldStart);

  // Marks the job running and has the host run it.
  void Start();

  // True from Start until the job ends; clearing it stops the job at its next step.
  bool IsRunning() const { return running_; }
  void SetIsRunning(bool running) { running_ = running; }
  bool IsPaused() const { return paused_; }
  bool jobWasKilled() const { return killed_; }

  explicit Job(platform::Routine routine) : routine_(std::move(routine)) {}

 private:
  platform::Routine DoWork(std::shared_ptr<Job> self);
  platform::Routine RunChildJobs();

  platform::Routine routine_;
  bool running_ = false;
  bool paused_ = false;
  bool killed_ = false;
};

}  // namespace kelvard
