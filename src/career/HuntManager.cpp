/*
 * Runs the hunting screen, from its opening at a spot in the region to the payout of the catch.
 * Activate swaps the cameras and lays out the outcome cards, and UpdateState then offers either
 * the hunt or what it still lacks. Hunt charges the cost, draws the winner, pays it out and uses
 * up the spot in one go; the Reveal routine afterwards just plays the result on the cards. The
 * state goes from Main through Hunting to ShowRewards, and the OK button answers in the last one.
 */
#include "career/HuntManager.h"

#include <algorithm>

#include "career/HuntFactory.h"
#include "career/HuntRewardObject.h"
#include "core/CareerData.h"
#include "core/Game.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "menus/CharacterCreation.h"
#include "online/SocialManager.h"
#include "online/Store.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Trace.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(HuntManager);

namespace {

constexpr float kRevealStepSeconds = 0.5f;    // game time, between two cards
constexpr float kWinnerFlightSeconds = 0.5f;  // the winning card flies to the camera
constexpr float kLoserMoveSeconds = 0.75f;    // a losing card steps back
constexpr float kLoserMoveDistance = 2.0f;
constexpr float kWinnerDistance = 4.5f;  // in front of the camera, along the hunt button's forward
constexpr float kOkButtonSeconds = 1.0f;
constexpr int kRewardParticles = 100;

void SetGameState(Gamestate state) {
  if (Game* game = Game::Instance()) game->SetState(state);
}

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

}  // namespace

// Each outcome owns a stretch of the number line as long as its weight. With weights 1, 3, 3, 1
// the running sums are 1, 4, 7, 8, so r = 0.5 picks index 0 and r = 5 picks index 2.
int HuntManager::PickOutcome(const kelvard::Hunt& hunt, float r) {
  float running = 0.0f;
  for (std::size_t i = 0; i < hunt.rewards.size(); ++i) {
    running += static_cast<float>(hunt.rewards[i].weight);
    // Strictly greater, so an r on a border belongs to the next outcome, and an outcome of weight
    // 0 is not picked here.
    if (running > r) return static_cast<int>(i);
  }
  // Reached when r is not below the total weight, or when there are no rewards; the caller must
  // rule out the empty list before using the index.
  return 0;
}

void HuntManager::Start() {
  entrypoints.clear();
  // Spots listed in the scene fields take precedence; the search over all spots is the fallback
  // for an empty list.
  if (entryPointObjects.empty()) {
    for (HuntingEntryPoint* spot : platform::GameObject::FindObjectsOfType<HuntingEntryPoint>(true)) {
      // Spots that belong to another scene are left to that scene.
      if (spot->gameObject().sceneName() == gameObject().sceneName()) entrypoints.emplace_back(spot);
    }
  } else {
    for (const auto& object : entryPointObjects) {
      if (!object) continue;
      if (auto* spot = object->GetComponent<HuntingEntryPoint>()) entrypoints.emplace_back(spot);
    }
  }
  // The spots have run their own start by then (one that is used up is gone).
  Invoke("CheckActivations", 0.1f, [this] { CheckActivations(); });
}

void HuntManager::OnEnable() {
  // One handler serves all five buttons; ButtonPress tells them apart by address.
  const auto press = [this](GenericButton& button) { ButtonPress(button); };
  buttons_.Add(cancelButton, press);
  buttons_.Add(huntButton, press);
  buttons_.Add(okButton, press);
  buttons_.Add(unlockButton, press);
  buttons_.Add(getMoreButton, press);
  storeClosed_ = platform::EventSubscription<>(Store::OnExitStore, [this] { OnStoreClosed(); });
}

// The handlers capture this, so they are held just between OnEnable and OnDisable.
void HuntManager::OnDisable() {
  buttons_.Clear();
  storeClosed_.Reset();
}

void HuntManager::Update() {
  // Escape works during the reveal too, when the cancel button is hidden. The payout is not lost
  // by it, as Hunt makes it before the reveal starts.
  if (isOpen && platform::Input::GetKeyUp(platform::KeyCode::Escape) && ScreenManager::RenderOnGUI) Close();
}

void HuntManager::CheckActivations() {
  for (const auto& spot : entrypoints) {
    if (spot) spot->CheckActivation();
  }
}

