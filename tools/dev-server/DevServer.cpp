#include "DevServer.h"

#include "AccountStore.h"
#include "GameContent.h"
#include "Secrets.h"

#include <httplib.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#ifndef KELVARD_DEV_SERVER_CONTENT
// A relative path, looked up from the working directory of the process. A build can define its
// own, and options.contentFile goes before both.
#define KELVARD_DEV_SERVER_CONTENT "tools/dev-server/content.json"
#endif

namespace kelvard::devserver {
namespace {

using Json = nlohmann::json;

// The group captures the stage, so it is matches[1] in every route built on this pattern and
// anything captured later starts at matches[2]. A stage outside the list matches no route and ends
// in the error handler.
constexpr const char* kStagePattern = "(dev|beta|prod)";
// Hanging replies each hold a worker; enough are kept for a test's worth.
constexpr std::size_t kWorkerThreads = 24;
// 65536 bytes. The library turns a larger body away before a handler sees it.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

// The body of a reply made to fail on purpose as "not JSON": neither JSON,
// nor a picture, nor a board text.
constexpr std::string_view kNotJsonBody =
    "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
    "<body><p>The longship did not come back from the upstream fjord.</p></body></html>\n";

// mkdtemp overwrites the six X in place and creates the folder for this user alone. It needs a
// writable buffer ending in those X, hence the non-const string, which then holds the real name.
std::filesystem::path MakePrivateFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvard-dev-server-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error(std::string("no temporary folder: ") + std::strerror(errno));
  return pattern;
}

// Each input character is replaced once, so the ampersands that the replacements bring in are not
// escaped again. Both kinds of quote are covered because the result also goes inside attribute
// values, as in ResetPasswordPage.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The title is escaped here but bodyHtml goes in as it is, so a caller must escape any value it
// puts into the body.
std::string Page(std::string_view title, std::string_view bodyHtml) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
         "</title></head>\n<body style=\"font-family:sans-serif;max-width:32em;margin:3em auto\">\n<h1>" +
         HtmlEscape(title) + "</h1>\n" + std::string(bodyHtml) + "\n</body></html>\n";
}

