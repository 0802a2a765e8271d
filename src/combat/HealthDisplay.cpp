/*
 * Builds and updates a row of heart models that shows one fighter's health.
 * Warrior::OnWarriorInit, raised for any fighter, leads to Init, which passes over fighters other
 * than the one set in warrior and builds the row through HeartsFor and Build. From the first Init
 * on, the fighter's own OnWound leads through TakeWound to SetHearts, which swaps meshes on the
 * hearts already there. warrior must therefore be set before the fighter announces itself. Both
 * subscriptions are held as tokens, where 0 means not subscribed.
 */
#include "combat/HealthDisplay.h"

#include "combat/Warrior.h"
#include "core/CharacterData.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Math.h"
#include "platform/engine/ModelRenderer.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(HealthDisplay);

// A summed strength of 2.6 rounds to 3 and gives 4 hearts; a strength of 0 still gives one.
int HealthDisplay::HeartsFor(const CharacterData& character) {
  return platform::math::RoundToInt(Perk::GetMaximumEffectStrength(Perk::EffectType::Health, character)) + 1;
}

void HealthDisplay::Init(Warrior& initializingWarrior) {
  if (!warrior || warrior.get() != &initializingWarrior) return;
  const CharacterData* character = warrior->characterData();
  if (!character) return;
  const int count = HeartsFor(*character);
  if (!hasInitializedOnce) {
    StopFollowingWounds();
    woundSource_ = warrior;
    woundToken_ = warrior->OnWound.Add([this] { TakeWound(); });
  }
  // A later Init rebuilds the row only when the number of hearts has changed.
  if (!hasInitializedOnce || count != static_cast<int>(heartFilters_.size())) {
    Build(count, character->wounds, !hasInitializedOnce);
  }
  hasInitializedOnce = true;
  heartCount = static_cast<int>(heartFilters_.size());
}

void HealthDisplay::Build(int count, int wounds, bool firstBuild) {
  for (auto& heart : heartFilters_) {
    if (heart) platform::GameObject::Destroy(heart->gameObject());
  }
  heartFilters_.clear();
  const platform::Vector3 right = transform().right();
  const float sense = direction == 0 ? 1.0f : static_cast<float>(direction);
  platform::Vector3 point = transform().position();
  // Starts half of count + 1 steps back. For a rebuilt row of 4 hearts with xDiff 0.02 that is
  // -0.05, and one step before each heart puts them at -0.03, -0.01, 0.01 and 0.03.
  if (direction == 0) point = point - right * (xDiff * static_cast<float>(count + 1) * 0.5f);
  const platform::Vector3 step = right * (xDiff * sense);
  for (int i = 0; i < count; ++i) {
    // A rebuilt row starts one step further along, as it always has.
    if (!firstBuild) point = point + step;
    platform::GameObject* heart = heartTemplate.valid() ? heartTemplate.Instantiate(point, transform().rotation()) : nullptr;
    if (!heart) {
      heart = &platform::GameObject::Create("Heart");
      heart->transform().SetPosition(point);
      heart->AddComponent<platform::ModelRenderer>();
    }
    heart->transform().SetParent(&transform(), true);
    heart->layer = gameObject().layer;
    auto* model = heart->GetComponentInChildren<platform::ModelRenderer>(true);
    // With 4 hearts and 1 wound, indexes 0 to 2 are full and index 3 is empty.
    if (model) model->SetModel(i < count - wounds ? fullMesh : emptyMesh);
    // A heart without a renderer still takes its entry, so an index here stays the heart's place
    // in the row.
    heartFilters_.emplace_back(model);
    if (firstBuild) point = point + step;
  }
}

void HealthDisplay::SetHearts() {
  if (!warrior || !warrior->characterData()) return;
  const int count = HeartsFor(*warrior->characterData());
  if (count < 1) return;
  const int wounds = warrior->characterData()->wounds;
  // Bounded by the built row as well, because the character's count can change before the next
  // Init rebuilds it.
  for (int i = 0; i < count && i < static_cast<int>(heartFilters_.size()); ++i) {
    if (heartFilters_[i]) heartFilters_[i]->SetModel(i < count - wounds ? fullMesh : emptyMesh);
  }
}

void HealthDisplay::TakeWound() { SetHearts(); }

void HealthDisplay::OnEnable() {
  // The token check keeps a repeated enable from subscribing twice.
  if (!initToken_) initToken_ = Warrior::OnWarriorInit.Add([this](Warrior& fighter) { Init(fighter); });
}

void HealthDisplay::OnDisable() {
  if (initToken_) Warrior::OnWarriorInit.Remove(initToken_);
  initToken_ = 0;
  StopFollowingWounds();
}

HealthDisplay::~HealthDisplay() {
  if (initToken_) Warrior::OnWarriorInit.Remove(initToken_);
  StopFollowingWounds();
}

void HealthDisplay::StopFollowingWounds() {
  // The token belongs to the event of the fighter it came from, so it is removed there and not
  // from warrior, which may have been changed since.
  if (woundSource_ && woundToken_) woundSource_->OnWound.Remove(woundToken_);
  woundToken_ = 0;
  woundSource_.Reset();
}

std::vector<std::string> HealthDisplay::HeartModels() const {
  std::vector<std::string> models;
  for (const auto& heart : heartFilters_) models.push_back(heart ? heart->model : std::string());
  return models;
}

void HealthDisplay::ApplyFields(const platform::SceneFields& fields) {
  fields.GetTemplate("heartTemplate", heartTemplate);
  fields.Get("fullMesh", fullMesh);
  fields.Get("emptyMesh", emptyMesh);
  fields.Get("direction", direction);
  fields.Get("xDiff", xDiff);
}

}  // namespace kelvard
