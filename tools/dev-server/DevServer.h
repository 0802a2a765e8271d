#pragma once

// A loopback stand-in for the maker's two web services, for tests and for
// developers: the accounts API (accounts/<stage>/...) and the game API
// (game/<stage>/...), where <stage> is "dev/", "beta/" or "prod/".
//
// Accounts live per stage in the state file (JSON, replaced atomically),
// passwords as salted PBKDF2 hashes and access tokens as SHA-256 hashes, so
// the file never holds a secret in the clear. A new account is unverified
// until the link of its verification mail, appended to the outbox file, is
// fetched. The game API answers from the content file (news, promo codes,
// the message board, pictures) and refuses requests without its key.
//
// Every endpoint can be made to fail on purpose (SetFault): an error status,
// a body that is not JSON, a body too large for the game to accept, a reply
// that never comes, or one that comes late. The executable offers the same
// switches through its admin endpoint (see README.md).
//
// The server listens on 127.0.0.1 only and logs nothing but the method, the
// stage, the endpoint's name and the status of each request.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvard::devserver {

// The names SetFault takes: one per endpoint, the same for every stage.
namespace endpoint {
inline constexpr std::string_view kCreateAccount = "createAccount";
inline constexpr std::string_view kSignIn = "signIn";
inline constexpr std::string_view kResendVerificationEmail = "resendVerificationEmail";
inline constexpr std::string_view kForgotPassword = "forgotmypassword";
inline constexpr std::string_view kResetPassword = "resetpassword";
inline constexpr std::string_view kVerify = "verify";
// The news of a player without a verified account: the form post.
inline constexpr std::string_view kPriorityMessages = "prioritymessages";
// The news of a signed-in player: GET <identity id>/messages.
inline constexpr std::string_view kIdentityMessages = "identitymessages";
// The title screen's message board: GET messages.
inline constexpr std::string_view kBoardMessages = "messages";
inline constexpr std::string_view kPromoCodes = "promocodes";
inline constexpr std::string_view kPictures = "pictures";
// A fault set under this name applies to every endpoint without its own.
inline constexpr std::string_view kAll = "*";
}  // namespace endpoint

// What goes wrong with an endpoint's replies. All zero: nothing.
struct Fault {
  int status = 0;          // answer this status (the request is not carried out)
  bool nonJson = false;    // replace the body by text that is not JSON (nor a picture)
  bool oversized = false;  // pad the body past what the game accepts (kOversizedBytes)
  bool hang = false;       // never answer, until the fault is lifted or the server stops
  int slowMs = 0;          // wait this long before answering

  bool Any() const { return status != 0 || nonJson || oversized || hang || slowMs > 0; }
};

// More than the game takes of any reply (4 MiB for pictures, 1 MiB otherwise).
inline constexpr std::size_t kOversizedBytes = std::size_t{5} << 20;

struct DevServerOptions {
  int port = 0;                     // 0: a free port
  std::filesystem::path stateFile;  // empty: a private temporary folder, removed with the server
  std::filesystem::path contentFile;  // empty: the repository's tools/dev-server/content.json
  bool autoVerify = false;            // new accounts are verified at once (the mail is still sent)
  bool log = false;                   // one line per request on stderr
  // The region part of the cloud identity ids given to new accounts; the
  // game's `cloudRegion` setting.
  std::string identityRegion = "eu-west-1";
  // PBKDF2 rounds for new password hashes (stored with each hash).
  int passwordIterations = 210000;
};

// One mail of the outbox.
struct OutboxMail {
  std::string to;
  std::string subject;
  std::string link;
};

class DevServer {
 public:
  // Loads the state and the content and starts listening. Throws
  // std::runtime_error with the reason when the content or the state file
  // cannot be read or the port cannot be bound.
  explicit DevServer(DevServerOptions options);
  ~DevServer();  // stops: hanging replies are released, the port is closed
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  int Port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT/"

  // The fault of one endpoint (a name of `endpoint`); Fault{} lifts it.
  void SetFault(const std::string& endpointName, Fault fault);
  void ClearFaults();
  // Token sign-ins answer 401 while set.
  void SetRevoked(bool revoked);

  // The file the verification and password mails are appended to.
  std::filesystem::path Outbox() const;
  std::vector<OutboxMail> OutboxMails() const;
  // The link of the newest mail to that address whose subject holds
  // `subjectWord`; empty when there is none.
  std::string LatestLink(std::string_view to, std::string_view subjectWord = "Confirm") const;
  // Fetches a link of this server's mails as a browser would; the reply's
  // status (200 when a verification link confirmed its account), 0 when the
  // link is not this server's or there was no reply.
  int OpenLink(const std::string& link) const;

  std::filesystem::path StateFile() const;
  std::string ApiKey() const;  // from the content file

  // The requests answered so far, for tests that check a request was (not) sent.
  std::size_t RequestCount(std::string_view endpointName) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kelvard::devserver