// A JSON body's text field; empty when absent or not a text.
std::string Field(const Json& body, const char* key) {
  // The type is checked before get, which would throw on a number or an object: an email of 5
  // reads as empty, the same as a missing one. The handlers pass only bodies that JsonBody found
  // to be objects.
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Changes A to Z only, whatever the locale: 'K' is 75, and 75 - 65 + 97 = 107 is 'k'. Bytes of
// UTF-8 letters beyond ASCII stay as they are.
std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

// Handlers run on several pool threads at once. The options, paths, content, account store pointer
// and port are set before the listener starts and not replaced later, so they are read without the
// mutex; what changes while serving is either under the mutex or atomic.
class DevServer::Impl {
 public:
  explicit Impl(DevServerOptions options);
  ~Impl();

  void Start();
  void Stop();

  DevServerOptions options;
  std::filesystem::path privateFolder;  // removed with the server
  std::filesystem::path stateFile;
  std::filesystem::path outbox;
  GameContent content;
  std::unique_ptr<AccountStore> accounts;
  httplib::Server http;
  std::thread listener;
  int port = 0;

  mutable std::mutex mutex;  // faults, counts, stopping, the outbox
  // Signalled after a change to the faults or to stopping; Serve waits on it for slow and hanging
  // replies. A new place that changes either must notify too, or a hanging request sleeps on.
  std::condition_variable changed;
  // std::less<> lets find take a string_view without building a string first.
  std::map<std::string, Fault, std::less<>> faults;
  std::map<std::string, std::size_t, std::less<>> counts;
  bool stopping = false;
  std::atomic<bool> revoked{false};
  // Set when the listen call returns, so that Start stops waiting even if the server never came to
  // run.
  std::atomic<bool> listenerDone{false};

 private:
  using Work = std::function<void(const httplib::Request&, httplib::Response&)>;

  void Route();
  // Runs one endpoint's work under its fault, counts and logs it.
  void Serve(std::string_view name, const httplib::Request& req, httplib::Response& res, const Work& work);
  Fault FaultOf(std::string_view name) const;
  bool HasApiKey(const httplib::Request& req) const;
  void SendMail(const std::string& to, const std::string& subject, const std::string& link);
  std::string AccountsBase(std::string_view stage) const;

  void CreateAccount(const httplib::Request& req, httplib::Response& res);
  void SignIn(const httplib::Request& req, httplib::Response& res);
  void ResendVerificationEmail(const httplib::Request& req, httplib::Response& res);
  void VerifyPage(const httplib::Request& req, httplib::Response& res);
  void ForgotPasswordPage(const httplib::Request& req, httplib::Response& res);
  void ResetPasswordPage(const httplib::Request& req, httplib::Response& res);
  void GuestNews(const httplib::Request& req, httplib::Response& res);
  void PlayerNews(const httplib::Request& req, httplib::Response& res);
  void Board(const httplib::Request& req, httplib::Response& res);
  void PromoCode(const httplib::Request& req, httplib::Response& res);
  void Picture(const httplib::Request& req, httplib::Response& res);
  void Admin(const httplib::Request& req, httplib::Response& res);
};

namespace {

void ReplyJson(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void ReplyHtml(httplib::Response& res, int status, std::string_view title, std::string_view bodyHtml) {
  res.status = status;
  res.set_content(Page(title, bodyHtml), "text/html; charset=utf-8");
}

// With exceptions off, broken JSON comes back as a discarded value instead of a throw. Arrays and
// bare values are refused too, since the handlers look up fields by name.
std::optional<Json> JsonBody(const httplib::Request& req) {
  Json body = Json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) return std::nullopt;
  return body;
}

}  // namespace

DevServer::Impl::Impl(DevServerOptions opts) : options(std::move(opts)) {
  if (options.contentFile.empty()) options.contentFile = KELVARD_DEV_SERVER_CONTENT;
  // Loaded before any folder is made, so a failure here leaves nothing behind on disk.
  content = GameContent::Load(options.contentFile);
  if (options.stateFile.empty()) {
    privateFolder = MakePrivateFolder();
    stateFile = privateFolder / "state.json";
  } else {
    stateFile = options.stateFile;
    // A bare file name has no parent path, and there is then no folder to make. A folder that
    // exists already is no error, so ec is set only when the folder cannot be had.
    if (stateFile.has_parent_path()) {
      std::error_code ec;
      std::filesystem::create_directories(stateFile.parent_path(), ec);
      if (ec) throw std::runtime_error("cannot make the folder of " + stateFile.string() + ": " + ec.message());
    }
  }
  outbox = stateFile;
  // Appends to the file name itself, with no separator: state.json gives state.json.outbox beside
  // it. In a private folder the outbox therefore goes away together with the state.
  outbox += ".outbox";
  // The options are filled by position, so this list must keep the order of the fields in
  // AccountStoreOptions.
  accounts = std::make_unique<AccountStore>(
      AccountStoreOptions{stateFile, options.passwordIterations, options.identityRegion, options.autoVerify});
}

DevServer::Impl::~Impl() {
  // The workers must be finished before the members they use are destroyed and the folder is
  // deleted. Destroying a thread that is still joinable would also end the process.
  Stop();
  if (!privateFolder.empty()) {
    // The error code overload keeps a failed removal from throwing out of the destructor. A state
    // file named by the caller leaves privateFolder empty and stays on disk.
    std::error_code ec;
    std::filesystem::remove_all(privateFolder, ec);
  }
}

void DevServer::Impl::Start() {
  // The library takes ownership of the pool it is handed.
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  http.set_payload_max_length(kMaxRequestBytes);
  // An open connection occupies a pool worker even while idle, so it is given up after two
  // seconds.
  http.set_keep_alive_timeout(2);
  // Small replies go out at once instead of waiting on the client's
  // delayed acknowledgement: a loopback sign-in takes a millisecond, not 40.
  http.set_tcp_nodelay(true);
  // The routes are complete before the listener thread exists, so no request is matched against a
  // half-filled table.
  Route();
  // Port 0 asks the system for a free one. Either way port is set before the thread starts,
  // because handlers put it into the links they send.
  if (options.port == 0) {
    port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("no free port on 127.0.0.1");
  } else {
    if (!http.bind_to_port("127.0.0.1", options.port)) {
      throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(options.port));
    }
    port = options.port;
  }
  listener = std::thread([this] {
    http.listen_after_bind();
    listenerDone = true;
  });
  // Stop only reaches a server that runs: wait until it does.
  while (!http.is_running() && !listenerDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A throw from here destroys impl_, whose destructor calls Stop and joins the listener thread.
  if (!http.is_running()) throw std::runtime_error("the server on 127.0.0.1:" + std::to_string(port) + " did not start");
}

void DevServer::Impl::Stop() {
  {
    std::lock_guard lock(mutex);
    // Set under the mutex so that a waiter cannot test the flag, miss the notification and then
    // fall asleep. Nothing sets it back, so a stopped server is not started again.
    stopping = true;
  }
  // The waiters are woken before the join: the listener thread ends only after the pool's workers
  // have, and a worker inside a hanging reply would otherwise never finish.
  changed.notify_all();
  http.stop();
  if (listener.joinable()) listener.join();
}

// A fault set for the endpoint replaces the one for kAll as a whole; the two are not merged. The
// result is a copy, so the caller can use it after the lock is gone.
Fault DevServer::Impl::FaultOf(std::string_view name) const {
  std::lock_guard lock(mutex);
  if (auto it = faults.find(name); it != faults.end()) return it->second;
  if (auto it = faults.find(endpoint::kAll); it != faults.end()) return it->second;
  return {};
}

void DevServer::Impl::Serve(std::string_view name, const httplib::Request& req, httplib::Response& res,
                            const Work& work) {
  // This copy governs the whole request. Changing the fault meanwhile can end a hang, but the
  // status, nonJson and oversized steps below still follow the copy.
  const Fault fault = FaultOf(name);
  {
    std::unique_lock lock(mutex);
    // Counted before any waiting, so a request that hangs or is made to fail already shows in
    // RequestCount.
    ++counts[std::string(name)];
    if (fault.slowMs > 0) {
      // Waiting on the condition instead of sleeping lets Stop cut the delay short. Clearing the
      // fault does not: the predicate looks at stopping only.
      changed.wait_for(lock, std::chrono::milliseconds(fault.slowMs), [this] { return stopping; });
    }
    if (fault.hang) {
      // The predicate runs with the mutex held, so it searches the map itself; FaultOf would lock
      // the same mutex again. It looks afresh at each wake-up, so giving this endpoint a fault
      // without hang releases it even while kAll still hangs.
      changed.wait(lock, [&] {
        if (stopping) return true;
        const auto it = faults.find(name);
        const auto all = faults.find(endpoint::kAll);
        // The last branch makes a temporary, so the whole expression yields a copy, and binding it
        // to a const reference keeps that copy alive for the next line.
        const Fault& now = it != faults.end() ? it->second : all != faults.end() ? all->second : Fault{};
        return !now.hang;
      });
    }
    if (stopping) {
      res.status = 503;
      return;
    }
  }
  // With a status set, the handler does not run and nothing is created or changed. With only
  // nonJson or oversized it does its work in full and just the reply is spoilt.
  if (fault.status != 0) {
    ReplyJson(res, fault.status, {{"errorMessage", "The server was told to fail."}, {"error", "fault"}});
  } else {
    try {
      work(req, res);
    } catch (const std::exception& e) {
      // The reason may quote what was sent; only its kind is logged.
      ReplyJson(res, 500, {{"errorMessage", "The server could not answer."}});
      if (options.log) std::cerr << "kelvard-dev-server: " << name << " failed inside\n";
    }
  }
  // Replaces the body but keeps the status. It comes before the padding, so with both flags the
  // client gets this page filled up with blanks to kOversizedBytes.
  if (fault.nonJson) res.set_content(std::string(kNotJsonBody), "text/html");
  if (fault.oversized && res.body.size() < kOversizedBytes) {
    // Trailing blanks keep a JSON body valid JSON: only its size is wrong.
    res.body.append(kOversizedBytes - res.body.size(), ' ');
  }
  if (options.log) {
    // Logs the endpoint's name and not the address, whose query can carry a mail code.
    const std::string stage = req.matches.size() > 1 ? std::string(req.matches[1]) + "/" : std::string();
    std::cerr << "kelvard-dev-server: " << req.method << " " << stage << name << " " << res.status << std::endl;
  }
}

bool DevServer::Impl::HasApiKey(const httplib::Request& req) const {
  // An absent header reads as an empty text, so its presence is tested on its own before the
  // comparison.
  return req.has_header("x-api-key") && SameSecret(req.get_header_value("x-api-key"), content.ApiKey());
}

// Ends in a slash, so callers append the page name directly. It must start as BaseUrl does, or
// OpenLink refuses the links built from it.
std::string DevServer::Impl::AccountsBase(std::string_view stage) const {
  return "http://127.0.0.1:" + std::to_string(port) + "/accounts/" + std::string(stage) + "/";
}

void DevServer::Impl::SendMail(const std::string& to, const std::string& subject, const std::string& link) {
  std::lock_guard lock(mutex);
  // OutboxMails reads this layout back by its line prefixes and closes a mail at the Link line, so
  // that line must stay the last of the three.
  const std::string mail = "To: " + to + "\nSubject: " + subject + "\nLink: " + link + "\n\n";
  // The links carry open codes, so a newly created file is readable by its owner only. The mode
  // has no effect on a file that exists already.
  const int fd = ::open(outbox.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open the outbox");
  const ssize_t written = ::write(fd, mail.data(), mail.size());
  ::close(fd);
  // A throw here reaches Serve, which answers with status 500.
  if (written != static_cast<ssize_t>(mail.size())) throw std::runtime_error("cannot write the outbox");
}

void DevServer::Impl::Route() {
  const std::string accounts = std::string("/accounts/") + kStagePattern + "/";
  const std::string game = std::string("/game/") + kStagePattern + "/";
  // The inner function keeps the view and not a copy of the name, so the characters behind it must
  // live as long as the server.
  auto bind = [this](std::string_view name, void (Impl::*handler)(const httplib::Request&, httplib::Response&)) {
    return [this, name, handler](const httplib::Request& req, httplib::Response& res) {
      Serve(name, req, res, [this, handler](const httplib::Request& q, httplib::Response& s) { (this->*handler)(q, s); });
    };
  };
  http.Post(accounts + "createAccount", bind(endpoint::kCreateAccount, &Impl::CreateAccount));
  http.Post(accounts + "signIn", bind(endpoint::kSignIn, &Impl::SignIn));
  http.Post(accounts + "resendVerificationEmail",
            bind(endpoint::kResendVerificationEmail, &Impl::ResendVerificationEmail));
  http.Get(accounts + "verify", bind(endpoint::kVerify, &Impl::VerifyPage));
  http.Get(accounts + "forgotmypassword", bind(endpoint::kForgotPassword, &Impl::ForgotPasswordPage));
  http.Post(accounts + "forgotmypassword", bind(endpoint::kForgotPassword, &Impl::ForgotPasswordPage));
  http.Get(accounts + "resetpassword", bind(endpoint::kResetPassword, &Impl::ResetPasswordPage));
  http.Post(accounts + "resetpassword", bind(endpoint::kResetPassword, &Impl::ResetPasswordPage));

  http.Post(game + "prioritymessages", bind(endpoint::kPriorityMessages, &Impl::GuestNews));
  // The game's reads carry "X-HTTP-Method-Override: GET"; either method is a read.
  auto read = [this](const std::string& pattern, const httplib::Server::Handler& handler) {
    http.Get(pattern, handler);
    http.Post(pattern, handler);
  };
  read(game + "messages", bind(endpoint::kBoardMessages, &Impl::Board));
  // The first matching route wins, so this and the pictures route must come before the one for any
  // identity: a path ending in promocodes/messages fits both and is read as a promo code here.
  read(game + "promocodes/(.+)", bind(endpoint::kPromoCodes, &Impl::PromoCode));
  read(game + "pictures/([^/]+)", bind(endpoint::kPictures, &Impl::Picture));
  read(game + "([^/]+)/messages", bind(endpoint::kIdentityMessages, &Impl::PlayerNews));
  // Not passed through Serve, so a fault on kAll does not touch it and it can still clear a hang.
  // It is neither counted nor logged, and it needs a free worker like any request.
  http.Post("/admin/(fault|revoke|clear)", [this](const httplib::Request& req, httplib::Response& res) {
    Admin(req, res);
  });
  // The library calls this for replies of status 400 and above, including those an endpoint wrote
  // itself.
  http.set_error_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;  // an endpoint's own error reply
    ReplyJson(res, res.status, {{"errorMessage", "There is nothing here."}});
    // The address may hold a code or an identity; only the method is logged.
    if (options.log) std::cerr << "kelvard-dev-server: " << req.method << " (no endpoint) " << res.status << std::endl;
  });
}

