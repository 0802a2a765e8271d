/*
 * Runs the promo code panel from typing to payout. Validate settles used and malformed codes on
 * the spot and hands the rest to Check, which waits for the server, records the code, calls Grant
 * and saves. `checking_` ties these together: it blocks a second check and keeps the button off
 * while one runs. Showing and hiding the panel also switches the global
 * ScreenManager::RenderOnGUI, so each Show needs its Hide or the component's destruction.
 */
#include "online/PromoCodeValidationView.h"

#include <limits>
#include <utility>

#include "core/GameSaveState.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/TotalStats.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/gui/Button.h"
#include "platform/gui/InputField.h"
#include "platform/gui/Text.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/OverlayMessageManager.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"
#include "rules/Equipment.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(PromoCodeValidationView);

namespace {

// The trace names the code on one line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Callers add in long long first, so the sum itself cannot overflow: 2147483647 + 1 gives
// 2147483648, which is refused. Only the upper bound is tested, which is enough because the added
// amount is at least 1.
bool Fits(long long value) { return value <= std::numeric_limits<int>::max(); }

}  // namespace

// ---- life cycle ------------------------------------------------------------------------------------------------

void PromoCodeValidationView::Awake() {
  // The first view to awake stays the shared instance; a later one does not replace it.
  if (!instance_) instance_ = platform::Ref<PromoCodeValidationView>(*this);
  // A second Awake must not add the handlers again, or one tap would call Validate twice.
  if (bound_) return;
  bound_ = true;
  if (validationButton) validationButton->onClick.Add([this] { Validate(); });
  if (codeInput) codeInput->onValueChanged.Add([this](const std::string& text) { RefreshButtonState(text); });
  if (closeButton) closeButton->onClick.Add([this] { Hide(); });
  if (panel) panel->SetActive(false);
}

void PromoCodeValidationView::OnEnable() { Clear(); }

void PromoCodeValidationView::OnDestroy() {
  // The flag is global and outlives this view, so a panel destroyed while open has to give the
  // drawing back.
  if (IsShown()) ScreenManager::RenderOnGUI = true;
  if (instance_.get() == this) instance_.Reset();
}

bool PromoCodeValidationView::Open() {
  PromoCodeValidationView* view = Instance();
  if (!view) return false;
  view->Show();
  return true;
}

bool PromoCodeValidationView::IsShown() const { return panel && panel->activeSelf(); }

void PromoCodeValidationView::Show() {
  // Showing an open panel again changes nothing, so text already typed is not cleared.
  if (!panel || IsShown()) return;
  panel->SetActive(true);
  // No immediate-mode screen draws or takes taps under the panel.
  ScreenManager::RenderOnGUI = false;
  Clear();
  if (codeInput) codeInput->ActivateInputField();
}

void PromoCodeValidationView::Hide() {
  // The flag is switched back only if this panel was open, so a stray Hide does not turn on
  // drawing that something else had turned off.
  if (!IsShown()) return;
  panel->SetActive(false);
  ScreenManager::RenderOnGUI = true;
}

// ---- the panel's states ----------------------------------------------------------------------------------------

void PromoCodeValidationView::SetButtonOn(bool on) {
  if (validationButton) validationButton->interactable = on;
}

void PromoCodeValidationView::RefreshButtonState(const std::string& text) {
  // The size is in bytes: "ab" keeps the button off and "abc" turns it on. Typing during a check
  // cannot turn it on.
  SetButtonOn(!checking_ && text.size() > 2);
}

void PromoCodeValidationView::Clear() {
  // The silent setter does not call RefreshButtonState, so the button is switched off by hand on
  // the next line.
  if (codeInput) codeInput->SetTextWithoutNotify("");
  SetButtonOn(false);
  if (validationResultLabel) validationResultLabel->text.clear();
}

void PromoCodeValidationView::SetResult(const std::string& text) {
  if (validationResultLabel) validationResultLabel->text = text;
  // The emptied field and the button switched off make the player type again before another check;
  // the result text stays until Clear or the next result.
  if (codeInput) codeInput->SetTextWithoutNotify("");
  SetButtonOn(false);
}

void PromoCodeValidationView::ShowInvalidCode(const std::string& code) {
  SetResult(code + "\n<color=red>Invalid code</color>");
  platform::Trace::Line("promo: invalid " + OneLine(code));
}

void PromoCodeValidationView::ShowCodeAlreadyUsed(const std::string& code) {
  SetResult(code + "\n<color=red>Code already used</color>");
  platform::Trace::Line("promo: already used " + OneLine(code));
}

