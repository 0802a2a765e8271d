#pragma once

// A social network's login SDK as the game sees it: initialisation, an
// interactive sign-in asking for read permissions, sign-out, the current
// access token and its refresh. Every answer reaches its action on the main
// thread, never during the call. The result texts never hold the token.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::social {

using Clock = std::chrono::system_clock;

struct AccessToken {
  std::string token;  // the secret: never log or show it
  std::string userId;
  Clock::time_point expirationTime{};
  std::optional<Clock::time_point> lastRefresh;
};

struct LoginResult {
  std::optional<AccessToken> accessToken;
  std::string error;  // empty unless the sign-in failed
  bool cancelled = false;
  std::string rawResult;  // the outcome as text ("success", "cancelled" or the error)
};

struct RefreshResult {
  std::optional<AccessToken> accessToken;
  std::string error;
  std::string rawResult;
};

class ILoginSdk {
 public:
  virtual ~ILoginSdk() = default;
  virtual bool IsInitialized() const = 0;
  // Starts initialisation; onInitComplete (optional) runs once it is done.
  virtual void Init(std::function<void()> onInitComplete) = 0;
  // A user is signed in with a token that has not expired.
  virtual bool IsLoggedIn() const = 0;
  virtual void Login(const std::vector<std::string>& readPermissions,
                     std::function<void(const LoginResult&)> onResult) = 0;
  virtual void LogOut() = 0;
  virtual void RefreshCurrentAccessToken(std::function<void(const RefreshResult&)> onResult) = 0;
  // The token of the signed-in user (also once expired); none when signed out.
  virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
};

// The login SDK in force: the local one unless a test put another.
class LoginSdk {
 public:
  static std::shared_ptr<ILoginSdk> Current();
  // Null goes back to the local SDK (made again on next use).
  static void SetCurrent(std::shared_ptr<ILoginSdk> sdk);
};

}  // namespace platform::social