// ---- accounts ---------------------------------------------------------------

void DevServer::Impl::CreateAccount(const httplib::Request& req, httplib::Response& res) {
  const auto body = JsonBody(req);
  if (!body) return ReplyJson(res, 400, {{"errorMessage", "The request is not a JSON object."}});
  const std::string stage = req.matches[1];
  const auto created = accounts->Create(stage, Field(*body, "email"), Field(*body, "password"));
  if (!created.errorMessage.empty()) {
    // A refusal by the account store is an ordinary answer with status 200 and the reason; 400 is
    // kept for a body that is no JSON object.
    return ReplyJson(res, 200, {{"created", false}, {"errorMessage", created.errorMessage}});
  }
  // The verify code leaves by mail only; the reply below carries just the access token and the id.
  SendMail(created.email, "Confirm your Kelvard account",
           AccountsBase(stage) + "verify?id=" + created.id + "&code=" + created.verifyCode);
  ReplyJson(res, 200, {{"created", true}, {"accessToken", created.accessToken}, {"id", created.id}});
}

void DevServer::Impl::SignIn(const httplib::Request& req, httplib::Response& res) {
  const auto body = JsonBody(req);
  if (!body) return ReplyJson(res, 400, {{"errorMessage", "The request is not a JSON object."}});
  const std::string stage = req.matches[1];
  const std::string email = Field(*body, "email");
  const std::string password = Field(*body, "password");
  const std::string accessToken = Field(*body, "accessToken");
  const std::string id = Field(*body, "id");
  // One of the two fields is enough to choose the password way. A request with an e-mail address,
  // no password and a good id and token is still judged by its password.
  const bool byPassword = !email.empty() || !password.empty();
  if (!byPassword && (accessToken.empty() || id.empty())) {
    return ReplyJson(res, 400, {{"errorMessage", "Give an e-mail address and password, or an id and access token."}});
  }
  // Revoking touches token sign-ins only; a password still works and can bring a fresh access
  // token.
  if (!byPassword && revoked) return ReplyJson(res, 401, {{"errorMessage", "The access token was revoked."}});
  const auto result =
      byPassword ? accounts->SignInWithPassword(stage, email, password) : accounts->SignInWithToken(stage, id, accessToken);
  switch (result.outcome) {
    case AccountStore::Outcome::Refused:
      return ReplyJson(res, 401,
                       {{"errorMessage", byPassword ? "Wrong e-mail address or password." : "Sign in again."}});
    case AccountStore::Outcome::Unverified:
      // Status 200 with login false lets the client tell an unconfirmed address from a wrong
      // password, which gets 401.
      return ReplyJson(res, 200, {{"login", false}});
    case AccountStore::Outcome::SignedIn: {
      Json reply = {{"login", true}, {"identityId", result.identityId}, {"token", result.token}, {"id", result.id}};
      // A token sign-in brings no new access token, so the key is left out instead of being sent
      // empty.
      if (!result.accessToken.empty()) reply["accessToken"] = result.accessToken;
      return ReplyJson(res, 200, reply);
    }
  }
}