// ---- checking and granting -------------------------------------------------------------------------------------

void PromoCodeValidationView::Validate() {
  // Validate is public, so the greyed button alone would not stop a second check.
  if (checking_) return;
  const std::string code = codeInput ? codeInput->text : std::string{};
  // Used and malformed codes are answered here without the spinner or a request. An empty field
  // ends up as an invalid code.
  if (PromoCodeValidator::IsConsumed(code)) {
    ShowCodeAlreadyUsed(code);
    return;
  }
  if (!PromoCodeValidator::IsWellFormed(code)) {
    ShowInvalidCode(code);
    return;
  }
  StartRoutine(Check(code));
}

// The code is held by value, so the player can edit the field during the wait without changing
// what is recorded.
platform::Routine PromoCodeValidationView::Check(std::string code) {
  // This is set before the first wait, so a Validate call during the request returns at once.
  checking_ = true;
  SetButtonOn(false);
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Show();
  PromoCodeValidator::Result result;
  PromoCodeValidator validator;
  platform::Routine check = validator.Validate(code, result);
  co_await check;
  // The spinner is looked up again because the one found before the wait may no longer exist.
  if (LoadingSpinner* spinner = LoadingSpinner::Instance()) spinner->Hide();
  checking_ = false;
  // Another way in may have redeemed the code while the server was asked.
  if (PromoCodeValidator::IsConsumed(code)) {
    ShowCodeAlreadyUsed(code);
    co_return;
  }
  if (!result.code || !result.error.empty()) {
    ShowInvalidCode(code);
    co_return;
  }
  // Recorded before the first grant saves, so the save that pays also holds the code.
  SaveManager::LocalSave()->consumedPromoCodes.consumed.push_back(code);
  Grant(*result.code);
  SetResult(code + kRedeemed);
  SoundManager::PlaySound(SoundManager::SoundEffect::GetEpic);
  // Grant changes totalGlory directly, after any saving done for the points, so a closing save is
  // needed to cover all the grants. It also stores the recorded code when nothing was granted.
  SaveManager::Save(true);
  platform::Trace::Line("promo: redeemed " + OneLine(code));
}

void PromoCodeValidationView::Grant(const PromoCode& code) {
  // The three kinds of grant are independent: one that is refused or zero does not stop the
  // others.
  if (code.epic >= 1) {
    const auto player = Player::GetPlayerData();
    if (player && Fits(static_cast<long long>(player->epicPoints) + code.epic)) {
      Player::AddEpic(code.epic);
      OverlayMessageManager::ShowMessage("Code redeemed", "€" + std::to_string(code.epic) + " collected");
    } else {
      platform::Debug::LogWarning("Promo code epic points not granted: the balance would overflow");
    }
  }
  if (code.unlockxp >= 1) {
    Player* player = Player::Instance();
    if (player && player->totalStats && Fits(static_cast<long long>(player->totalStats->totalGlory) + code.unlockxp)) {
      player->totalStats->totalGlory += code.unlockxp;
      // The unlock check gets the total after the addition, so thresholds crossed by this code
      // count at once.
      UnlockManager::Instance().CheckAllUnlocks(player->totalStats->totalGlory);
    } else {
      platform::Debug::LogWarning("Promo code glory not granted");
    }
  }
  for (const std::string& id : code.UnlockIds()) {
    // An id for which Unlock returns false is passed over without a message, and the loop goes on
    // to the next.
    if (!EquipmentPersistentData::Unlock(id)) continue;
    if (const auto perk = Equipment::GetEquipmentPerk(id)) OverlayMessageManager::ShowMessage("Unlocked equipment", perk->name);
  }
}

// ---- scene fields ----------------------------------------------------------------------------------------------

void PromoCodeValidationView::ApplyFields(const platform::SceneFields& fields) {
  const auto component = [&fields]<class T>(std::string_view key, platform::Ref<T>& out) {
    // A key with no component behind it leaves the reference as it was.
    if (auto* c = fields.ComponentRef<T>(key)) out = platform::Ref<T>(*c);
  };
  if (auto* o = fields.ObjectRef("panel")) panel = platform::Ref<platform::GameObject>(*o);
  component("codeInput", codeInput);
  component("validationButton", validationButton);
  component("validationResultLabel", validationResultLabel);
  component("closeButton", closeButton);
}

}  // namespace kelvard
