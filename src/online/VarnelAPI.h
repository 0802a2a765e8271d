#pragma once

// The game's client of the maker's two web backends: the accounts API
// (accounts, sign-in, verification mail, the forgotten-password page) and the
// game API (news, server messages, promo codes).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/GameVersion.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/json/Json.h"
#include "platform/net/WebClient.h"

namespace kelvard {

// Requests: every field is sent, in this order; an unset text is "".
struct VarnelCreateAccountRequestModel {
  std::string email;
  std::string password;
};

struct VarnelLoginRequestModel {
  std::string email;
  std::string password;
  std::string accessToken;
  std::string id;
};

struct VarnelResendVerificationEmailRequestModel {
  std::string email;
};

// Replies: a field the reply lacks keeps its default; fields the model lacks are ignored.
struct ResponseModelBase {
  std::string errorMessage;  // set by the server when the call failed
};

struct VarnelCreateAccountResponseModel : ResponseModelBase {
  bool created = false;
  std::string accessToken;
  std::string id;
};

struct VarnelLoginResponseModel : ResponseModelBase {
  bool login = false;
  std::string identityId;
  std::string token;
  std::string accessToken;
  std::string id;
};

struct VarnelResendVerificationEmailResponseModel : ResponseModelBase {};

// The game API's error reply.
struct VarnelErrorModel {
  std::string error;
};

void to_json(platform::Json& j, const VarnelCreateAccountRequestModel& m);
void to_json(platform::Json& j, const VarnelLoginRequestModel& m);
void to_json(platform::Json& j, const VarnelResendVerificationEmailRequestModel& m);
// These throw platform::JsonError for a value that is not an object or a
// field of the wrong kind.
void from_json(const platform::Json& j, ResponseModelBase& m);
void from_json(const platform::Json& j, VarnelCreateAccountResponseModel& m);
void from_json(const platform::Json& j, VarnelLoginResponseModel& m);
void from_json(const platform::Json& j, VarnelResendVerificationEmailResponseModel& m);
void from_json(const platform::Json& j, VarnelErrorModel& m);

class VarnelAPI : public platform::Component {
 public:
  // One call per post, on the main thread: either (error, no reply) or (""
  // or a bare status code, reply). An error begins with the HTTP status code
  // and a blank whenever one is known.
  template <class Response>
  using Callback = std::function<void(const std::string& error, const std::optional<Response>& reply)>;

  // Real seconds (unaffected by the time scale and pause) a post may take.
  static constexpr float requestTimeout = 61.0f;

  // The enabled client, or none before one was enabled or once it is gone.
  static VarnelAPI* Instance() { return instance_.get(); }
  void OnEnable() override;

  // "dev/", "beta/" or "prod/" by the build type, read at every address build.
  static std::string environmentPath();
  static std::string EnvironmentPathFor(GameVersion::VersionType type);
  // The base addresses (settings "accountsApiBase", "gameApiBase"), ending in "/".
  static std::string urlBaseAccounts();
  static std::string urlBaseKelvard();
  // The game API key (setting "gameApiKey"). Never logged.
  static std::string apiKey();
  static std::string GetAccountsUrl(std::string_view endpoint);
  static std::string GetKelvardUrl(std::string_view endpoint);

  static void CreateAccount(const std::string& email, const std::string& password,
                            Callback<VarnelCreateAccountResponseModel> callback);
  static void SignIn(const std::string& email, const std::string& password, Callback<VarnelLoginResponseModel> callback);
  static void SignInWithAccessToken(const std::string& id, const std::string& accessToken,
                                    Callback<VarnelLoginResponseModel> callback);
  static void SignInWithToken(const std::string& id, const std::string& accessToken,
                              Callback<VarnelLoginResponseModel> callback) {
    SignInWithAccessToken(id, accessToken, std::move(callback));
  }
  static void ResendVerificationEmail(const std::string& email,
                                      Callback<VarnelResendVerificationEmailResponseModel> callback);

  // Posts the model as JSON to the accounts address of the endpoint and
  // returns at once; the reply is read as Response.
  template <class Response, class Request>
  void Post(std::string endpoint, const Request& request, Callback<Response> callback);

  // The code of a status line ("HTTP/1.1 200 OK"); 0, logged, when it has none.
  static int ParseResponseCode(std::string_view statusLine);

  // A game-API request: the "x-api-key" header is added here. The key goes
  // only to the game API's own address: any other address is refused, sent
  // nowhere, and completes with an error.
  static std::shared_ptr<platform::net::WebOperation> GameApiRequest(platform::net::WebRequest request,
                                                                     platform::net::WebClient::Callback onDone = {});

  // Reads a reply body into the post's model (throwing when it does not
  // fit) and gives the model's errorMessage.
  using ReplyReader = std::function<std::string(const platform::Json& body)>;
  using PostFinish = std::function<void(const std::string& error, bool hasReply)>;
  // Turns a finished request into the callback's (error, has reply).
  static void FinishPost(const platform::net::WebResponse& response, const ReplyReader& read,
                         const PostFinish& finish);

 private:
  struct PostReply {
    ReplyReader read;
    PostFinish finish;
  };
  void StartPost(std::string endpoint, platform::Json request, PostReply reply);

  static inline platform::Ref<VarnelAPI> instance_;
};

template <class Response, class Request>
void VarnelAPI::Post(std::string endpoint, const Request& request, Callback<Response> callback) {
  auto reply = std::make_shared<Response>();
  PostReply handlers{
      [reply](const platform::Json& body) {
        from_json(body, *reply);
        return reply->errorMessage;
      },
      [reply, callback = std::move(callback)](const std::string& error, bool hasReply) {
        if (!callback) return;
        if (hasReply) {
          callback(error, std::optional<Response>(*reply));
        } else {
          callback(error, std::nullopt);
        }
      }};
  platform::Json json;
  to_json(json, request);
  StartPost(std::move(endpoint), std::move(json), std::move(handlers));
}

}  // namespace kelvard
