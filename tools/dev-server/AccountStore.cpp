/*
 * Keeps player accounts per stage in memory and mirrors them in one JSON state file, which is read
 * once at construction and rewritten whole after a change. Public calls take mutex_ around the
 * shared stages_, while the Find helpers, IssueAccessToken and SaveLocked expect it to be held or
 * the account to be still private to the caller. Password hashing is slow and runs outside the
 * lock, so whatever was read before it is checked again afterwards. Access tokens and mail codes
 * are handed out in plain form once and stored only as hashes.
 */
#include "AccountStore.h"

#include "Secrets.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace kelvard::devserver {
namespace {

using Json = nlohmann::json;

// The constructor makes one entry in stages_ for each of these names, and Load and the lookups
// work on those entries alone.
constexpr std::array<std::string_view, 3> kStages = {"dev", "beta", "prod"};
constexpr int kStateFormat = 1;
// Each password sign-in on a device adds a token; old ones fall off so the
// file does not grow without end.
constexpr std::size_t kMaxAccessTokens = 16;
constexpr std::size_t kMaxEmailBytes = 254;

// Changes ASCII letters only and does not depend on the locale. Bytes of multi-byte UTF-8
// characters pass through unchanged.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks has no first character to cut from, and substr would throw on npos.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  // For two blanks, a@b and one more blank, first is 2 and last is 4, so 3 characters are kept.
  return std::string(text.substr(first, last - first + 1));
}

// Characters, not bytes: the game's form counts what the player typed.
std::size_t CodePoints(std::string_view utf8) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so each character counts
  // once by its lead byte: é is the bytes C3 A9 and counts as 1.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  while (!bytes.empty()) {
    // write may accept only part of the bytes, so the loop drops what was taken and goes on with
    // the rest.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as failure too, because retrying without progress could loop forever.
    if (n <= 0) throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Temporary file beside the target, flushed, renamed over it, the folder
// flushed: a crash leaves the old state or the new one, never half of either.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  // A bare file name has an empty parent path, which open would refuse, so the current folder is
  // named explicitly.
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The temporary file must be in the target's own folder, because rename cannot replace a file
  // across file systems.
  const auto temp = folder / ("." + file.filename().string() + "." + RandomHex(6) + ".tmp");
  // O_EXCL refuses a name that already exists instead of writing into it, and 0600 limits the file
  // to its owner. The renamed file keeps that mode.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + temp.string() + ": " + std::strerror(errno));
  try {
    WriteAll(fd, bytes, temp);
    // The contents must reach the disk before the rename does, or a crash could leave the new name
    // on an incomplete file.
    if (::fsync(fd) != 0) throw std::runtime_error("cannot flush " + temp.string() + ": " + std::strerror(errno));
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  ::close(fd);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    // Copied before unlink, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    ::unlink(temp.c_str());
    throw std::runtime_error("cannot replace " + file.string() + ": " + reason);
  }
  // By now the new state is in place, so a folder that cannot be opened is passed over and does
  // not raise an error.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::string NewToken(std::string_view prefix) { return std::string(prefix) + RandomHex(32); }

}  // namespace

bool AccountStore::KnownStage(std::string_view stage) {
  return std::find(kStages.begin(), kStages.end(), stage) != kStages.end();
}

// Returns an empty string when the password is acceptable, otherwise the sentence to show. Both
// limits are inclusive: 8 and 24 characters pass.
std::string AccountStore::CheckPassword(std::string_view password) {
  const std::size_t length = CodePoints(password);
  if (length < 8) return "The password must have at least 8 characters.";
  if (length > 24) return "The password cannot have more than 24 characters.";
  return {};
}

// A rough check of shape, with an empty result meaning acceptable. It expects text that is already
// trimmed, since a blank anywhere is refused.
std::string AccountStore::CheckEmail(std::string_view email) {
  if (email.empty() || email.size() > kMaxEmailBytes) return "The e-mail address is not valid.";
  // The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
  // fall below 0x21.
  for (char c : email)
    if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return "The e-mail address is not valid.";
  // The last @ must have something on both sides. In a@b it is at 1 of 3 and passes; in a@ the
  // position after it equals the size, so the address is refused.
  const auto at = email.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == email.size()) return "The e-mail address is not valid.";
  return {};
}