void HuntManager::Activate(HuntingEntryPoint& spot) {
  isOpen = true;
  // Remembered before anything is switched, so that Close can turn the same camera on again.
  previousCamera = platform::Camera::main();
  // If the hunt camera is already the main one it must stay on, or the screen would have no
  // picture from it.
  if (previousCamera && previousCamera.get() != huntCamera.get()) previousCamera->gameObject().SetActive(false);
  if (menuObject) menuObject->SetActive(true);
  SetGameState(Gamestate::Uninteractive);
  currentEntryPoint = &spot;
  // Needs currentEntryPoint, which is why the spot is stored first.
  CreateHunt();
  state = HuntState::Main;
  PlaceOkButtonAtRest();
  // Hunt hides these three, so a later visit has to bring them back.
  SetShown(descriptionText, true);
  SetShown(cancelButton, true);
  SetShown(availableTitle, true);
  if (DebugBuild()) platform::Debug::Log("Hunting screen opened.");
}

// Rebuilds the cards from scratch for the current spot, then lets UpdateState settle the buttons
// and texts.
void HuntManager::CreateHunt() {
  if (!currentEntryPoint) return;
  currentHunt = HuntFactory::GetHunt(currentEntryPoint->id);
  currentEntryPoint->CheckActivation();
  for (const auto& card : huntResultsObjects) {
    if (card) platform::GameObject::Destroy(*card);
  }
  huntResultsObjects.clear();
  const int total = currentHunt->TotalWeight();
  const platform::Transform* first = rewardObjectsPosition ? &rewardObjectsPosition->transform() : nullptr;
  const platform::Vector3 origin = first ? first->position() : transform().position();
  // The column runs against the anchor's own up direction, so it follows the anchor when that is
  // tilted. Without an anchor it starts at this object and runs straight down.
  const platform::Vector3 down = first ? first->up() * -1.0f : platform::Vector3::up() * -1.0f;
  const platform::Quaternion rotation = first ? first->rotation() : transform().rotation();
  for (std::size_t j = 0; j < currentHunt->rewards.size(); ++j) {
    const auto& outcome = currentHunt->rewards[j];
    platform::GameObject* card = huntResultObjectPrefab.valid()
                                     ? huntResultObjectPrefab.Instantiate(
                                           origin + down * (kCardSpacing * static_cast<float>(j)), rotation)
                                     : nullptr;
    if (!card) continue;
    if (menuObject) card->transform().SetParent(&menuObject->transform(), true);
    if (auto* reward = card->GetComponent<HuntRewardObject>()) {
      // The chance is the weight's share of the total: weight 3 of 8 gives 0.375. A total of 0
      // gives 0 instead of a division by zero.
      reward->Init(outcome.ToString(), total > 0 ? static_cast<double>(outcome.weight) / total : 0.0);
    }
    // Reveal looks up the winner's card by its outcome index, so the cards must stay in the order
    // of the rewards.
    huntResultsObjects.emplace_back(card);
  }
  UpdateState();
}

// Shows a spot that is ready through SetCurrentActive; otherwise the hunt button goes away and the
// requirements take the place of the description.
void HuntManager::UpdateState() {
  HuntingEntryPoint* spot = currentEntryPoint.get();
  if (!spot || !currentHunt) return;
  if (spot->CheckActivation()) {
    SetCurrentActive();
    return;
  }
  const auto career = Player::GetCareerData();
  const int silver = career ? career->money : 0;
  // Missing career data counts as no silver. With a cost of 50 and 30 silver the store button is
  // offered; a free hunt does not ask for silver.
  bool getMore = spot->costMoney > 0 && silver < spot->costMoney;
  if (spot->IsGloryLocked()) {
    const int price = UnlockManager::GetHuntPrice(spot->HuntName(), HuntingEntryPoint::TotalGlory());
    SetShown(unlockButton, true);
    SetCaption(unlockButton, "Unlock now €" + std::to_string(price));
    const auto player = Player::GetPlayerData();
    // Too few epic points also bring up the store button, even if the silver is enough. The unlock
    // button stays visible next to it.
    if (!player || player->epicPoints < price) getMore = true;
  } else {
    SetShown(unlockButton, false);
  }
  SetShown(getMoreButton, getMore);
  SetShown(huntButton, false);
  if (titleText) titleText->text = currentHunt->title;
  if (descriptionText) descriptionText->text = spot->GetRequirementsText();
}