void DevServer::Impl::ResendVerificationEmail(const httplib::Request& req, httplib::Response& res) {
  const auto body = JsonBody(req);
  if (!body) return ReplyJson(res, 400, {{"errorMessage", "The request is not a JSON object."}});
  const std::string stage = req.matches[1];
  const std::string email = Field(*body, "email");
  // The same answer whether or not the address has an account.
  if (const auto mail = accounts->NewVerifyCode(stage, email)) {
    SendMail(mail->email, "Confirm your Kelvard account",
             AccountsBase(stage) + "verify?id=" + mail->id + "&code=" + mail->code);
  }
  // An explicit empty object, because a default Json would go out as null.
  ReplyJson(res, 200, Json::object());
}

void DevServer::Impl::VerifyPage(const httplib::Request& req, httplib::Response& res) {
  const std::string stage = req.matches[1];
  // A plain GET uses the code up, so opening the same link a second time gives the 404 page.
  if (accounts->Verify(stage, req.get_param_value("id"), req.get_param_value("code"))) {
    return ReplyHtml(res, 200, "Account confirmed",
                     "<p>Your address is confirmed. Start Kelvard again and your saga follows you to every "
                     "device you sign in on.</p>");
  }
  ReplyHtml(res, 404, "Link expired",
            "<p>This link was used already or has been replaced by a newer one. Ask the game for a new mail.</p>");
}