// The stages must exist before Load, which fills existing entries and adds none. An unreadable or
// malformed state file makes the constructor throw.
AccountStore::AccountStore(AccountStoreOptions options) : options_(std::move(options)) {
  for (std::string_view name : kStages) stages_.push_back({std::string(name), {}});
  Load();
}

void AccountStore::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(options_.stateFile, ec)) return;
  std::ifstream in(options_.stateFile, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the state file " + options_.stateFile.string());
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off here, broken JSON comes back as a discarded value and is reported
  // below together with a wrong layout.
  Json root = Json::parse(text.str(), nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("stages") || !root["stages"].is_object()) {
    // Starting empty instead would let the next save overwrite the file and lose its accounts.
    throw std::runtime_error("the state file " + options_.stateFile.string() + " is not a dev server state");
  }
  try {
    for (Stage& stage : stages_) {
      const auto it = root["stages"].find(stage.name);
      // A stage the file does not mention simply stays empty.
      if (it == root["stages"].end()) continue;
      for (const Json& a : it->at("accounts")) {
        // The at() calls throw when a field is missing, and get throws on a wrong type. Both end
        // in the handler below, which adds the file's name.
        Account account;
        account.id = a.at("id").get<std::string>();
        account.email = a.at("email").get<std::string>();
        account.identityId = a.at("identityId").get<std::string>();
        account.verified = a.at("verified").get<bool>();
        account.salt = a.at("passwordSalt").get<std::string>();
        account.iterations = a.at("passwordIterations").get<int>();
        account.passwordHash = a.at("passwordHash").get<std::string>();
        account.accessTokenHashes = a.at("accessTokenHashes").get<std::vector<std::string>>();
        // The two code hashes may be absent. Empty means that no code is open, and Verify and
        // ResetCodeOpen refuse in that state.
        account.verifyCodeHash = a.value("verifyCodeHash", "");
        account.resetCodeHash = a.value("resetCodeHash", "");
        stage.accounts.push_back(std::move(account));
      }
    }
  } catch (const Json::exception& e) {
    throw std::runtime_error("the state file " + options_.stateFile.string() + " has a broken account: " + e.what());
  }
}

// Writes every stage from memory, so the caller must hold mutex_ while it runs. Each method that
// changes an account calls this before it returns success.
void AccountStore::SaveLocked() {
  Json stages = Json::object();
  for (const Stage& stage : stages_) {
    Json accounts = Json::array();
    for (const Account& a : stage.accounts) {
      accounts.push_back({{"id", a.id},
                          {"email", a.email},
                          {"identityId", a.identityId},
                          {"verified", a.verified},
                          {"passwordSalt", a.salt},
                          {"passwordIterations", a.iterations},
                          {"passwordHash", a.passwordHash},
                          {"accessTokenHashes", a.accessTokenHashes},
                          {"verifyCodeHash", a.verifyCodeHash},
                          {"resetCodeHash", a.resetCodeHash}});
    }
    stages[stage.name] = {{"accounts", std::move(accounts)}};
  }
  const Json root = {{"format", kStateFormat}, {"stages", std::move(stages)}};
  ReplaceFileAtomically(options_.stateFile, root.dump(2) + "\n");
}

// Stored addresses are already in lower case, so lowering the search key is enough to ignore case.
// Callers trim the text first. The result points into stages_ and is meant for use only under the
// lock; an unknown stage gives null like an unknown address.
AccountStore::Account* AccountStore::FindByEmail(std::string_view stage, std::string_view email) {
  const std::string key = Lower(email);
  for (Stage& s : stages_) {
    if (s.name != stage) continue;
    for (Account& a : s.accounts)
      if (a.email == key) return &a;
  }
  return nullptr;
}

AccountStore::Account* AccountStore::FindById(std::string_view stage, std::string_view id) {
  // Casting const away is allowed because this overload runs on a non-const store, so the account
  // found is not const itself.
  return const_cast<Account*>(std::as_const(*this).FindById(stage, id));
}

