/*
 * Runs jobs one at a time on a lazily started thread. Post, Stop, WaitIdle and the thread's loop
 * in Run meet in a shared State guarded by its mutex; the thread owns a share of it, so it can
 * outlast the worker object. wake signals new work or a stop, idle signals that nothing is left to
 * do.
 */
#include "platform/services/cloud/CloudWorker.h"

#include "platform/engine/Log.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace platform {

struct CloudWorker::State {
  std::string name;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> jobs;
  bool running = false;  // a job is being run
  bool stopped = false;
  bool started = false;
  std::thread::id threadId;
};

CloudWorker::CloudWorker(std::string name) : state_(std::make_shared<State>()) { state_->name = std::move(name); }

CloudWorker::~CloudWorker() { Stop(); }

bool CloudWorker::Post(std::function<void()> job) {
  if (!job) return false;
  std::lock_guard lock(state_->mutex);
  if (state_->stopped) return false;
  state_->jobs.push_back(std::move(job));
  if (!state_->started) {
    state_->started = true;
    auto state = state_;
    // Started with the mutex held, so Run cannot take a job before threadId is set.
    thread_ = std::thread([state] { Run(state); });
    state_->threadId = thread_.get_id();
  }
  state_->wake.notify_one();
  return true;
}

void CloudWorker::Stop() {
  std::thread thread;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
    state_->jobs.clear();
    thread = std::move(thread_);
  }
  state_->wake.notify_all();
  state_->idle.notify_all();
  if (!thread.joinable()) return;
  // A thread cannot join itself, which happens when a job releases the last owner of the worker.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // the thread holds its own share of the state and ends after this job
  } else {
    thread.join();
  }
}

bool CloudWorker::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  // The running flag is needed because a job leaves the queue before it runs.
  return state_->idle.wait_for(lock, timeout, [&] { return state_->jobs.empty() && !state_->running; });
}

bool CloudWorker::OnWorkerThread() const {
  std::lock_guard lock(state_->mutex);
  return state_->started && state_->threadId == std::this_thread::get_id();
}

void CloudWorker::Run(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->wake.wait(lock, [&] { return state->stopped || !state->jobs.empty(); });
    // Tested before the queue is touched, so a stop wins over waiting jobs.
    if (state->stopped) break;
    auto job = std::move(state->jobs.front());
    state->jobs.pop_front();
    state->running = true;
    // Jobs run unlocked, so they may post further jobs or stop the worker.
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Debug::LogError("[" + state->name + "] a background job failed: " + e.what());
    } catch (...) {
      Debug::LogError("[" + state->name + "] a background job failed");
    }
    job = nullptr;  // its captures are released before the worker counts as idle
    lock.lock();
    state->running = false;
    if (state->jobs.empty()) state->idle.notify_all();
  }
  state->running = false;
  state->idle.notify_all();
}

}  // namespace platform