void DevServer::Impl::ForgotPasswordPage(const httplib::Request& req, httplib::Response& res) {
  const std::string stage = req.matches[1];
  if (req.method == "POST") {
    const std::string email = req.get_param_value("email");
    if (const auto mail = accounts->NewResetCode(stage, email)) {
      SendMail(mail->email, "Reset your Kelvard password",
               AccountsBase(stage) + "resetpassword?id=" + mail->id + "&code=" + mail->code);
    }
    // Shown whether or not a mail went out, so the page does not tell which addresses have
    // accounts.
    return ReplyHtml(res, 200, "Mail sent",
                     "<p>If that address has an account, a mail with a link to choose a new password is on its "
                     "way.</p>");
  }
  ReplyHtml(res, 200, "Forgotten password",
            "<p>Give the e-mail address of your account and we send you a link to choose a new password.</p>\n"
            "<form method=\"post\"><input type=\"email\" name=\"email\" required> "
            "<button type=\"submit\">Send the link</button></form>");
}

void DevServer::Impl::ResetPasswordPage(const httplib::Request& req, httplib::Response& res) {
  const std::string stage = req.matches[1];
  // On GET these come from the link, on POST from the form with its hidden fields; the library
  // offers both as parameters.
  const std::string id = req.get_param_value("id");
  const std::string code = req.get_param_value("code");
  if (req.method == "POST") {
    const std::string problem = accounts->ResetPassword(stage, id, code, req.get_param_value("password"));
    if (problem.empty()) {
      return ReplyHtml(res, 200, "Password changed",
                       "<p>Your new password is set. Every device signed in with the old one asks for it again.</p>");
    }
    return ReplyHtml(res, 400, "Password not changed", "<p>" + HtmlEscape(problem) + "</p>");
  }
  // Only asks and leaves the code open, so the form can be reloaded until a password has been set.
  if (!accounts->ResetCodeOpen(stage, id, code)) {
    return ReplyHtml(res, 404, "Link expired", "<p>This link was used already or replaced by a newer one.</p>");
  }
  // The id and code come from the request and sit inside attributes, where a bare quote would end
  // the value. The length limits are only the browser's check; ResetPassword decides again.
  ReplyHtml(res, 200, "Choose a new password",
            "<form method=\"post\"><input type=\"hidden\" name=\"id\" value=\"" + HtmlEscape(id) +
                "\"><input type=\"hidden\" name=\"code\" value=\"" + HtmlEscape(code) +
                "\"><input type=\"password\" name=\"password\" minlength=\"8\" maxlength=\"24\" required> "
                "<button type=\"submit\">Set the password</button></form>");
}

