/*
 * Sends HTTP requests on one background thread and hands each result back on the main thread. Send
 * checks the address and headers, records the operation in the Service and passes its shared state
 * to the Worker, whose loop drives all transfers through one libcurl multi handle. A finished
 * transfer becomes a WebResponse that travels through MainThreadDispatcher to Complete, which
 * stores it and runs the callback. Refused requests and test answers take that same last step.
 * Cancelling sets an atomic flag that the worker, the body callback and Complete each check, so a
 * result already queued is dropped too.
 */
#include "platform/net/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/os/Dispatcher.h"

namespace platform::net {

// Shared by the caller's WebOperation, the worker's queue or Transfer, and the queued delivery. A
// caller may therefore drop its handle and the request still runs to its callback.
struct WebOperation::State {
  WebRequest request;             // written before the worker sees it, then only read
  WebClient::Callback onDone;     // main thread only
  // Set by the main thread and read by the worker, hence atomic. Once set it stays set, and done
  // then stays false.
  std::atomic<bool> cancelled{false};
  bool done = false;              // main thread only
  WebResponse response;           // main thread only: the worker hands its result over in the delivery
};

namespace {

// 15 seconds to get connected, counted apart from the request's own timeLimit, which covers the
// whole transfer.
constexpr long kConnectTimeoutMs = 15000;
// How long the worker sleeps when nothing happens; a new request or a cancel wakes it at once.
constexpr int kIdlePollMs = 1000;

const char* MethodName(Method method) { return method == Method::Post ? "POST" : "GET"; }

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter: tolower is undefined for a negative char.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Spelled out as ASCII ranges so that the locale cannot change the result. Both encoders below
// rely on it.
bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// The reason phrases of the statuses a web API answers with, for a reply
// whose status line carries none (HTTP/2 has no reason phrase).
std::string_view ReasonPhrase(long status) {
  static constexpr std::pair<long, std::string_view> kReasons[] = {
      {400, "Bad Request"},       {401, "Unauthorized"},       {402, "Payment Required"},
      {403, "Forbidden"},         {404, "Not Found"},          {405, "Method Not Allowed"},
      {408, "Request Timeout"},   {409, "Conflict"},           {410, "Gone"},
      {413, "Payload Too Large"}, {415, "Unsupported Media Type"}, {422, "Unprocessable Entity"},
      {429, "Too Many Requests"}, {500, "Internal Server Error"},  {501, "Not Implemented"},
      {502, "Bad Gateway"},       {503, "Service Unavailable"},    {504, "Gateway Timeout"},
  };
  for (const auto& [code, reason] : kReasons)
    if (code == status) return reason;
  // Reached only with statuses of 400 and up, as ResultOf asks for no others: 418 gives "Client
  // Error", 599 gives "Server Error".
  return status < 500 ? "Client Error" : "Server Error";
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return std::string(text);
}

// "HTTP/1.1 401 Unauthorized": the server's own status line when it names a
// reason, else one made from the status.
std::string StatusText(const std::string& statusLine, long status) {
  // A reason exists when something follows the second blank. In "HTTP/1.1 401 Unauthorized" the
  // blanks are at 8 and 12 and text starts at 13, so the line is returned whole. "HTTP/2 404" has
  // one blank and becomes "HTTP/2 404 Not Found".
  const auto first = statusLine.find(' ');
  const auto second = first == std::string::npos ? std::string::npos : statusLine.find(' ', first + 1);
  if (second != std::string::npos && second + 1 < statusLine.size()) return statusLine;
  // An empty status line has no blank, so the version falls back to HTTP/1.1.
  std::string version = first == std::string::npos ? "HTTP/1.1" : statusLine.substr(0, first);
  if (version.rfind("HTTP/", 0) != 0) version = "HTTP/1.1";
  return version + " " + std::to_string(status) + " " + std::string(ReasonPhrase(status));
}

std::string ReplyTooLarge(std::size_t limit) {
  return "Reply larger than the limit of " + std::to_string(limit) + " bytes";
}

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Returns an empty string when the part is absent or cannot be read; callers cannot tell the two
// apart. libcurl allocates the text, so it must go back through curl_free, which the deleter does
// even if the copy throws.
std::string UrlPart(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  std::unique_ptr<char, CurlTextDeleter> text(raw);
  return std::string(text.get());
}

std::string HostOf(std::string_view address) {
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK) return {};
  return UrlPart(url.get(), CURLUPART_HOST);
}

// The log's name of a request: its endpoint, else the host alone (a path may
// hold an id or a code).
std::string LogName(const WebRequest& request) {
  if (!request.endpoint.empty()) return request.endpoint;
  const std::string host = HostOf(request.url);
  return host.empty() ? std::string("(no address)") : host;
}

// Writes only method, log name and status. Status 0 means that no reply arrived, as with a refused
// request, and is logged as "no status".
void LogDelivery(const WebRequest& request, const WebResponse& response) {
  const std::string status = response.status > 0 ? std::to_string(response.status) : std::string("no status");
  Debug::Log(std::string("web: ") + MethodName(request.method) + " " + LogName(request) + " " + status);
}

using StatePtr = std::shared_ptr<WebOperation::State>;

// One transfer on the wire, owned by the worker thread.
struct Transfer {
  // The handle may be null when libcurl cannot create one; Begin checks for that before using it.
  Transfer(CURLM* multi, StatePtr s) : multi(multi), state(std::move(s)), easy(curl_easy_init()) {}
  ~Transfer() {
    if (easy != nullptr) {
      // The handle must leave the multi handle before it is cleaned up, and the header list is
      // freed last because libcurl keeps using the caller's list without copying it.
      if (added) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    curl_slist_free_all(headers);
  }
  // libcurl holds this object's address as the callbacks' user pointer, so it must stay where it
  // was made; the worker keeps it behind a unique_ptr for that reason.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  CURLM* multi;
  StatePtr state;
  CURL* easy;
  curl_slist* headers = nullptr;
  bool added = false;
  // The POST body. libcurl reads it in place during the transfer, so it has to live as long as the
  // handle.
  std::string upload;
  std::string statusLine;
  std::string body;
  // Tells ResultOf that OnBody stopped the transfer over its size, since libcurl reports just a
  // write error.
  bool overLimit = false;
};

// Called on the worker thread from curl_multi_perform, once for each piece of the body. Returning
// a count other than the bytes received makes libcurl abort the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (t->state->cancelled.load(std::memory_order_relaxed)) return 0;  // aborts the transfer
  // A reply of exactly the limit passes: with a limit of 100 and 90 bytes held, 10 more are kept
  // but 11 more end the transfer. What was collected is freed at once.
  if (t->body.size() + bytes > t->state->request.maxReplyBytes) {
    t->overLimit = true;
    t->body.clear();
    t->body.shrink_to_fit();
    return 0;
  }
  t->body.append(data, bytes);
  return bytes;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  // libcurl passes one header line per call without a terminating zero, so the length must come
  // from the two counts.
  const std::string_view line(data, bytes);
  // A later status line (after "100 Continue") replaces the earlier one.
  if (line.rfind("HTTP/", 0) == 0) t->statusLine = Trimmed(line);
  return bytes;
}

// Turns the transfer's end into a response, moving the body out, so it can be called once per
// transfer. The status is filled in even when an error is set, if a status line had arrived.
WebResponse ResultOf(Transfer& t, CURLcode code) {
  WebResponse r;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
  // Tested first, because stopping in OnBody also makes code an error, and its general text would
  // hide the real reason.
  if (t.overLimit || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = ReplyTooLarge(t.state->request.maxReplyBytes);
  } else if (code != CURLE_OK) {
    r.error = curl_easy_strerror(code);
  } else if (r.status >= 400) {
    // The body is kept here, since a web API often explains the error in it. Other failures drop
    // whatever part had arrived.
    r.error = StatusText(t.statusLine, r.status);
    r.body = std::move(t.body);
  } else {
    // Any complete reply below 400 lands here, redirects included, because they are not followed.
    r.transportOk = true;
    r.body = std::move(t.body);
  }
  return r;
}

// Owns the thread and the multi handle. Other threads touch only the queue and the stop flag, both
// under mutex_, and curl_multi_wakeup, the one multi call libcurl allows from another thread.
class Worker {
 public:
  Worker() : multi_(curl_multi_init()) {
    if (multi_ == nullptr) throw std::runtime_error("the web client could not start");
    // Started last, when the other members are ready, because Run uses them immediately.
    thread_ = std::thread([this] { Run(); });
  }
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    // Without the wake the join could wait out a whole poll of up to a second. The multi handle is
    // cleaned up only after the join, when Run has already released its transfers.
    curl_multi_wakeup(multi_);
    thread_.join();
    incoming_.clear();
    curl_multi_cleanup(multi_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Add(StatePtr state) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(state));
    }
    // Woken after the lock is released, so the worker does not wake only to wait for the mutex.
    curl_multi_wakeup(multi_);
  }
  void Wake() { curl_multi_wakeup(multi_); }

 private:
  void Run() {
    // Local to the worker thread and so without a lock. Keyed by the easy handle, which is how
    // libcurl names a finished transfer.
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    for (;;) {
      std::vector<StatePtr> fresh;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        // Takes the whole queue in one swap, so starting transfers does not hold up a thread
        // calling Add.
        fresh.swap(incoming_);
      }
      for (auto& state : fresh) {
        // Cancelled while still queued, so it never reaches the network.
        if (state->cancelled) continue;
        auto transfer = Begin(std::move(state));
        if (transfer) active.emplace(transfer->easy, std::move(transfer));
      }
      // Erasing destroys the Transfer, whose destructor takes the handle off the multi handle and
      // ends the connection's work. A cancel arriving after this line is caught by OnBody, the
      // next turn or Complete.
      std::erase_if(active, [](const auto& entry) { return entry.second->state->cancelled.load(); });

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = active.find(msg->easy_handle);
        if (it == active.end()) continue;
        // The result is read before the erase: removing the handle invalidates msg, and ResultOf
        // still needs the easy handle for the status.
        Deliver(it->second->state, ResultOf(*it->second, msg->data.result));
        active.erase(it);
      }
      // Sleeps until a socket is ready, a libcurl timer is due or a wakeup comes. A wakeup sent
      // before this call makes it return at once, so a request added since the swap is not left
      // waiting.
      curl_multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
    }
    // Stopping: whatever is still on the wire is dropped undelivered.
    active.clear();
  }

  // Returns null when the transfer could not start. The failure has then already been delivered,
  // so the caller has nothing to report.
  std::unique_ptr<Transfer> Begin(StatePtr state) {
    auto t = std::make_unique<Transfer>(multi_, std::move(state));
    // Read through t, because state was moved into the Transfer on the line before.
    const WebRequest& request = t->state->request;
    if (t->easy == nullptr) {
      WebResponse failed;
      failed.error = "The web client could not start a request";
      Deliver(t->state, std::move(failed));
      return nullptr;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Send checks only the address it was given; a redirect could lead to one that RefusalReason
    // would refuse.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeLimit.count()));
    // Requests to this computer never go through a proxy.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Kelvard/" KELVARD_VERSION);
    // Stops a reply whose announced length is already too large; OnBody covers one that announces
    // none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxReplyBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());

    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
      hasContentType = hasContentType || EqualsNoCase(name, "content-type");
      t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
    }
    if (request.method == Method::Post) {
      // A non-empty form wins over request.body. The caller's own Content-Type, in whatever case,
      // replaces the default one.
      if (!request.form.empty()) {
        t->upload = WebClient::FormEncode(request.form);
        if (!hasContentType)
          t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
      } else {
        t->upload = request.body;
      }
      // The body goes at once; waiting for "100 Continue" only costs a round trip.
      t->headers = curl_slist_append(t->headers, "Expect:");
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->upload.data());
      // The explicit size lets a body contain zero bytes; otherwise libcurl would measure it as a
      // C string.
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->upload.size()));
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
      WebResponse failed;
      failed.error = "The web client could not start a request";
      Deliver(t->state, std::move(failed));
      return nullptr;
    }
    // Set only after success, so that the destructor does not remove a handle that was never
    // added.
    t->added = true;
    return t;
  }

  static void Deliver(const StatePtr& state, WebResponse response);

  CURLM* multi_;
  std::mutex mutex_;
  bool stopping_ = false;
  std::vector<StatePtr> incoming_;
  std::thread thread_;
};

