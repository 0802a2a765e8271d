/*
 * Shows a red fading strip at the left or right screen edge when the first or second fighter is
 * wounded. While enabled, it listens for the player controller's initialization, then takes both
 * fighters from the current combat and subscribes to their wound events. A wound sets that side's
 * strength to 1, Update lowers it to 0, and OnGUI uses it as the strip's alpha.
 */
#include "combat/WoundFlashEffect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "combat/Combat.h"
#include "combat/Warrior.h"
#include "core/GameVersion.h"
#include "core/PlayerController.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(WoundFlashEffect);

namespace {

void DebugLog(const char* text) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(text);
}

platform::Color Tinted(platform::Color color) {
  ScreenManager* screens = ScreenManager::Instance();
  return screens ? screens->GuiColor(color) : color;
}

}  // namespace

std::shared_ptr<const platform::Texture> WoundFlashEffect::MakeFadeTexture(int width, int height, bool inverse) {
  if (width <= 0 || height <= 0) return nullptr;
  // Every byte starts at 255, so the pixels are white and the draw colour alone gives the hue.
  // Only the alpha byte is changed below.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
  for (int x = 0; x < width; ++x) {
    // One column is opaque: it has nothing to run across.
    const float along = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f;
    // With width 5, column 1 has along 0.25: alpha is 0.75, stored as 191, or 64 when inverse.
    const float alpha = inverse ? along : 1.0f - along;
    const auto a = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    for (int y = 0; y < height; ++y) {
      rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3] = a;
    }
  }
  return platform::Texture::FromPixels(width, height, std::move(rgba));
}

void WoundFlashEffect::Start() {
  const int h = platform::Screen::height;
  // An eighth of the screen height, matching the strip OnGUI draws: 1080 gives 135.
  const int h8 = static_cast<int>(std::nearbyint(static_cast<float>(h) * 0.125f));
  textureOne = MakeFadeTexture(h8, h, false);
  textureTwo = MakeFadeTexture(h8, h, true);
}

void WoundFlashEffect::OnEnable() {
  // The token check prevents a second subscription if this runs twice.
  if (!loadToken_) loadToken_ = PlayerController::OnInitialized.Add([this] { Combat_OnLoadCombat(); });
}

void WoundFlashEffect::OnDisable() {
  if (loadToken_) PlayerController::OnInitialized.Remove(loadToken_);
  loadToken_ = 0;
}

WoundFlashEffect::~WoundFlashEffect() {
  // The callbacks capture this, so they must all be removed before the object goes. OnDisable
  // leaves the wound subscriptions in place, hence the second call.
  OnDisable();
  StopFollowingFighters();
}

void WoundFlashEffect::StopFollowingFighters() {
  if (one_ && woundTokenOne_) one_->OnWound.Remove(woundTokenOne_);
  if (two_ && woundTokenTwo_) two_->OnWound.Remove(woundTokenTwo_);
  woundTokenOne_ = woundTokenTwo_ = 0;
}

void WoundFlashEffect::Combat_OnLoadCombat() {
  DebugLog("Woundeffect Combat_OnLoadCombat");
  Combat* combat = Combat::Instance();
  if (!combat) return;
  // Drop the old subscriptions while one_ and two_ still name the fighters the tokens belong to.
  StopFollowingFighters();
  one_ = combat->warriorOne;
  two_ = combat->warriorTwo;
  if (one_) {
    woundTokenOne_ = one_->OnWound.Add([this] {
      DebugLog("WarriorOne_OnWound");
      flashOne = 1.0f;
    });
  }
  if (two_) {
    woundTokenTwo_ = two_->OnWound.Add([this] {
      DebugLog("WarriorTwo_OnWound");
      flashTwo = 1.0f;
    });
  }
}

void WoundFlashEffect::Update() {
  const float step = flashDiminshSpeed * platform::Time::deltaTime;
  // Clamped at 0, which OnGUI takes as nothing to draw. A speed of 2 with 0.02 s frames takes off
  // 0.04 each, so a flash lasts about 25 frames.
  flashOne = std::max(flashOne - step, 0.0f);
  flashTwo = std::max(flashTwo - step, 0.0f);
}

void WoundFlashEffect::OnGUI() {
  // The flash is drawn whatever the drawing lock says: a wound must always show.
  const float w = static_cast<float>(platform::Screen::width);
  const float h = static_cast<float>(platform::Screen::height);
  // The GUI colour is shared, so it is put back at the end to keep later drawing from turning red.
  const platform::Color saved = platform::GUI::color;
  if (flashOne > 0.0f && textureOne) {
    platform::GUI::color = Tinted({1, 0, 0, flashOne});
    platform::GUI::DrawTexture({0, 0, h * 0.125f, h}, textureOne);
  }
  if (flashTwo > 0.0f && textureTwo) {
    platform::GUI::color = Tinted({1, 0, 0, flashTwo});
    platform::GUI::DrawTexture({w - h * 0.125f, 0, h * 0.125f, h}, textureTwo);
  }
  platform::GUI::color = saved;
}

}  // namespace kelvard