// ---- game -------------------------------------------------------------------

void DevServer::Impl::GuestNews(const httplib::Request& req, httplib::Response& res) {
  // The game sends this form without the key: it stands for a player the
  // service does not know yet.
  const std::string stage = req.matches[1];
  const std::string pictures = "http://127.0.0.1:" + std::to_string(port) + "/game/" + stage + "/pictures/";
  ReplyJson(res, 200, content.News(GameContent::Audience::Guests, pictures));
}

void DevServer::Impl::PlayerNews(const httplib::Request& req, httplib::Response& res) {
  // The identity in the address is not read: players of a stage get the same news whatever it
  // says.
  if (!HasApiKey(req)) return ReplyJson(res, 403, {{"error", "Forbidden"}});
  const std::string stage = req.matches[1];
  const std::string pictures = "http://127.0.0.1:" + std::to_string(port) + "/game/" + stage + "/pictures/";
  ReplyJson(res, 200, content.News(GameContent::Audience::Players, pictures));
}

void DevServer::Impl::Board(const httplib::Request& req, httplib::Response& res) {
  if (!HasApiKey(req)) return ReplyJson(res, 403, {{"error", "Forbidden"}});
  res.status = 200;
  res.set_content(content.Board(req.get_param_value("getaction") == "1"), "text/plain; charset=utf-8");
}