// The process's web service: the worker (started on first use) and the
// operations not yet delivered, which CancelAll reaches.
struct Service {
  Service() {
    // Made first, so it outlives this service at exit: the worker's last
    // deliveries go into it.
    MainThreadDispatcher::PendingCount();
    // Runs inside the static's one-time construction, before a worker exists; the destructor
    // undoes it after the worker has been joined.
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  ~Service();

  // Hands the request to the worker, starting one when none runs.
  void Submit(StatePtr state) {
    // Held across the check and the creation, so two callers cannot start two workers. Add takes
    // the worker's mutex inside this one; the worker thread itself does not take this one.
    std::lock_guard lock(mutex);
    if (!worker) worker = std::make_unique<Worker>();
    worker->Add(std::move(state));
  }
  void Track(const StatePtr& state) {
    std::lock_guard lock(mutex);
    // Clears entries whose operation died unanswered, for example when a test transport gave no
    // answer and the caller let go of the handle.
    std::erase_if(open, [](const auto& weak) { return weak.expired(); });
    open.push_back(state);
  }
  void Untrack(const WebOperation::State* state) {
    std::lock_guard lock(mutex);
    std::erase_if(open, [state](const auto& weak) {
      auto s = weak.lock();
      return !s || s.get() == state;
    });
  }
  // Marks every open operation cancelled and hands back their callbacks, to
  // be destroyed outside the lock.
  std::vector<WebClient::Callback> CancelOpen() {
    std::vector<WebClient::Callback> dropped;
    std::lock_guard lock(mutex);
    for (const auto& weak : open) {
      if (auto s = weak.lock()) {
        s->cancelled = true;
        dropped.push_back(std::move(s->onDone));
        // A moved-from function is left in an unspecified state, so it is emptied explicitly.
        s->onDone = nullptr;
      }
    }
    open.clear();
    return dropped;
  }
  void Stop() {
    auto dropped = CancelOpen();
    std::unique_ptr<Worker> stopping;
    {
      std::lock_guard lock(mutex);
      // Moved out under the lock but joined outside it, so other calls need not wait for the
      // thread. A later Submit finds no worker and starts a new one.
      stopping = std::move(worker);
    }
    stopping.reset();  // joins the thread
  }
  // Includes refused and finished requests still waiting in the dispatcher, since only Complete or
  // a cancel takes them off the list.
  std::size_t OpenCount() {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(std::count_if(open.begin(), open.end(), [](const auto& weak) {
      auto s = weak.lock();
      return s && !s->cancelled;
    }));
  }

  // Guards worker, open and fake.
  std::mutex mutex;
  std::unique_ptr<Worker> worker;
  // Weak, so the list does not itself keep an operation alive.
  std::vector<std::weak_ptr<WebOperation::State>> open;
  WebClient::Transport fake;
};

// Lets CancelAll, Shutdown and InFlightCount do nothing when no request was ever made, instead of
// creating the service just to find it empty.
std::atomic<bool> gServiceMade{false};

Service& TheService() {
  static Service service;
  gServiceMade = true;
  return service;
}

Service::~Service() {
  Stop();
  gServiceMade = false;
  curl_global_cleanup();
}

// Runs on the main thread, inside the dispatcher's turn.
void Complete(const StatePtr& state, WebResponse response) {
  // A cancel may come after the worker queued its result; this check is what keeps the callback
  // from running then.
  if (state->cancelled || state->done) return;
  state->response = std::move(response);
  state->done = true;
  // Untracked and marked done before the callback, which therefore sees a finished operation and
  // an InFlightCount without it.
  TheService().Untrack(state.get());
  LogDelivery(state->request, state->response);
  // Moving the callback out frees its captures when this returns. A callback that holds its own
  // operation would otherwise keep both alive in a cycle.
  auto callback = std::move(state->onDone);
  state->onDone = nullptr;
  if (callback) callback(state->response);
}

void Worker::Deliver(const StatePtr& state, WebResponse response) {
  // Runs on the worker thread, which leaves state->response alone and lets the queued call carry
  // the result to the main thread.
  MainThreadDispatcher::Enqueue(
      [state, response = std::move(response)]() mutable { Complete(state, std::move(response)); });
}

}  // namespace

