/*
 * Picks one of five scene-loaded materials by the current character's clan and sets it on the
 * renderer of the same object. ApplyFields loads the materials, and Start schedules the single
 * Switch.
 */
#include "presentation/BannerSwitcher.h"

#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Renderer.h"

namespace kelvard {

KELVARD_COMPONENT(BannerSwitcher);

void BannerSwitcher::Start() {
  // Game time: the current life is read a moment after the scene is up.
  Invoke("Switch", 0.25f, [this] { Switch(); });
}

void BannerSwitcher::Switch() {
  auto* renderer = GetComponent<platform::Renderer>();
  const auto character = Player::GetCharacterData();
  // No character, no clan theme.
  if (!renderer || !character) return;
  std::shared_ptr<platform::Material> chosen;
  switch (character->clan) {
    case Clan::Bear: chosen = bearMat; break;
    case Clan::Elk: chosen = elkMat; break;
    case Clan::Eagle: chosen = eagleMat; break;
    // The lynx banner needs both the memory and a loaded lynxMat; otherwise a character of no
    // listed clan gets clanlessMat.
    default: chosen = Player::HasMemory(kLynxMemory) && lynxMat ? lynxMat : clanlessMat; break;
  }
  // A clan whose material was not loaded leaves the renderer's present material in place.
  if (chosen) renderer->SetSharedMaterial(chosen);
}

void BannerSwitcher::ApplyFields(const platform::SceneFields& fields) {
  const auto load = [&](const char* key, std::shared_ptr<platform::Material>& out) {
    std::string path;
    fields.Get(key, path);
    if (!path.empty()) out = platform::Material::Load(path);
  };
  load("elkMat", elkMat);
  load("bearMat", bearMat);
  load("eagleMat", eagleMat);
  load("clanlessMat", clanlessMat);
  load("lynxMat", lynxMat);
}

}  // namespace kelvard
