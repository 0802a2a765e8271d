/*
 * Creates timer panels for one fighter's timed perks as they become active and stacks them
 * downwards. The first activation notice, from whichever fighter, makes Init pick the fighter from
 * Combat and go through its perks; each notice then passes through Consider, which filters, and
 * Add, which builds the panel. Panels stay in displays after their perk ends, so a perk that
 * returns uses its old one. Sliding and the bar are left to PerkTimerDisplay.
 */
#include "combat/PerkTimerDisplayManager.h"

#include "combat/Combat.h"
#include "combat/CombatData.h"
#include "combat/PerkTimerDisplay.h"
#include "combat/Warrior.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(PerkTimerDisplayManager);

namespace {
bool IsTimed(const Perk& perk) {
  return perk.condition == Perk::Condition::First15Seconds || perk.condition == Perk::Condition::RandomIntervals;
}
}  // namespace

void PerkTimerDisplayManager::HandlePerkActivationChanged(const Perk* perk, const IWarrior& owner) {
  if (!perk) return;
  if (!initialized_) Init();
  // Init may have just made this perk's panel; Consider then finds it in displays and adds no
  // second one.
  Consider(*perk, owner);
}

void PerkTimerDisplayManager::Init() {
  initialized_ = true;
  displays.clear();
  Combat* combat = Combat::Instance();
  if (!combat) return;
  warrior = warriorNumber == WarriorNumber::WarriorTwo ? combat->warriorTwo : combat->warriorOne;
  if (!warrior || !warrior->combatData()) return;
  // The fighter's own perk objects: those are the ones that switch on and off in the fight.
  for (const Perk& perk : warrior->combatData()->perks) Consider(perk, *warrior);
}

void PerkTimerDisplayManager::Consider(const Perk& perk, const IWarrior& owner) {
  // Notices arrive for both fighters; the address comparison lets through only those of this
  // stack's own.
  if (!warrior || &owner != static_cast<const IWarrior*>(warrior.get())) return;
  if (!IsTimed(perk) || !perk.isActive) return;
  // An entry whose panel has been destroyed does not count, so the perk gets a new panel.
  if (const auto it = displays.find(perk.id); it != displays.end() && it->second) return;
  Add(perk);
}

void PerkTimerDisplayManager::Add(const Perk& perk) {
  if (!warrior) return;
  platform::GameObject* panel = displayTemplate.valid() ? displayTemplate.Instantiate() : nullptr;
  if (!panel) {
    platform::Debug::LogError("No perk timer panel to show " + perk.id);
    return;
  }
  panel->transform().SetParent(&transform(), true);
  panel->layer = gameObject().layer;
  // The size is read before this panel is entered: with yInterval 0.12 the first panel sits at 0
  // and the third 0.24 lower.
  const float below = yInterval * static_cast<float>(displays.size());
  panel->transform().SetPosition(transform().position() - platform::Vector3::up() * below);
  panel->transform().localRotation = platform::Quaternion::identity();
  PerkTimerDisplay* display = panel->GetComponent<PerkTimerDisplay>();
  if (!display) {
    platform::Debug::LogError("The perk timer panel has no PerkTimerDisplay");
    // Nothing was entered in displays, so the next activation of this perk tries again.
    platform::GameObject::Destroy(*panel);
    return;
  }
  // Init takes the panel's present place as its shown one, so the parent and position have to be
  // set before it.
  display->Init(*warrior, perk);
  displays[perk.id] = *display;
}

void PerkTimerDisplayManager::OnEnable() {
  if (activationToken_) return;
  activationToken_ = Perk::PerkActivationChanged.Add(
      [this](const Perk& perk, const IWarrior& owner) { HandlePerkActivationChanged(&perk, owner); });
}

void PerkTimerDisplayManager::OnDisable() {
  if (activationToken_) Perk::PerkActivationChanged.Remove(activationToken_);
  activationToken_ = 0;
}

PerkTimerDisplayManager::~PerkTimerDisplayManager() { OnDisable(); }

void PerkTimerDisplayManager::ApplyFields(const platform::SceneFields& fields) {
  fields.GetTemplate("displayTemplate", displayTemplate);
  fields.Get("yInterval", yInterval);
  int number = static_cast<int>(warriorNumber);
  // The scene may give the fighter by name or by number. Anything other than "WarriorTwo" or 1
  // selects WarriorOne.
  if (const auto* v = fields.Find("warriorNumber"); v && v->is_string()) {
    number = v->get<std::string>() == "WarriorTwo" ? 1 : 0;
  } else {
    fields.Get("warriorNumber", number);
  }
  warriorNumber = number == 1 ? WarriorNumber::WarriorTwo : WarriorNumber::WarriorOne;
}

}  // namespace kelvard