WebOperation::WebOperation(std::shared_ptr<State> state) : state_(std::move(state)) {}

bool WebOperation::IsDone() const { return state_->done; }

// Holds a default response until IsDone is true, and keeps it if the operation is cancelled.
const WebResponse& WebOperation::Response() const { return state_->response; }

bool WebOperation::IsCancelled() const { return state_->cancelled; }

void WebOperation::Cancel() {
  // Cancelling twice, or after delivery, changes nothing.
  if (state_->done || state_->cancelled) return;
  state_->cancelled = true;
  // Declared before the lock below and so destroyed after it is released. A captured object whose
  // destructor calls the web client would otherwise lock the same mutex twice.
  auto dropped = std::move(state_->onDone);
  state_->onDone = nullptr;
  auto& service = TheService();
  service.Untrack(state_.get());
  std::lock_guard lock(service.mutex);
  // The worker then drops the transfer now instead of at its next turn. There is no worker after
  // Shutdown, or when only a test transport has been used.
  if (service.worker) service.worker->Wake();
}

// An empty result means the address may be requested.
std::string WebClient::RefusalReason(std::string_view address) {
  std::unique_ptr<CURLU, CurlUrlDeleter> url(curl_url());
  if (!url || address.empty() || curl_url_set(url.get(), CURLUPART_URL, std::string(address).c_str(), 0) != CURLUE_OK) {
    return "Refused: not a web address";
  }
  const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
  const std::string host = UrlPart(url.get(), CURLUPART_HOST);
  if (EqualsNoCase(scheme, "https")) return {};
  if (EqualsNoCase(scheme, "http")) {
    // Compares the whole host, so "localhost.example" does not pass as "localhost". libcurl
    // returns an IPv6 host with its brackets, hence "[::1]".
    for (std::string_view loopback : {"127.0.0.1", "localhost", "[::1]"})
      if (EqualsNoCase(host, loopback)) return {};
    return "Refused: plain http to " + host + "; only https is used away from this computer";
  }
  return "Refused: only https addresses are requested";
}