void HuntManager::SetCurrentActive() {
  const HuntingEntryPoint* spot = currentEntryPoint.get();
  if (!spot || !currentHunt) return;
  if (titleText) titleText->text = currentHunt->title;
  if (descriptionText) {
    descriptionText->text = CharacterCreation::FormatString(currentHunt->description, kDescriptionLineLength);
  }
  SetShown(huntButton, true);
  // A paid hunt reads "Hunt! $50", a free one just "Hunt!".
  SetCaption(huntButton, "Hunt!" + (spot->costMoney > 0 ? " $" + std::to_string(spot->costMoney) : std::string()));
  SetShown(getMoreButton, false);
  SetShown(unlockButton, false);
}

void HuntManager::ButtonPress(GenericButton& button) {
  if (!isOpen) return;
  if (&button == cancelButton.get()) {
    Close();
  } else if (&button == huntButton.get()) {
    Hunt();
  } else if (&button == okButton.get()) {
    // Ignored until the reveal has gone through the cards.
    if (state == HuntState::ShowRewards) Close();
  } else if (&button == getMoreButton.get()) {
    Store::Open("hunting");
  } else if (&button == unlockButton.get()) {
    Unlock();
  }
}

// Buys the glory lock of the current spot away with epic points.
void HuntManager::Unlock() {
  HuntingEntryPoint* spot = currentEntryPoint.get();
  if (!spot || !spot->IsGloryLocked()) return;
  const std::string hunt = spot->HuntName();
  const int price = UnlockManager::GetHuntPrice(hunt, HuntingEntryPoint::TotalGlory());
  // Paying saves the game. The unlock is recorded first, so no stored record
  // ever holds the lower epic points without what they bought; it is only
  // recorded when the payment cannot fail.
  const auto player = Player::GetPlayerData();
  const Player* facade = Player::Instance();
  // Covers the payment's needs up front: a price that is not negative, player data, a controller
  // and enough points. Nothing has been changed yet when this returns.
  if (price < 0 || !player || !facade || !facade->controller || player->epicPoints < price) return;
  UnlockManager::UnlockHunt(hunt);
  if (!Player::PayEpic(price)) {
    platform::Debug::LogError("Unlocking hunt " + hunt + ": the payment failed after its check");
    return;
  }
  // Without the lock the spot may now be ready, or it may still lack silver, so the screen is
  // worked out anew.
  UpdateState();
}

void HuntManager::Hunt() {
  HuntingEntryPoint* spot = currentEntryPoint.get();
  // Stands before the payment, so no silver is taken for a hunt that cannot be drawn or is already
  // running.
  if (!spot || !currentHunt || currentHunt->rewards.empty() || state == HuntState::Hunting) return;
  // A refused payment leaves the screen as it was, with the state still Main.
  if (spot->costMoney > 0 && !Player::PaySilver(spot->costMoney)) return;
  state = HuntState::Hunting;
  // Kept as a copy because the spot is destroyed at the end of this method.
  const std::string huntName = spot->HuntName();
  const auto career = Player::GetCareerData();
  PlayerController* controller = PlayerController::Instance();
  // Adds a memory once; a repeated hunt does not add it again.
  const auto remember = [&](const std::string& memory) {
    if (controller && !Player::HasMemory(memory)) controller->AddMemory(memory);
  };
  if (spot->id == HuntId::Fishing) {
    // Asked before AddHunt below, so that the first trip still finds a count of 0.
    if (!career || career->GetHuntCount(huntName) == 0) remember("HUNTED_FISHING");
  } else {
    remember("HUNTED_ANY");
  }
  if (career) career->AddHunt(huntName);
  SetShown(availableTitle, false);
  SetShown(huntButton, false);
  SetShown(cancelButton, false);

  const float total = static_cast<float>(currentHunt->TotalWeight());
  // Drawn over the sum of the weights, the scale PickOutcome walks along.
  const float r = platform::Random::Gameplay().Range(0.0f, total);
  const int winner = PickOutcome(*currentHunt, r);
  const HuntRewardContainer& won = currentHunt->rewards[static_cast<std::size_t>(winner)];
  if (DebugBuild()) {
    float running = 0.0f;
    for (int i = 0; i <= winner; ++i) running += static_cast<float>(currentHunt->rewards[static_cast<std::size_t>(i)].weight);
    platform::Debug::Log("Hunting - totalWeight: " + std::to_string(total) + " selectionNumber: " + std::to_string(r) +
                         " selection: " + std::to_string(winner) + " cumulativeWeight: " + std::to_string(running));
  }
  if (won.baseReward.trophyId == "bear") {
    // The memory serves as the mark of an earlier bear, so it must be checked before the next line
    // adds it.
    if (!Player::HasMemory("HUNTED_BEAR")) SocialManager::ReportAchievement(SocialManager::Achievement::HuntedBear, 100);
    if (controller) controller->AddMemory("HUNTED_BEAR");
  }
  SocialManager::ReportAchievement(SocialManager::Achievement::Hunter, 100);
  const std::string catchText = won.ToString();
  if (controller) {
    // Paid here and not at the end of the reveal, so closing the screen early does not cost the
    // player the catch.
    if (const int money = won.GetRewardMoney(); money > 0) controller->AddMoney(money, false);
    if (const int glory = won.GetRewardGlory(); glory > 0) controller->AddGlory(glory, false);
  }
  GameStats::Log("hunt", {{"hunt_id", huntName}, {"catch", catchText}});
  platform::Trace::Line("hunt: " + huntName + " " + catchText);

  // Ends any reveal still running, since reveal_ can hold one routine at a time.
  StopReveal();
  revealing_ = true;
  reveal_ = StartRoutine(Reveal(winner));
  // Empty until the winning card turns up, so the title does not give the result away.
  if (titleText) titleText->text.clear();
  SetShown(descriptionText, false);

  // A spot is good for one hunt. It leaves the list before it is destroyed, so CheckActivations
  // below no longer visits it; entries that have become empty go with it.
  std::erase_if(entrypoints, [spot](const auto& entry) { return !entry || entry.get() == spot; });
  platform::GameObject::Destroy(spot->gameObject());
  CheckActivations();
}

