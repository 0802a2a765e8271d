#pragma once

// The engine's web requests. Each request runs on the web worker thread; its
// result reaches the main thread through the MainThreadDispatcher, so game
// code sees an operation flip to done (and its callback run) only inside a
// frame. Only https is spoken, except plain http to this computer (127.0.0.1,
// localhost, ::1) for the development server; TLS peers are always verified.
// The log names a request by its method, endpoint and status only: never the
// query, body, headers or tokens.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

enum class Method { Get, Post };

struct WebRequest {
  Method method = Method::Get;
  std::string url;  // https only; http only to 127.0.0.1/localhost/::1
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;                                         // raw body (JSON); ignored when form is not empty
  std::vector<std::pair<std::string, std::string>> form;    // ordered form fields, sent url-encoded
  std::size_t maxReplyBytes = std::size_t{1} << 20;         // 4 << 20 for pictures
  std::string endpoint;                                     // what the log names (never the query or body)
  // The ceiling on the whole transfer; the connection itself must be made
  // within 15 s. A request over it fails with curl's time-out text.
  std::chrono::milliseconds timeLimit = std::chrono::seconds(120);
};

struct WebResponse {
  bool transportOk = false;  // no connection/protocol/data error and status < 400
  long status = 0;           // 0 when none
  std::string error;         // e.g. "HTTP/1.1 401 Unauthorized", "Couldn't connect to server"
  std::string body;          // bytes, also for error statuses (dropped when over the reply limit)
};

// One request, shared between the caller and the worker.
class WebOperation {
 public:
  struct State;
  explicit WebOperation(std::shared_ptr<State> state);
  WebOperation(const WebOperation&) = delete;
  WebOperation& operator=(const WebOperation&) = delete;

  // Flips on the main thread (through MainThreadDispatcher), never elsewhere.
  bool IsDone() const;
  // Valid once IsDone.
  const WebResponse& Response() const;
  // A cancelled operation never becomes done and runs no callback. Main thread.
  void Cancel();
  bool IsCancelled() const;

 private:
  std::shared_ptr<State> state_;
};

class WebClient {
 public:
  using Callback = std::function<void(const WebResponse&)>;

  // Starts the request on the worker; onDone (optional) runs on the main
  // thread when it is done. A request the client refuses (not https, a bad
  // address) is sent nowhere and completes with the reason as its error.
  // The request runs to its end whether or not the caller keeps the
  // operation; Cancel is the way to drop it.
  static std::shared_ptr<WebOperation> Send(WebRequest request, Callback onDone = {});

  // An operation that completes with the reason as its error, sending
  // nothing (for a request its maker will not send).
  static std::shared_ptr<WebOperation> Refuse(WebRequest request, std::string reason, Callback onDone = {});

  // RFC 3986: every byte but the unreserved characters as %XX.
  static std::string PercentEncodeSegment(std::string_view text);
  // application/x-www-form-urlencoded in the given order ("a=1&b=x%20y").
  static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

  // Why the address may not be requested, or empty when it may.
  static std::string RefusalReason(std::string_view url);

  // Replaces the network, for tests of the game's callers: each request that
  // passes the address checks is handed to transport at once (on the calling
  // thread) and its answer is delivered through the dispatcher like a real
  // reply; nullopt stands for a server that never answers. Empty restores
  // the network.
  using Transport = std::function<std::optional<WebResponse>(const WebRequest&)>;
  static void SetTransportForTests(Transport transport);

  // Cancels every request in flight (engine teardown): none of them delivers.
  static void CancelAll();
  // Cancels everything and stops the worker thread; the next Send starts a
  // new one. Also done at process exit.
  static void Shutdown();
  // Requests the worker holds (queued or on the wire).
  static std::size_t InFlightCount();
};

}  // namespace platform::net
