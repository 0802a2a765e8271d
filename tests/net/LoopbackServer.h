#pragma once

// A small web server on a free port of this computer, for the web client's
// tests: handlers are set per test, every request is recorded, and a hanging
// handler waits until the test (or the server's end) lets it go.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Dispatcher.h"

namespace kelvard::test {

struct SeenRequest {
  std::string method;
  std::string path;
  std::string query;  // "a=1&b=2" as sent
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;

  std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return value;
    }
    return {};
  }
  bool HasHeader(const std::string& name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() == name.size() &&
          std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
        return true;
    }
    return false;
  }
};

class LoopbackServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Listens on every address, so that a request the client should refuse
  // (plain http to 127.0.0.2) would reach it if the client sent it.
  LoopbackServer() {
    auto route = [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      Handler handler;
      {
        std::lock_guard lock(mutex_);
        handler = handler_;
      }
      if (handler) {
        handler(req, res);
      } else {
        res.set_content("{}", "application/json");
      }
    };
    server_.Get(".*", route);
    server_.Post(".*", route);
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("0.0.0.0");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    Release();
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void Answer(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  void Answer(int status, std::string body, std::string contentType = "application/json") {
    Answer([status, body = std::move(body), contentType = std::move(contentType)](const httplib::Request&,
                                                                                    httplib::Response& res) {
      res.status = status;
      res.set_content(body, contentType.c_str());
    });
  }
  // Requests wait, unanswered, until Release.
  void Hang() {
    {
      std::lock_guard lock(mutex_);
      released_ = false;
    }
    Answer([this](const httplib::Request&, httplib::Response& res) {
      {
        std::unique_lock lock(mutex_);
        ++hanging_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        --hanging_;
      }
      res.set_content("{}", "application/json");
    });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Waits (at most a few seconds, so a broken client fails the test instead of hanging it).
  bool WaitUntilHanging(int count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return hanging_ >= count; });
  }
  bool WaitUntilSeen(std::size_t count = 1) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return seen_.size() >= count; });
  }

  std::vector<SeenRequest> Seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::size_t SeenCount() const {
    std::lock_guard lock(mutex_);
    return seen_.size();
  }

 private:
  void Record(const httplib::Request& req) {
    SeenRequest seen;
    seen.method = req.method;
    seen.path = req.path;
    seen.body = req.body;
    seen.contentType = req.get_header_value("Content-Type");
    for (const auto& [key, value] : req.headers) seen.headers.emplace_back(key, value);
    std::string query;
    const auto mark = req.target.find('?');
    if (mark != std::string::npos) query = req.target.substr(mark + 1);
    seen.query = query;
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
    changed_.notify_all();
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Handler handler_;
  bool released_ = true;
  int hanging_ = 0;
  std::vector<SeenRequest> seen_;
};

// Runs the main thread's queue until pred holds; gives up after a few
// seconds of wall time so that a broken client fails instead of hanging.
inline bool PumpUntil(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    platform::MainThreadDispatcher::RunPending();
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// A port of this computer that nothing listens on: one the system just
// handed out and that was closed again.
inline int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

// Waits, without running the queue, until the worker has queued count
// deliveries for the main thread.
inline bool WaitUntilQueued(std::size_t count = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (platform::MainThreadDispatcher::PendingCount() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace kelvard::test