// Goes from the last card up to the winner and stops there. With seven cards and winner 4, cards 6
// and 5 step back, card 4 flies to the camera after about 1.5 seconds, and cards 3 to 0 stay where
// they are.
platform::Routine HuntManager::Reveal(int winner) {
  co_await platform::NextFrame();
  bool shown = false;
  for (int i = static_cast<int>(huntResultsObjects.size()) - 1; i >= 0 && !shown; --i) {
    co_await platform::Seconds(kRevealStepSeconds);
    platform::GameObject* card = huntResultsObjects[static_cast<std::size_t>(i)].get();
    // Checked after each wait, as the card may have gone in the meantime. If the winner's card is
    // missing the loop runs out, and the OK button still comes.
    if (!card || !currentHunt) continue;
    auto* reward = card->GetComponent<HuntRewardObject>();
    if (reward && reward->probabilityText) reward->probabilityText->text.clear();
    if (i == winner) {
      shown = true;
      const HuntRewardContainer& won = currentHunt->rewards[static_cast<std::size_t>(winner)];
      if (titleText) titleText->text = won.ToString();
      if (rewardParticles) rewardParticles->Emit(kRewardParticles);
      if (reward) reward->MakeTrophies(won.baseReward.trophyId, won.count);
      const platform::Vector3 camera = huntCamera ? huntCamera->transform().position() : transform().position();
      const platform::Vector3 forward = huntButton ? huntButton->transform().forward() : platform::Vector3::forward();
      platform::Tween::MoveTo(*card, camera + forward * kWinnerDistance, kWinnerFlightSeconds);
      SoundManager::PlaySound(SoundManager::SoundEffect::Levelup);
    } else {
      const platform::Vector3 back = card->transform().position() + card->transform().forward() * kLoserMoveDistance;
      platform::Tween::MoveTo(*card, back, kLoserMoveSeconds);
      SoundManager::PlaySound(SoundManager::SoundEffect::Click);
    }
  }
  // Set before the OK button starts to move, so a press during its flight already closes the
  // screen.
  state = HuntState::ShowRewards;
  if (okButton && okButtonPosition) {
    // The handle is kept so that PlaceOkButtonAtRest can cancel the flight.
    okButtonMove_ = platform::Tween::MoveTo(okButton->gameObject(), okButtonPosition->transform().position(), kOkButtonSeconds);
    co_await platform::Seconds(kOkButtonSeconds);
    // Puts the button exactly on its mark after the flight; both references are tested again
    // because time has passed.
    if (okButton && okButtonPosition) okButton->transform().SetPosition(okButtonPosition->transform().position());
  }
  // The routine is over, so StopReveal must not try to stop it.
  revealing_ = false;
}

