#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

// One background thread that runs posted jobs in order. The thread starts
// with the first job. Stopping drops the jobs not yet started, lets the
// running one finish and joins the thread; when the worker is stopped from
// one of its own jobs, the thread is let go instead and ends after that job.
// A job that throws is logged and the next one runs.
class CloudWorker {
 public:
  explicit CloudWorker(std::string name);
  ~CloudWorker();
  CloudWorker(const CloudWorker&) = delete;
  CloudWorker& operator=(const CloudWorker&) = delete;

  // False (and the job dropped) once stopped.
  bool Post(std::function<void()> job);
  void Stop();
  // True when nothing is queued or running, within the time.
  bool WaitIdle(std::chrono::milliseconds timeout);
  bool OnWorkerThread() const;

 private:
  struct State;
  static void Run(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace platform