const AccountStore::Account* AccountStore::FindById(std::string_view stage, std::string_view id) const {
  if (id.empty()) return nullptr;
  for (const Stage& s : stages_) {
    if (s.name != stage) continue;
    for (const Account& a : s.accounts)
      if (a.id == id) return &a;
  }
  return nullptr;
}

// Adds the hash of a fresh token to the account and returns the plain token, which cannot be
// recovered later. It does not save; the caller has to.
std::string AccountStore::IssueAccessToken(Account& account) {
  std::string token = NewToken("kat_");
  account.accessTokenHashes.push_back(Sha256Hex(token));
  // New hashes go to the back, so the front is the oldest: the 17th token pushes out the first.
  if (account.accessTokenHashes.size() > kMaxAccessTokens) {
    account.accessTokenHashes.erase(account.accessTokenHashes.begin());
  }
  return token;
}

AccountStore::Created AccountStore::Create(std::string_view stage, std::string_view emailText,
                                           std::string_view password) {
  Created created;
  const std::string email = Trim(emailText);
  // A problem fills the first field of the result and leaves the others empty. Both checks come
  // before the costly hash.
  if (auto problem = CheckEmail(email); !problem.empty()) return {problem, {}, {}, {}, {}};
  if (auto problem = CheckPassword(password); !problem.empty()) return {problem, {}, {}, {}, {}};
  // The slow hash runs outside the lock, so other requests are not held up.
  Account account;
  account.id = RandomUuid();
  account.email = Lower(email);
  account.identityId = options_.identityRegion + ":" + RandomUuid();
  account.verified = options_.autoVerify;
  account.salt = RandomHex(16);
  account.iterations = options_.passwordIterations;
  account.passwordHash = PasswordHashHex(password, account.salt, account.iterations);
  // With autoVerify on, the code is still returned, but its stored hash stays empty and Verify
  // will not accept it.
  created.verifyCode = RandomHex(16);
  account.verifyCodeHash = account.verified ? std::string() : Sha256Hex(created.verifyCode);

  std::lock_guard lock(mutex_);
  // The check and the insertion share one lock, so two simultaneous requests for the same address
  // cannot both succeed.
  if (FindByEmail(stage, email)) return {"An account with this e-mail address exists already.", {}, {}, {}, {}};
  // The token must be issued, and id and email copied, before the account is moved into its stage.
  created.accessToken = IssueAccessToken(account);
  created.id = account.id;
  created.email = account.email;
  for (Stage& s : stages_)
    if (s.name == stage) s.accounts.push_back(std::move(account));
  SaveLocked();
  return created;
}

AccountStore::SignIn AccountStore::SignInWithPassword(std::string_view stage, std::string_view emailText,
                                                      std::string_view password) {
  const std::string email = Trim(emailText);
  std::string salt, hash, id;
  // This default sets the cost of the hash when no account is found.
  int iterations = options_.passwordIterations;
  {
    std::lock_guard lock(mutex_);
    // The values are copied because the pointer must not be used once the lock is released for
    // hashing.
    if (const Account* account = FindByEmail(stage, email)) {
      salt = account->salt;
      hash = account->passwordHash;
      iterations = account->iterations;
      id = account->id;
    }
  }
  // An unknown address costs the same hash as a known one: the time of the
  // answer does not tell which addresses have accounts.
  const std::string typed = PasswordHashHex(password, salt.empty() ? std::string(32, '0') : salt, iterations);
  if (id.empty() || !SameSecret(typed, hash)) return {};

  std::lock_guard lock(mutex_);
  // Looked up afresh under the second lock. If ResetPassword ran during the hashing, the stored
  // hash no longer equals the one the typed password was checked against, and the sign-in fails.
  Account* account = FindById(stage, id);
  if (!account || !SameSecret(account->passwordHash, hash)) return {};  // changed meanwhile
  // Reported only after the password has matched, so a wrong password does not reveal that the
  // account is unverified.
  if (!account->verified) return {Outcome::Unverified, {}, {}, {}, {}};
  // The braces evaluate from left to right. The kit_ token is returned without being stored,
  // whereas the access token leaves its hash in the account, hence the save that follows.
  SignIn result{Outcome::SignedIn, account->id, account->identityId, NewToken("kit_"), IssueAccessToken(*account)};
  SaveLocked();
  return result;
}

