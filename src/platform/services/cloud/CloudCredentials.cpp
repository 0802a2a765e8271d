/*
 * Finds the identity id for a cloud identity pool and caches it together with the logins it was
 * made for. GetIdentityId and EstablishSession answer from the cache while it still fits and
 * otherwise call Refresh, which runs RefreshIdentity and stores the result. loginsVersion_ ties
 * these together: a change of logins raises it, which makes the cached identity stale. mutex_
 * guards the fields for short steps, while refreshMutex_ lets one refresh run at a time.
 */
#include "platform/services/cloud/CloudCredentials.h"

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"

#include <exception>
#include <system_error>

namespace platform {
namespace {

constexpr size_t kMaxPoolIdLength = 55;
constexpr size_t kMaxIdentityIdLength = 128;

bool ValidPoolId(std::string_view pool) {
  if (pool.empty() || pool.size() > kMaxPoolIdLength) return false;
  for (char c : pool) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool ValidIdentityId(std::string_view id) {
  if (id.empty() || id.size() > kMaxIdentityIdLength) return false;
  // Printable ASCII without the space passes, '!' to '~'. Bytes above 127 fail whether char is
  // signed (negative, so below the space) or unsigned (above '~').
  for (char c : id)
    if (c <= ' ' || c > '~') return false;
  return true;
}

std::filesystem::path DeviceIdentityFile(const std::string& pool) {
  // Hashing turns a pool id, which may hold ':', into a folder name of hex digits, so each pool
  // has its own folder.
  return Paths::DataDir() / "cloud-local" / Sha1Hex(pool) / "identity.json";
}

}  // namespace

CloudCredentials::CloudCredentials(std::string identityPoolId, std::string region)
    : identityPoolId_(std::move(identityPoolId)), region_(std::move(region)) {}

CloudCredentials::~CloudCredentials() { worker_.Stop(); }

void CloudCredentials::SetPreemptiveExpiry(std::chrono::seconds window) {
  std::lock_guard lock(mutex_);
  preemptiveExpiry_ = window < std::chrono::seconds::zero() ? std::chrono::seconds::zero() : window;
}

std::chrono::seconds CloudCredentials::PreemptiveExpiry() const {
  std::lock_guard lock(mutex_);
  return preemptiveExpiry_;
}

void CloudCredentials::AddLogin(std::string providerName, std::string token) {
  std::lock_guard lock(mutex_);
  logins_[std::move(providerName)] = std::move(token);
  // The new version outdates the cached identity and the reset sessionEnd_ outdates the session,
  // so the next GetIdentityId or EstablishSession refreshes.
  ++loginsVersion_;
  sessionEnd_ = {};
}

bool CloudCredentials::RemoveLogin(std::string_view providerName) {
  std::lock_guard lock(mutex_);
  auto it = logins_.find(providerName);
  if (it == logins_.end()) return false;
  // erase frees the memory without clearing it, so the token is overwritten first.
  SecureWipe(it->second.data(), it->second.size());
  logins_.erase(it);
  ++loginsVersion_;
  sessionEnd_ = {};
  return true;
}

bool CloudCredentials::HasLogin(std::string_view providerName) const {
  std::lock_guard lock(mutex_);
  return logins_.find(providerName) != logins_.end();
}

size_t CloudCredentials::LoginCount() const {
  std::lock_guard lock(mutex_);
  return logins_.size();
}

std::vector<std::string> CloudCredentials::LoginProviders() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, token] : logins_) names.push_back(name);
  return names;
}

std::optional<CloudError> CloudCredentials::CheckPool() const {
  if (identityPoolId_.empty()) return CloudError{CloudErrorCode::InvalidParameter, "no identity pool is set"};
  if (!ValidPoolId(identityPoolId_))
    return CloudError{CloudErrorCode::InvalidParameter, "the identity pool id is malformed"};
  return std::nullopt;
}

CloudIdentityResult CloudCredentials::GetIdentityId() {
  if (auto problem = CheckPool()) return {{}, problem};
  uint64_t version = 0;
  {
    std::lock_guard lock(mutex_);
    // The session's end is not looked at here: the identity stays valid after its session for as
    // long as the logins are the same.
    if (!identityId_.empty() && identityLoginsVersion_ == loginsVersion_) return {identityId_, std::nullopt};
    version = loginsVersion_;
  }
  return Refresh(version);
}