void DevServer::Impl::PromoCode(const httplib::Request& req, httplib::Response& res) {
  if (!HasApiKey(req)) return ReplyJson(res, 403, {{"error", "Forbidden"}});
  // matches[2], since the stage is matches[1]. The route's (.+) lets a code contain slashes.
  if (const auto code = content.PromoCode(std::string(req.matches[2]))) return ReplyJson(res, 200, *code);
  ReplyJson(res, 404, {{"error", "No such code"}});
}

void DevServer::Impl::Picture(const httplib::Request& req, httplib::Response& res) {
  // Pictures are fetched by plain address, like any picture on the web.
  const std::string name = req.matches[2];
  // Points at the bytes held by the content, null for an unknown name; set_content makes the
  // reply's own copy.
  const std::string* bytes = content.Picture(name);
  if (!bytes) return ReplyJson(res, 404, {{"error", "No such picture"}});
  res.status = 200;
  res.set_content(*bytes, name.ends_with(".png") ? "image/png" : "image/jpeg");
}

// ---- admin ------------------------------------------------------------------
//   POST /admin/fault?endpoint=NAME&status=500&nonJson=1&oversized=1&hang=1&slowMs=300
//   POST /admin/revoke?on=1        POST /admin/clear
// Each needs the game API's key in "x-api-key".

void DevServer::Impl::Admin(const httplib::Request& req, httplib::Response& res) {
  if (!HasApiKey(req)) return ReplyJson(res, 403, {{"error", "Forbidden"}});
  const std::string what = req.matches[1];
  auto flag = [&](const char* key) { return req.get_param_value(key) == "1" || req.get_param_value(key) == "true"; };
  // Gives -1 for anything but a whole number from 0 to 600000: "300" is 300, while "300ms" stops
  // at the m and fails. The empty text is tested separately because strtol reads it as 0. Digits
  // too long for a long come back as its limit and fail the range.
  auto number = [&](const char* key) {
    const std::string text = req.get_param_value(key);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' || value < 0 || value > 600000 ? -1 : static_cast<int>(value);
  };
  if (what == "clear") {
    {
      std::lock_guard lock(mutex);
      // Hanging requests see the empty map once notified and go on. The request counts are kept.
      faults.clear();
    }
    changed.notify_all();
    revoked = false;
  } else if (what == "revoke") {
    revoked = flag("on");
  } else {
    const std::string name = req.get_param_value("endpoint");
    Fault fault;
    fault.status = req.has_param("status") ? number("status") : 0;
    fault.slowMs = req.has_param("slowMs") ? number("slowMs") : 0;
    fault.nonJson = flag("nonJson");
    fault.oversized = flag("oversized");
    fault.hang = flag("hang");
    // Status 0 means no forced status and passes; 42 and 600 are refused, as is the -1 of a
    // malformed number.
    if (name.empty() || fault.status < 0 || fault.slowMs < 0 || (fault.status != 0 && (fault.status < 100 || fault.status > 599))) {
      return ReplyJson(res, 400, {{"error", "Give endpoint=NAME and status 100..599, slowMs 0..600000."}});
    }
    {
      std::lock_guard lock(mutex);
      if (fault.Any()) {
        faults[name] = fault;
      } else {
        // Erased and not stored empty, because FaultOf would let an empty entry win over the fault
        // for kAll.
        faults.erase(name);
      }
    }
    changed.notify_all();
  }
  ReplyJson(res, 200, {{"ok", true}});
}