AccountStore::SignIn AccountStore::SignInWithToken(std::string_view stage, std::string_view id,
                                                   std::string_view accessToken) {
  if (accessToken.empty()) return {};
  const std::string hash = Sha256Hex(accessToken);
  std::lock_guard lock(mutex_);
  const Account* account = FindById(stage, id);
  if (!account) return {};
  bool known = false;
  // SameSecret stands before the ||, so every stored hash is compared even after a match.
  for (const std::string& stored : account->accessTokenHashes) known = SameSecret(stored, hash) || known;
  if (!known) return {};
  if (!account->verified) return {Outcome::Unverified, {}, {}, {}, {}};
  // The caller keeps using its present access token. No new one is issued and nothing changes in
  // the account, so there is no save.
  return {Outcome::SignedIn, account->id, account->identityId, NewToken("kit_"), {}};
}

std::optional<AccountStore::MailCode> AccountStore::NewVerifyCode(std::string_view stage, std::string_view email) {
  std::lock_guard lock(mutex_);
  Account* account = FindByEmail(stage, Trim(email));
  if (!account || account->verified) return std::nullopt;
  MailCode mail{account->id, RandomHex(16), account->email};
  // Replaces the previous hash, so only the code mailed last will work.
  account->verifyCodeHash = Sha256Hex(mail.code);
  SaveLocked();
  return mail;
}

std::optional<AccountStore::MailCode> AccountStore::NewResetCode(std::string_view stage, std::string_view email) {
  std::lock_guard lock(mutex_);
  Account* account = FindByEmail(stage, Trim(email));
  // Unlike a verify code, a reset code is also given to accounts that are already verified or not
  // verified yet.
  if (!account) return std::nullopt;
  MailCode mail{account->id, RandomHex(16), account->email};
  account->resetCodeHash = Sha256Hex(mail.code);
  SaveLocked();
  return mail;
}

bool AccountStore::Verify(std::string_view stage, std::string_view id, std::string_view code) {
  std::lock_guard lock(mutex_);
  Account* account = FindById(stage, id);
  if (!account || code.empty() || account->verifyCodeHash.empty()) return false;
  if (!SameSecret(account->verifyCodeHash, Sha256Hex(code))) return false;
  account->verified = true;
  // Makes the code usable once: a second call finds an empty hash and returns false.
  account->verifyCodeHash.clear();
  SaveLocked();
  return true;
}

// Only checks the code and does not use it up, so it can be asked repeatedly before ResetPassword.
bool AccountStore::ResetCodeOpen(std::string_view stage, std::string_view id, std::string_view code) const {
  std::lock_guard lock(mutex_);
  const Account* account = FindById(stage, id);
  return account && !code.empty() && !account->resetCodeHash.empty() &&
         SameSecret(account->resetCodeHash, Sha256Hex(code));
}

std::string AccountStore::ResetPassword(std::string_view stage, std::string_view id, std::string_view code,
                                        std::string_view newPassword) {
  // A first check, which takes and releases the lock itself, so that a bad code does not cost a
  // password hash. A refused password leaves the code open for another try.
  if (!ResetCodeOpen(stage, id, code)) return "This link has expired. Ask for a new one.";
  if (auto problem = CheckPassword(newPassword); !problem.empty()) return problem;
  const std::string salt = RandomHex(16);
  const std::string hash = PasswordHashHex(newPassword, salt, options_.passwordIterations);
  std::lock_guard lock(mutex_);
  Account* account = FindById(stage, id);
  // Checked again because the lock was free during hashing. Of two requests with the same code,
  // the second finds the hash cleared and is turned away.
  if (!account || account->resetCodeHash.empty() || !SameSecret(account->resetCodeHash, Sha256Hex(code))) {
    return "This link has expired. Ask for a new one.";
  }
  // Salt, iterations and hash belong together and change under one lock, since a sign-in reads all
  // three to repeat the hash.
  account->salt = salt;
  account->iterations = options_.passwordIterations;
  account->passwordHash = hash;
  account->resetCodeHash.clear();
  // Whoever knew the old password may hold a token of it.
  account->accessTokenHashes.clear();
  SaveLocked();
  return {};
}

}  // namespace kelvard::devserver
