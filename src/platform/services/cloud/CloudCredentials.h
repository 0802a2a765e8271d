#pragma once

// The refreshing identity credentials of the cloud service: one identity pool
// in one region, the logins (provider name -> identity token) that prove who
// the player is, and the identity id those logins stand for. The cloud sync
// client asks these credentials before every request; a game that knows its
// players' identities through its own accounts (developer-authenticated
// identities) derives from this class and answers RefreshIdentity itself.
//
// Own instances through std::shared_ptr: the asynchronous request keeps the
// credentials alive until it has answered. Tokens are kept in memory only and
// never logged; the identity id of this device's unauthenticated identity is
// kept in the user data folder.

#include "platform/services/cloud/CloudError.h"
#include "platform/services/cloud/CloudWorker.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a refresh answers: the identity and the login that proves it.
struct CloudIdentityState {
  std::string identityId;
  std::string loginProvider;
  std::string loginToken;
  bool fromCache = false;
};

struct CloudIdentityResult {
  std::string identityId;
  std::optional<CloudError> error;

  bool ok() const { return !error.has_value(); }
};

class CloudCredentials : public std::enable_shared_from_this<CloudCredentials> {
 public:
  // How long the service's session for an identity lasts.
  static constexpr std::chrono::seconds kSessionLifetime{3600};

  CloudCredentials(std::string identityPoolId, std::string region);
  virtual ~CloudCredentials();
  CloudCredentials(const CloudCredentials&) = delete;
  CloudCredentials& operator=(const CloudCredentials&) = delete;

  const std::string& IdentityPoolId() const { return identityPoolId_; }
  const std::string& Region() const { return region_; }

  // A session this close to its end is renewed before the next request
  // (15 minutes unless set).
  void SetPreemptiveExpiry(std::chrono::seconds window);
  std::chrono::seconds PreemptiveExpiry() const;

  // Adds the login, or replaces the token of that provider's login. Either
  // way the identity is asked for again on next use.
  void AddLogin(std::string providerName, std::string token);
  // False when there was no login of that provider.
  bool RemoveLogin(std::string_view providerName);
  bool HasLogin(std::string_view providerName) const;
  size_t LoginCount() const;
  std::vector<std::string> LoginProviders() const;

  // The identity id, refreshed when none is known for the current logins.
  // Blocks while refreshing; call it off the main thread where that matters.
  CloudIdentityResult GetIdentityId();
  // The same on a background thread; `done` is called there.
  void GetIdentityIdAsync(std::function<void(CloudIdentityResult)> done);
  // The last identity id obtained, "" when none.
  std::string CachedIdentityId() const;

  // Forgets the logins, the identity and the session, and the identity kept
  // on this device.
  void Clear();

  // For the sync client, before each request: the identity to act as, with
  // a session renewed when it is within the pre-emptive window of its end.
  CloudIdentityResult EstablishSession();

 protected:
  // Establishes the identity. The base answers this device's unauthenticated
  // identity for the pool, made on first use and kept in the user data
  // folder. Called with no lock held, on whichever thread needs the identity.
  virtual CloudIdentityState RefreshIdentity();

 private:
  CloudIdentityResult Refresh(uint64_t loginsVersion);
  std::optional<CloudError> CheckPool() const;

  const std::string identityPoolId_;
  const std::string region_;

  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> logins_;
  uint64_t loginsVersion_ = 0;  // changes with every login change
  std::string identityId_;
  uint64_t identityLoginsVersion_ = 0;  // the logins the identity was obtained with
  std::chrono::steady_clock::time_point sessionEnd_{};
  std::chrono::seconds preemptiveExpiry_{15 * 60};

  std::mutex refreshMutex_;  // one refresh at a time
  CloudWorker worker_{"CloudCredentials"};
};

}  // namespace platform
