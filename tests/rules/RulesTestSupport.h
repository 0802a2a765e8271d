#pragma once

// Shared set-up of the rules tests: a catalogue made from text for each test,
// or the shipped one, and a small fighter that answers the perk conditions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/IWarrior.h"
#include "core/CharacterData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/Perk.h"
#include "rules/PerkCatalogue.h"
#include "rules/UnlockManager.h"
#include "support/TestEngine.h"

namespace kelvard::test {

// Makes the catalogue from catalogue lines (the format of the shipped files).
inline void UseCatalogue(const std::string& text) {
  PerkCatalogue catalogue;
  const auto faults = catalogue.Parse(text, "test.txt");
  for (const auto& fault : faults) ADD_FAILURE() << "bad test catalogue line " << fault.line << ": " << fault.message;
  Perk::SetPerks(std::move(catalogue));
}

inline void UseShippedCatalogue() {
  platform::Resources::SetRoot(ShippedDataRoot());
  Perk::LoadPerks();
}

// One catalogue line with the given values.
inline std::string Line(const std::string& id, int category, int tier, const std::string& effect,
                        const std::string& condition, const std::string& req1 = "", const std::string& req2 = "",
                        int epicCost = 0) {
  return id + "|" + std::to_string(category) + "|" + std::to_string(tier) + "|Name of " + id + "|" + effect + "|" +
         condition + "|" + req1 + "|" + req2 + "|About " + id + "|" + std::to_string(epicCost) + "|1.0\n";
}

inline CharacterData Character(int level = 1, std::vector<std::string> perks = {}) {
  CharacterData c;
  c.level = level;
  c.perks = std::move(perks);
  return c;
}

// A fighter whose every answer the test sets.
class FakeWarrior : public IWarrior {
 public:
  State fighterState = State::Idle;
  AttackType attack = AttackType::None;
  bool broken = false, exhausted = false, tired = false, guardUp = false, losing = false, defenseLow = false;
  bool random = false, winning = false;
  WeaponClass weapon = WeaponClass::Sword;
  int currentHealth = 1, fullHealth = 1;
  float fighterSpeed = 1.0f;
  std::vector<AttackType> attacks;
  CharacterData record;

  State state() const override { return fighterState; }
  AttackType attackType() const override { return attack; }
  bool IsBroken() const override { return broken; }
  bool IsExhausted() const override { return exhausted; }
  bool IsTired() const override { return tired; }
  bool IsGuardUp() const override { return guardUp; }
  bool IsLosing() const override { return losing; }
  bool IsDefenseLow() const override { return defenseLow; }
  bool randomActive() const override { return random; }
  bool IsWinning() const override { return winning; }
  WeaponClass weaponClass() const override { return weapon; }
  int health() const override { return currentHealth; }
  int baseHealth() const override { return fullHealth; }
  float speed() const override { return fighterSpeed; }
  const std::vector<AttackType>& lastAttacks() const override { return attacks; }
  const CharacterData* characterData() const override { return &record; }
};

// Keeps the test log quiet and every process-wide rules state fresh.
class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Debug::SetEcho(std::getenv("KELVARD_TEST_LOG") != nullptr);
    platform::Resources::SetRoot(ShippedDataRoot());
    Perk::LoadPerks();
    UnlockManager::Reset();
    EquipmentPersistentData::Reset();
  }
  void TearDown() override {
    Perk::PerkActivationChanged.Clear();
    UnlockManager::Reset();
    EquipmentPersistentData::Reset();
  }
};

}  // namespace kelvard::test