std::shared_ptr<WebOperation> WebClient::Send(WebRequest request, Callback onDone) {
  auto& service = TheService();
  std::string refusal = RefusalReason(request.url);
  if (refusal.empty()) {
    for (const auto& [name, value] : request.headers) {
      // Headers are joined as "name: value", so a value of "1\r\nX-B: 2" would turn into two
      // headers, and a colon in the name would move the point where the value begins.
      if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        refusal = "Refused: a request header is not a single line";
        break;
      }
    }
  }
  if (!refusal.empty()) return Refuse(std::move(request), std::move(refusal), std::move(onDone));
  auto state = std::make_shared<WebOperation::State>();
  state->request = std::move(request);
  state->onDone = std::move(onDone);
  // Tracked before it is handed over, so that CancelAll can reach it from the start.
  service.Track(state);
  WebClient::Transport fake;
  {
    std::lock_guard lock(service.mutex);
    // Copied under the lock and called outside it, so a test transport may itself use the web
    // client.
    fake = service.fake;
  }
  if (fake) {
    // Without an answer the operation simply stays open, which lets a test look at a pending or
    // cancelled request.
    if (auto answer = fake(state->request)) {
      MainThreadDispatcher::Enqueue([state, answer = std::move(*answer)]() mutable { Complete(state, std::move(answer)); });
    }
  } else {
    service.Submit(state);
  }
  return std::make_shared<WebOperation>(std::move(state));
}

