/*
 * Checks a promo code against the game API and turns the reply into the grants it stands for.
 * Validate first refuses codes the save lists as used or that cannot form an address, then sends
 * the request and polls it once a frame until it ends or the time limit passes. FromReply decides
 * whether the body is a code, and UnlockIds later splits its equipment list. Success means a set
 * `code` together with an empty `error`.
 */
#include "online/PromoCode.h"

#include <algorithm>
#include <memory>

#include "core/GameSaveState.h"
#include "core/SaveManager.h"
#include "online/VarnelAPI.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/json/Json.h"
#include "platform/net/WebClient.h"

namespace kelvard {

using platform::Json;

std::optional<PromoCode> PromoCode::FromReply(std::string_view body) {
  const auto j = platform::json::TryParse(body);
  if (!j || !j->is_object() || j->contains("error")) return std::nullopt;
  // One of the four fields is enough, so {"epic":5} passes while an empty object does not.
  if (!j->contains("code") && !j->contains("epic") && !j->contains("unlockxp") && !j->contains("unlocks")) {
    return std::nullopt;
  }
  try {
    PromoCode code;
    platform::json::Read(*j, "code", code.code);
    platform::json::Read(*j, "epic", code.epic);
    platform::json::Read(*j, "unlockxp", code.unlockxp);
    platform::json::Read(*j, "unlocks", code.unlocks);
    return code;
  } catch (const platform::JsonError& e) {
    platform::Debug::LogWarning(std::string("Promo code reply: ") + e.what());
    return std::nullopt;
  }
}

std::vector<std::string> PromoCode::UnlockIds() const {
  std::vector<std::string> ids;
  if (!unlocks) return ids;
  std::size_t start = 0;
  // For "a;;b" the pieces are "a", an empty one that is skipped, and "b"; then start becomes 5,
  // past the size of 4, and the loop ends.
  while (start <= unlocks->size()) {
    const std::size_t end = std::min(unlocks->find(';', start), unlocks->size());
    if (end > start) ids.push_back(unlocks->substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

// Percent encoding leaves dots as they are, and "." or ".." as a path segment would be resolved
// away, so the request would go to another address.
bool PromoCodeValidator::IsWellFormed(std::string_view code) { return !code.empty() && code != "." && code != ".."; }

bool PromoCodeValidator::IsConsumed(std::string_view code) {
  const auto& consumed = SaveManager::LocalSave()->consumedPromoCodes.consumed;
  return std::find(consumed.begin(), consumed.end(), code) != consumed.end();
}

// The code is taken by value because the routine outlives the call's arguments across its waits.
// `result` is a reference, so the caller must keep it alive until the routine ends.
platform::Routine PromoCodeValidator::Validate(std::string code, Result& result) {
  // Starting as failed gives the timeout and transport exits below their reason without setting it
  // again.
  result = Result{std::nullopt, kFailed};
  if (IsConsumed(code)) {
    result.error = kAlreadyUsed;
    co_return;
  }
  if (!IsWellFormed(code)) {
    result.error = kInvalid;
    co_return;
  }
  platform::net::WebRequest request;
  // The code is one segment of the address, whatever the player typed.
  request.url = VarnelAPI::GetKelvardUrl("promocodes/" + platform::net::WebClient::PercentEncodeSegment(code));
  request.endpoint = "promocodes";
  const auto operation = VarnelAPI::GameApiRequest(std::move(request));
  const float start = platform::Time::realtimeSinceStartup;
  while (!operation->IsDone() && platform::Time::realtimeSinceStartup - start < kTimeLimit) {
    co_await platform::NextFrame();
  }
  // IsDone is tested first, so the response is read only from a finished operation.
  if (!operation->IsDone() || !operation->Response().transportOk) {
    operation->Cancel();
    platform::Debug::Log("Validation not success");
    co_return;
  }
  const std::string& body = operation->Response().body;
  if (auto parsed = PromoCode::FromReply(body)) {
    result.code = std::move(parsed);
    result.error.clear();
    co_return;
  }
  // Not a code: the server's own reason, if it gave one, stays with the result.
  if (const auto j = platform::json::TryParse(body); j && j->is_object()) {
    if (const auto it = j->find("error"); it != j->end() && it->is_string()) result.error = it->get<std::string>();
  }
  // The error still holds kFailed here unless the server sent its own text, so kInvalid replaces
  // only an empty server reason.
  if (result.error.empty()) result.error = kInvalid;
}

}  // namespace kelvard
