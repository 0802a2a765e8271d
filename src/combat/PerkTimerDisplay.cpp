/*
 * Runs one perk's panel: its text, its slide in and out, and its shrinking bar. Init ties the
 * panel to a fighter and a perk id and puts it at its hidden place. After that both the activation
 * notice and the polling in Update call Reveal and Hide, which do nothing when visible already has
 * the wanted value, so the two can overlap without starting a slide twice. The perk is looked up
 * again by id each time and no pointer to it is kept.
 */
#include "combat/PerkTimerDisplay.h"

#include <algorithm>

#include "combat/Combat.h"
#include "combat/CombatData.h"
#include "combat/Warrior.h"
#include "core/Gamestate.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"
#include "presentation/ScreenAnchor.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(PerkTimerDisplay);

void PerkTimerDisplay::Init(Warrior& fighter, const Perk& shownPerk) {
  warrior = fighter;
  perkId = shownPerk.id;
  if (text) text->text = Perk::GetEffectText(shownPerk, Perk::EffectTextFormat::NoCondition);
  if (root) {
    // Where the root stands now is taken as its shown place, so Init must be called while the root
    // is there and not slid away.
    showPos = root->transform().localPosition;
    hidePos = showPos + hideOffset;
    root->transform().localPosition = hidePos;
  }
  visible = false;
  if (!anchor) anchor = GetComponent<ScreenAnchor>();
  if (anchor) {
    if (Combat* combat = Combat::Instance()) anchor->referenceCamera = combat->guiCamera;
  }
}

const Perk* PerkTimerDisplay::perk() const {
  const CombatData* data = warrior ? warrior->combatData() : nullptr;
  if (!data || perkId.empty()) return nullptr;
  // Searched anew on each call, because a pointer into the vector would dangle once its elements
  // move.
  const auto it = std::find_if(data->perks.begin(), data->perks.end(), [&](const Perk& p) { return p.id == perkId; });
  return it == data->perks.end() ? nullptr : &*it;
}

float PerkTimerDisplay::FillFor(const Perk& shown) const {
  if (shown.condition == Perk::Condition::RandomIntervals) {
    // Also guards the division below: without a positive period the bar is empty. With 2 of 8
    // seconds left it shows 0.25.
    if (!warrior || warrior->RandomPerkTime <= 0.0f) return 0.0f;
    return std::clamp(warrior->RandomActivationTimeLeft / warrior->RandomPerkTime, 0.0f, 1.0f);
  }
  const Combat* combat = Combat::Instance();
  const float time = combat ? combat->combatTime : 0.0f;
  // Six seconds into the fight gives 1 - 6/15 = 0.6; from 15 seconds on the clamp holds it at 0.
  return std::clamp(1.0f - time / 15.0f, 0.0f, 1.0f);
}

void PerkTimerDisplay::Update() {
  // Outside play the panel slides away, even if a notice has just revealed it.
  if (Combat::state != Gamestate::Play) {
    if (visible) Hide();
    return;
  }
  const Perk* shown = perk();
  if (!shown) return;
  if (visible && !shown->isActive) Hide();
  // Catches a perk that was already active when the panel was made, for which no further notice
  // comes.
  if (!visible && shown->isActive) Reveal();
  if (!visible || !fill) return;
  // Other conditions keep their bar as it is; FillFor would measure them on the 15-second clock.
  if (shown->condition != Perk::Condition::RandomIntervals && shown->condition != Perk::Condition::First15Seconds) {
    return;
  }
  platform::Vector3 scale = fill->transform().localScale;
  scale.x = FillFor(*shown);
  fill->transform().localScale = scale;
}

void PerkTimerDisplay::HandlePerkActivationChanged(const Perk& changedPerk, const Warrior* owner) {
  const Perk* shown = perk();
  // Only the fighter's own perk object is this panel's.
  if (!shown || &changedPerk != shown || owner != warrior.get()) return;
  if (changedPerk.isActive) {
    Reveal();
  } else {
    Hide();
  }
}

void PerkTimerDisplay::MoveRoot(platform::Vector3 target, platform::Ease ease) {
  // The running slide is dropped first, so that two tweens never pull the root towards different
  // places.
  move_.Cancel();
  if (!root) return;
  move_ = platform::Tween::MoveLocal(*root, target, kSlideSeconds).SetEase(ease);
}

void PerkTimerDisplay::Reveal() {
  if (visible) return;
  visible = true;
  MoveRoot(showPos, platform::Ease::OutCirc);
}

void PerkTimerDisplay::Hide() {
  if (!visible) return;
  visible = false;
  MoveRoot(hidePos, platform::Ease::InCirc);
}

void PerkTimerDisplay::OnEnable() {
  if (activationToken_) return;
  activationToken_ = Perk::PerkActivationChanged.Add([this](const Perk& changed, const IWarrior& owner) {
    // An owner that is not a Warrior becomes nullptr here and fails the owner check in the
    // handler.
    HandlePerkActivationChanged(changed, dynamic_cast<const Warrior*>(&owner));
  });
}

void PerkTimerDisplay::OnDisable() {
  if (activationToken_) Perk::PerkActivationChanged.Remove(activationToken_);
  activationToken_ = 0;
}

PerkTimerDisplay::~PerkTimerDisplay() { OnDisable(); }

void PerkTimerDisplay::ApplyFields(const platform::SceneFields& fields) {
  if (auto* o = fields.ObjectRef("fill")) fill = o;
  if (auto* o = fields.ObjectRef("root")) root = o;
  text = fields.ComponentRef<platform::TextMesh>("text");
  fields.Get("hideOffset", hideOffset);
}

}  // namespace kelvard