void WebClient::SetTransportForTests(Transport transport) {
  auto& service = TheService();
  std::lock_guard lock(service.mutex);
  // An empty transport sends later requests to the worker again.
  service.fake = std::move(transport);
}

// Delivers the reason through the dispatcher like any other result, so the caller gets its
// operation before the callback runs and needs no separate path for refusals.
std::shared_ptr<WebOperation> WebClient::Refuse(WebRequest request, std::string reason, Callback onDone) {
  auto state = std::make_shared<WebOperation::State>();
  state->request = std::move(request);
  state->onDone = std::move(onDone);
  TheService().Track(state);
  WebResponse refused;
  refused.error = std::move(reason);
  MainThreadDispatcher::Enqueue([state, refused = std::move(refused)]() mutable { Complete(state, std::move(refused)); });
  return std::make_shared<WebOperation>(std::move(state));
}

std::string WebClient::PercentEncodeSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (IsUnreserved(c)) {
      out += c;
    } else {
      const auto u = static_cast<unsigned char>(c);
      out += '%';
      // The high four bits, then the low four: "/" is 0x2F and becomes "%2F". Text in UTF-8 is
      // encoded byte by byte, so one letter may give several groups.
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

std::string WebClient::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  // An HTML form's encoding: unreserved characters as they are, a blank as
  // "+", every other byte as %XX.
  auto encode = [](std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      if (IsUnreserved(c)) {
        out += c;
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += kHex[u >> 4];
        out += kHex[u & 15];
      }
    }
    return out;
  };
  std::string out;
  for (const auto& [name, value] : fields) {
    // Empty only before the first field, as each field adds at least "=". The fields q = "a b" and
    // x = "1&2" give "q=a+b&x=1%262".
    if (!out.empty()) out += '&';
    out += encode(name);
    out += '=';
    out += encode(value);
  }
  return out;
}

void WebClient::CancelAll() {
  if (!gServiceMade) return;
  auto& service = TheService();
  // Destroyed after the lock taken below, for the same reason as in WebOperation::Cancel.
  auto dropped = service.CancelOpen();
  std::lock_guard lock(service.mutex);
  if (service.worker) service.worker->Wake();
}

void WebClient::Shutdown() {
  // Cancels what is open and waits for the worker thread to end. A later Send starts a new one.
  if (gServiceMade) TheService().Stop();
}

std::size_t WebClient::InFlightCount() { return gServiceMade ? TheService().OpenCount() : 0; }

}  // namespace platform::net