// May be called with no reveal running; the flag tells whether reveal_ still stands for a live
// routine. Card flights are cancelled separately, since they are not part of the routine.
void HuntManager::StopReveal() {
  if (revealing_) StopRoutine(reveal_);
  revealing_ = false;
  for (const auto& card : huntResultsObjects) {
    if (card) platform::Tween::Cancel(*card);
  }
}

void HuntManager::PlaceOkButtonAtRest() {
  // Flights are cancelled before the position is set, or a running one would carry the button off
  // again.
  okButtonMove_.Cancel();
  if (okButton) platform::Tween::Cancel(okButton->gameObject());
  if (okButton && okButtonRestPosition) okButton->transform().SetPosition(okButtonRestPosition->transform().position());
}

void HuntManager::Close() {
  isOpen = false;
  // A reveal cut short must not go on moving cards (or the OK button) into the next visit.
  StopReveal();
  if (menuObject) menuObject->SetActive(false);
  if (previousCamera) previousCamera->gameObject().SetActive(true);
  SetGameState(Gamestate::Play);
  PlaceOkButtonAtRest();
  // The visit may have changed silver, glory or unlocks, on which other spots can depend.
  CheckActivations();
  if (DebugBuild()) platform::Debug::Log("Hunting screen closed.");
}

// Buying silver can make the current spot ready, so it is checked again when the store closes.
void HuntManager::OnStoreClosed() {
  HuntingEntryPoint* spot = currentEntryPoint.get();
  if (!spot) return;
  spot->CheckActivation();
  if (DebugBuild()) {
    platform::Debug::Log("Store closed " + std::string(isOpen ? "True" : "False") + " " + spot->gameObject().name + " " +
                         std::to_string(spot->costMoney) + " " + (spot->isActive ? "True" : "False"));
  }
  // The spot stays set after Close, so isOpen decides whether the screen's buttons may be touched.
  if (isOpen && spot->costMoney > 0 && spot->isActive) SetCurrentActive();
}

void HuntManager::SetShown(const platform::Ref<GenericButton>& button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}

void HuntManager::SetShown(const platform::Ref<platform::TextMesh>& text, bool shown) {
  if (text) text->gameObject().SetActive(shown);
}

void HuntManager::SetCaption(const platform::Ref<GenericButton>& button, const std::string& caption) {
  if (!button) return;
  // A button without a text mesh among its children keeps its look.
  if (auto* text = button->gameObject().GetComponentInChildren<platform::TextMesh>(true)) text->text = caption;
}

void HuntManager::ApplyFields(const platform::SceneFields& fields) {
  // Rebuilt from nothing; if it stays empty, Start searches for the spots itself.
  entryPointObjects.clear();
  for (platform::GameObject* object : fields.ObjectRefs("entryPointObjects")) entryPointObjects.emplace_back(object);
  const auto button = [&](const char* key, platform::Ref<GenericButton>& out) {
    // A key that yields no component leaves the member as it was; the text and object helpers
    // below keep to the same rule.
    if (auto* b = fields.ComponentRef<GenericButton>(key)) out = b;
  };
  button("cancelButton", cancelButton);
  button("huntButton", huntButton);
  button("okButton", okButton);
  button("unlockButton", unlockButton);
  button("getMoreButton", getMoreButton);
  const auto text = [&](const char* key, platform::Ref<platform::TextMesh>& out) {
    if (auto* t = fields.ComponentRef<platform::TextMesh>(key)) out = t;
  };
  text("titleText", titleText);
  text("descriptionText", descriptionText);
  text("availableTitle", availableTitle);
  fields.GetTemplate("huntResultObjectPrefab", huntResultObjectPrefab);
  if (auto* particles = fields.ComponentRef<platform::ParticleSystem>("rewardParticles")) rewardParticles = particles;
  if (auto* camera = fields.ComponentRef<platform::Camera>("huntCamera")) huntCamera = camera;
  const auto object = [&](const char* key, platform::Ref<platform::GameObject>& out) {
    if (auto* o = fields.ObjectRef(key)) out = o;
  };
  object("rewardObjectsPosition", rewardObjectsPosition);
  object("okButtonPosition", okButtonPosition);
  object("okButtonRestPosition", okButtonRestPosition);
  object("menuObject", menuObject);
}

}  // namespace kelvard
