/*
 * Posts account requests to the accounts backend as JSON, brings each outcome back to a callback,
 * and sends game API requests with their key. A static call such as SignIn goes through
 * PostThroughInstance to the enabled component, whose StartPost sends the request and starts
 * PostRoutine. That routine looks once a frame for the reply or the time-out, and FinishPost
 * reduces a finished request to an error text and a has-reply flag. Posts need an enabled
 * component to run their routine; GameApiRequest does not, and hands its callback straight to
 * WebClient.
 */
#include "online/VarnelAPI.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"

namespace kelvard {

KELVARD_COMPONENT(VarnelAPI);

using platform::net::Method;
using platform::net::WebClient;
using platform::net::WebOperation;
using platform::net::WebRequest;
using platform::net::WebResponse;

void to_json(platform::Json& j, const VarnelCreateAccountRequestModel& m) {
  j = platform::Json::object();
  j["email"] = m.email;
  j["password"] = m.password;
}

// Both ways of signing in share this shape: a password sign-in sends accessToken and id as empty
// texts, a token sign-in sends email and password empty.
void to_json(platform::Json& j, const VarnelLoginRequestModel& m) {
  j = platform::Json::object();
  j["email"] = m.email;
  j["password"] = m.password;
  j["accessToken"] = m.accessToken;
  j["id"] = m.id;
}

void to_json(platform::Json& j, const VarnelResendVerificationEmailRequestModel& m) {
  j = platform::Json::object();
  j["email"] = m.email;
}

void from_json(const platform::Json& j, ResponseModelBase& m) { platform::json::Read(j, "errorMessage", m.errorMessage); }

void from_json(const platform::Json& j, VarnelCreateAccountResponseModel& m) {
  // The cast selects the base overload, which reads errorMessage. Passing m itself would make this
  // function call itself without end.
  from_json(j, static_cast<ResponseModelBase&>(m));
  platform::json::Read(j, "created", m.created);
  platform::json::Read(j, "accessToken", m.accessToken);
  platform::json::Read(j, "id", m.id);
}

void from_json(const platform::Json& j, VarnelLoginResponseModel& m) {
  from_json(j, static_cast<ResponseModelBase&>(m));
  platform::json::Read(j, "login", m.login);
  platform::json::Read(j, "identityId", m.identityId);
  platform::json::Read(j, "token", m.token);
  platform::json::Read(j, "accessToken", m.accessToken);
  platform::json::Read(j, "id", m.id);
}

void from_json(const platform::Json& j, VarnelResendVerificationEmailResponseModel& m) {
  from_json(j, static_cast<ResponseModelBase&>(m));
}

void from_json(const platform::Json& j, VarnelErrorModel& m) { platform::json::Read(j, "error", m.error); }

namespace {

// A base address as a prefix: it ends in "/" even when the setting does not.
std::string BaseAddress(std::string_view key) {
  std::string base = platform::Config::Current().Get(key);
  // "host/v1" becomes "host/v1/", while an empty setting stays empty, so that GameApiRequest can
  // tell a missing base from a real one.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

// Lets the request go however the post ends: a reply, the time-out, a
// callback that throws, or the client going away with its routines.
struct RequestRelease {
  std::shared_ptr<WebOperation> operation;
  ~RequestRelease() {
    if (operation) operation->Cancel();
  }
};

// The operation and both handlers are taken by value because the coroutine frame must own them:
// StartPost has already returned when later frames resume here. The time-out text carries no
// status code, so LoginSilent does not mistake it for a rejected token.
platform::Routine PostRoutine(std::shared_ptr<WebOperation> operation, float startRealTime,
                              VarnelAPI::ReplyReader read, VarnelAPI::PostFinish finish) {
  RequestRelease release{operation};
  while (!operation->IsDone()) {
    // Real time: a paused game still gives up on a server that never answers.
    if (platform::Time::realtimeSinceStartup - startRealTime > VarnelAPI::requestTimeout) {
      if (finish) finish("Request timed out", false);
      co_return;
    }
    co_await platform::NextFrame();
  }
  VarnelAPI::FinishPost(operation->Response(), read, finish);
}

// With no client there is no component to run a routine on, so the failure is logged and the
// callback goes through the main-thread dispatcher instead of being called from here.
template <class Response, class Request>
void PostThroughInstance(const char* endpoint, const Request& request, VarnelAPI::Callback<Response> callback) {
  if (VarnelAPI* api = VarnelAPI::Instance()) {
    api->Post<Response>(endpoint, request, std::move(callback));
    return;
  }
  platform::Debug::LogError("VarnelAPI: no web client is enabled");
  platform::MainThreadDispatcher::Enqueue([callback = std::move(callback)] {
    if (callback) callback("No web client", std::nullopt);
  });
}

}  // namespace

// The component enabled last becomes the one that the static calls use.
void VarnelAPI::OnEnable() { instance_ = platform::Ref<VarnelAPI>(*this); }

std::string VarnelAPI::EnvironmentPathFor(GameVersion::VersionType type) {
  switch (type) {
    case GameVersion::VersionType::Development:
      return "dev/";
    case GameVersion::VersionType::Beta:
      return "beta/";
    // Any type other than Development and Beta gets the production path. The URL builders only
    // join texts, so the closing slash is needed: "host/", "beta/" and "signIn" give
    // "host/beta/signIn".
    default:
      return "prod/";
  }
}

std::string VarnelAPI::environmentPath() { return EnvironmentPathFor(GameVersion::versionType()); }

std::string VarnelAPI::urlBaseAccounts() { return BaseAddress("accountsApiBase"); }

std::string VarnelAPI::urlBaseKelvard() { return BaseAddress("gameApiBase"); }

std::string VarnelAPI::apiKey() { return platform::Config::Current().Get("gameApiKey"); }

std::string VarnelAPI::GetAccountsUrl(std::string_view endpoint) {
  return urlBaseAccounts() + environmentPath() + std::string(endpoint);
}

std::string VarnelAPI::GetKelvardUrl(std::string_view endpoint) {
  return urlBaseKelvard() + environmentPath() + std::string(endpoint);
}

void VarnelAPI::CreateAccount(const std::string& email, const std::string& password,
                              Callback<VarnelCreateAccountResponseModel> callback) {
  PostThroughInstance<VarnelCreateAccountResponseModel>("createAccount", VarnelCreateAccountRequestModel{email, password},
                                                        std::move(callback));
}

void VarnelAPI::SignIn(const std::string& email, const std::string& password, Callback<VarnelLoginResponseModel> callback) {
  PostThroughInstance<VarnelLoginResponseModel>("signIn", VarnelLoginRequestModel{email, password, "", ""},
                                                std::move(callback));
}

void VarnelAPI::SignInWithAccessToken(const std::string& id, const std::string& accessToken,
                                      Callback<VarnelLoginResponseModel> callback) {
  PostThroughInstance<VarnelLoginResponseModel>("signIn", VarnelLoginRequestModel{"", "", accessToken, id},
                                                std::move(callback));
}

void VarnelAPI::ResendVerificationEmail(const std::string& email,
                                        Callback<VarnelResendVerificationEmailResponseModel> callback) {
  PostThroughInstance<VarnelResendVerificationEmailResponseModel>(
      "resendVerificationEmail", VarnelResendVerificationEmailRequestModel{email}, std::move(callback));
}

void VarnelAPI::StartPost(std::string endpoint, platform::Json request, PostReply reply) {
  WebRequest web;
  web.method = Method::Post;
  // The URL has to be built before the next statement moves the endpoint away.
  web.url = GetAccountsUrl(endpoint);
  web.endpoint = std::move(endpoint);
  web.headers = {{"Content-Type", "application/json"}};
  web.body = platform::json::Dump(request);
  auto operation = WebClient::Send(std::move(web));
  // The time-out is measured from the moment taken here, right after the request was handed to
  // WebClient.
  StartRoutine(PostRoutine(std::move(operation), platform::Time::realtimeSinceStartup, std::move(reply.read),
                           std::move(reply.finish)));
}

// Checks run from the outside in: transport, then the shape of the body, then the server's own
// message, then the bare status. Without a finish handler the body is not even read.
void VarnelAPI::FinishPost(const WebResponse& response, const ReplyReader& read, const PostFinish& finish) {
  if (!finish) return;
  const long code = response.status;
  // Puts the status in front of the text from fromCode upwards. With fromCode 1, status 503 gives
  // "503 text" and status 0, no known code, gives just the text; with 300, a 200 reply keeps its
  // message bare.
  auto withCode = [code](long fromCode, const std::string& text) {
    return code >= fromCode ? std::to_string(code) + " " + text : text;
  };
  if (!response.transportOk) {
    finish(withCode(1, response.error), false);
    return;
  }
  std::string errorMessage;
  bool parsed = false;
  // The reader throws when a field has the wrong kind; that ends as a parse failure. The finish
  // calls stay outside the try, so an exception from a callback is not taken for a bad body. JSON
  // that is not an object, such as [1], also leaves parsed false.
  try {
    if (auto body = platform::json::TryParse(response.body); body && body->is_object()) {
      errorMessage = read(*body);
      parsed = true;
    }
  } catch (const std::exception&) {
    parsed = false;
  }
  if (!parsed) {
    finish(withCode(1, "Failed to parse response."), false);
  } else if (!errorMessage.empty()) {
    finish(withCode(300, errorMessage), false);
  } else {
    // A readable reply without a message still counts as a reply, even for a failed status: 404
    // gives "404" with the model, 200 gives an empty error. Callers therefore have to test the
    // error text as well as the reply.
    finish(code >= 400 ? std::to_string(code) : std::string(), true);
  }
}

// Splits at every single blank and reads the second part. "HTTP/1.1 404 Not Found" has four parts
// and gives 404; "HTTP/1.1 200" has only two and gives 0. Two blanks in a row make an empty second
// part, which also gives 0.
int VarnelAPI::ParseResponseCode(std::string_view statusLine) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto blank = statusLine.find(' ', start);
    parts.push_back(statusLine.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  if (parts.size() < 3) {
    platform::Debug::LogError("invalid response status: " + std::string(statusLine));
    return 0;
  }
  const std::string_view code = parts[1];
  int value = 0;
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
  // The whole part has to be a number: "20x" stops before its end, and a value too large for int
  // reports an error.
  if (code.empty() || error != std::errc() || end != code.data() + code.size()) {
    platform::Debug::LogError("invalid response code: " + std::string(code));
    return 0;
  }
  return value;
}

std::shared_ptr<WebOperation> VarnelAPI::GameApiRequest(WebRequest request, WebClient::Callback onDone) {
  const std::string base = urlBaseKelvard();
  // An empty base must be refused first, since every URL begins with an empty prefix. The
  // comparison is case-sensitive and includes the base's closing slash, so a longer host name with
  // the same beginning does not match.
  if (base.empty() || request.url.compare(0, base.size(), base) != 0) {
    return WebClient::Refuse(std::move(request), "Refused: the game API key goes only to the game API",
                             std::move(onDone));
  }
  // Drops a key header the caller may have set, in any letter case, so that the request carries at
  // most the one added below. The length test comes first because std::equal reads as many
  // characters from the literal as the name has.
  std::erase_if(request.headers, [](const auto& header) {
    const std::string& name = header.first;
    return name.size() == 9 && std::equal(name.begin(), name.end(), "x-api-key", [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) == b;
           });
  });
  // With no key configured the request still goes out, just without the header.
  if (const std::string key = apiKey(); !key.empty()) request.headers.emplace_back("x-api-key", key);
  return WebClient::Send(std::move(request), std::move(onDone));
}

}  // namespace kelvard