// ---- the class --------------------------------------------------------------

DevServer::DevServer(DevServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) { impl_->Start(); }

// Defined here because unique_ptr needs the complete Impl to destroy it.
DevServer::~DevServer() = default;

int DevServer::Port() const { return impl_->port; }

std::string DevServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

// Replaces the endpoint's earlier fault as a whole, so flags that should stay must be given again.
void DevServer::SetFault(const std::string& endpointName, Fault fault) {
  {
    std::lock_guard lock(impl_->mutex);
    if (fault.Any()) {
      impl_->faults[endpointName] = fault;
    } else {
      impl_->faults.erase(endpointName);
    }
  }
  impl_->changed.notify_all();
}

// Leaves the revoked state alone, unlike the admin clear, which resets it too.
void DevServer::ClearFaults() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->faults.clear();
  }
  impl_->changed.notify_all();
}

void DevServer::SetRevoked(bool revoked) { impl_->revoked = revoked; }

std::filesystem::path DevServer::Outbox() const { return impl_->outbox; }

std::vector<OutboxMail> DevServer::OutboxMails() const {
  std::vector<OutboxMail> mails;
  // SendMail writes under the same mutex, so a mail is never read half written. Before the first
  // mail there is no file, the stream fails to open and the list is empty.
  std::lock_guard lock(impl_->mutex);
  std::ifstream in(impl_->outbox);
  std::string line;
  OutboxMail mail;
  while (std::getline(in, line)) {
    if (line.starts_with("To: ")) mail.to = line.substr(4);
    if (line.starts_with("Subject: ")) mail.subject = line.substr(9);
    if (line.starts_with("Link: ")) {
      mail.link = line.substr(6);
      // The Link line completes a mail. The record is then emptied so that nothing carries over
      // into the next one.
      mails.push_back(mail);
      mail = {};
    }
  }
  return mails;
}

std::string DevServer::LatestLink(std::string_view to, std::string_view subjectWord) const {
  const auto mails = OutboxMails();
  // Mails are appended, so searching from the back finds the newest first.
  for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
    // The store keeps addresses in lower case, so the wanted one is lowered before comparing. The
    // subject is matched with its case: "Reset" finds the password mail, "reset" does not.
    if (it->to == Lowered(to) && it->subject.find(subjectWord) != std::string::npos) return it->link;
  }
  return {};
}

int DevServer::OpenLink(const std::string& link) const {
  const std::string base = BaseUrl();
  // Takes only links of this very server, port included; 0 stands for a foreign link as well as
  // for no reply.
  if (link.rfind(base, 0) != 0) return 0;
  httplib::Client client("127.0.0.1", impl_->port);
  client.set_read_timeout(std::chrono::seconds(10));
  // The base ends in a slash that substr cuts off, so it is put back. The request goes through the
  // real server, counts and faults included, and a hanging endpoint gives 0 after the ten seconds.
  const auto reply = client.Get("/" + link.substr(base.size()));
  return reply ? reply->status : 0;
}

std::filesystem::path DevServer::StateFile() const { return impl_->stateFile; }

std::string DevServer::ApiKey() const { return impl_->content.ApiKey(); }

std::size_t DevServer::RequestCount(std::string_view endpointName) const {
  std::lock_guard lock(impl_->mutex);
  // Uses find instead of the index operator, so asking about an endpoint never called gives 0 and
  // adds no entry.
  const auto it = impl_->counts.find(endpointName);
  return it == impl_->counts.end() ? 0 : it->second;
}

}  // namespace kelvard::devserver
