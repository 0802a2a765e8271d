#pragma once

// The accounts of the dev server, one set per stage, kept in the state file.
// Thread-safe: the HTTP server calls it from its worker threads.
//
// The file holds, per account: its id, e-mail address, cloud identity id,
// whether it is verified, the PBKDF2 salt, rounds and hash of its password,
// and SHA-256 hashes of its access tokens and of its open mail codes. A
// token or code is only ever handed out, never kept.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvard::devserver {

struct AccountStoreOptions {
  std::filesystem::path stateFile;
  int passwordIterations = 210000;
  std::string identityRegion = "eu-west-1";
  bool autoVerify = false;
};

class AccountStore {
 public:
  // The stages the server knows, as they appear in addresses.
  static bool KnownStage(std::string_view stage);

  // Loads the state file when it exists; throws std::runtime_error when it
  // exists but cannot be read, so a broken file is never overwritten.
  explicit AccountStore(AccountStoreOptions options);

  struct Created {
    std::string errorMessage;  // empty when created
    std::string id;
    std::string accessToken;
    std::string verifyCode;  // for the verification mail
    std::string email;       // the address as kept: trimmed, lower-case
  };
  Created Create(std::string_view stage, std::string_view email, std::string_view password);

  enum class Outcome { Refused, Unverified, SignedIn };
  struct SignIn {
    Outcome outcome = Outcome::Refused;
    std::string id;
    std::string identityId;
    std::string token;        // a fresh identity token for the cloud identity
    std::string accessToken;  // a fresh access token (password sign-ins only)
  };
  SignIn SignInWithPassword(std::string_view stage, std::string_view email, std::string_view password);
  SignIn SignInWithToken(std::string_view stage, std::string_view id, std::string_view accessToken);

  // A new mail code for the account of that address; nullopt when there is
  // no such account (or, for verification, when it is verified already).
  struct MailCode {
    std::string id;
    std::string code;
    std::string email;  // as kept
  };
  std::optional<MailCode> NewVerifyCode(std::string_view stage, std::string_view email);
  std::optional<MailCode> NewResetCode(std::string_view stage, std::string_view email);

  // True when the code is the account's open one; it is used up.
  bool Verify(std::string_view stage, std::string_view id, std::string_view code);
  // Whether the reset code is open (the page asks before showing its form).
  bool ResetCodeOpen(std::string_view stage, std::string_view id, std::string_view code) const;
  // Sets the new password and signs every device out (their access tokens
  // stop working). Returns the refusal's reason, empty on success.
  std::string ResetPassword(std::string_view stage, std::string_view id, std::string_view code,
                            std::string_view newPassword);

  // The password rules of the game's sign-in form; the reason when broken.
  static std::string CheckPassword(std::string_view password);
  static std::string CheckEmail(std::string_view email);

 private:
  struct Account {
    std::string id;
    std::string email;  // lower-case
    std::string identityId;
    bool verified = false;
    std::string salt;
    int iterations = 0;
    std::string passwordHash;
    std::vector<std::string> accessTokenHashes;  // newest last
    std::string verifyCodeHash;
    std::string resetCodeHash;
  };
  struct Stage {
    std::string name;
    std::vector<Account> accounts;
  };

  Account* FindByEmail(std::string_view stage, std::string_view email);
  Account* FindById(std::string_view stage, std::string_view id);
  const Account* FindById(std::string_view stage, std::string_view id) const;
  std::string IssueAccessToken(Account& account);
  void Load();
  void SaveLocked();  // throws when the file cannot be written

  AccountStoreOptions options_;
  mutable std::mutex mutex_;
  std::vector<Stage> stages_;
};

}  // namespace kelvard::devserver