CloudIdentityResult CloudCredentials::EstablishSession() {
  if (auto problem = CheckPool()) return {{}, problem};
  uint64_t version = 0;
  {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // A session counts as over preemptiveExpiry_ before its real end. With a window of 300 s, one
    // with 200 s left is refreshed and one with 400 s left is reused.
    if (!identityId_.empty() && identityLoginsVersion_ == loginsVersion_ && now + preemptiveExpiry_ < sessionEnd_) {
      return {identityId_, std::nullopt};
    }
    version = loginsVersion_;
  }
  return Refresh(version);
}

CloudIdentityResult CloudCredentials::Refresh(uint64_t loginsVersion) {
  // Taken before mutex_, and RefreshIdentity runs without mutex_, so slow file work does not block
  // the other methods. Keep this order: code that took the two the other way round could deadlock
  // with this one.
  std::lock_guard refreshing(refreshMutex_);
  CloudIdentityState state;
  try {
    state = RefreshIdentity();
  } catch (const std::exception& e) {
    return {{},
            CloudError{CloudErrorCode::ServiceError, std::string("the identity could not be refreshed: ") + e.what()}};
  } catch (...) {
    return {{}, CloudError{CloudErrorCode::ServiceError, "the identity could not be refreshed"}};
  }
  if (!ValidIdentityId(state.identityId)) {
    return {{}, CloudError{CloudErrorCode::NotAuthorized, "the service refused the identity"}};
  }
  if (!state.loginProvider.empty() && state.loginToken.empty()) {
    return {{}, CloudError{CloudErrorCode::NotAuthorized, "the login of " + state.loginProvider + " has no token"}};
  }
  std::lock_guard lock(mutex_);
  // Logins that changed meanwhile ask for their own identity next time.
  if (loginsVersion_ == loginsVersion) {
    identityId_ = state.identityId;
    identityLoginsVersion_ = loginsVersion;
    sessionEnd_ = std::chrono::steady_clock::now() + kSessionLifetime;
  }
  return {state.identityId, std::nullopt};
}

void CloudCredentials::GetIdentityIdAsync(std::function<void(CloudIdentityResult)> done) {
  if (!done) return;
  // The job holds a shared pointer, so the object lives until done has been called. An object not
  // owned by a std::shared_ptr cannot give one, and done is then called at once on the caller's
  // thread.
  auto self = weak_from_this().lock();
  if (!self) {
    done({{}, CloudError{CloudErrorCode::Canceled, "the credentials are not shared, so they cannot answer later"}});
    return;
  }
  worker_.Post([self, done = std::move(done)] { done(self->GetIdentityId()); });
}

std::string CloudCredentials::CachedIdentityId() const {
  std::lock_guard lock(mutex_);
  return identityId_;
}

void CloudCredentials::Clear() {
  {
    std::lock_guard lock(mutex_);
    for (auto& [name, token] : logins_) SecureWipe(token.data(), token.size());
    logins_.clear();
    // A refresh already under way sees the new version and does not put its identity back into the
    // cache.
    ++loginsVersion_;
    identityId_.clear();
    sessionEnd_ = {};
  }
  if (ValidPoolId(identityPoolId_)) {
    std::error_code ec;
    // Without the file the next refresh makes a new identity. The error code is ignored, so a file
    // that was not there is no problem.
    std::filesystem::remove(DeviceIdentityFile(identityPoolId_), ec);
  }
}

CloudIdentityState CloudCredentials::RefreshIdentity() {
  CloudIdentityState state;
  // The state returned here has an empty id, which Refresh turns into NotAuthorized.
  if (!ValidPoolId(identityPoolId_)) return state;
  const auto file = DeviceIdentityFile(identityPoolId_);
  if (auto text = ReadFile(file)) {
    if (auto json = json::TryParse(*text); json && json->is_object()) {
      auto it = json->find("identityId");
      if (it != json->end() && it->is_string() && ValidIdentityId(it->get<std::string>())) {
        state.identityId = it->get<std::string>();
        state.fromCache = true;
        return state;
      }
    }
  }
  // Reached when the file is missing, malformed or holds an id that ValidIdentityId refuses. With
  // the region "eu-west-1" the new id is "eu-west-1:" followed by the GUID.
  state.identityId = region_ + ":" + NewGuid();
  std::string error;
  const auto problem = Paths::CreatePrivateFolder(file.parent_path());
  if (problem || !WriteFileAtomic(file, json::Dump(Json{{"identityId", state.identityId}}), &error)) {
    // A failed save only warns: this identity serves while it is cached, but the next refresh
    // finds no saved one and makes another.
    Debug::LogWarning("[CloudCredentials] this device's identity is not kept: " + (problem ? *problem : error));
  }
  return state;
}

}  // namespace platform
