#pragma once

// A career test over a small adventure content: the fixture stories under
// tests/data/adventures with the shipped markers, models and catalogues, a
// player on the game manager and a region scene's ten map slots.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "career/AdventureFactory.h"
#include "career/Region.h"
#include "core/CoreTestSupport.h"
#include "presentation/TransformArray.h"
#include "rules/Equipment.h"

namespace kelvard::test {

inline std::filesystem::path AdventureFixtureRoot() { return std::filesystem::path(KELVARD_TEST_DATA_DIR) / "adventures"; }

// Copies the fixture stories over the shipped folders a region needs.
inline void MakeAdventureData(const std::filesystem::path& to, const std::filesystem::path& stories = AdventureFixtureRoot()) {
  namespace fs = std::filesystem;
  for (const char* folder : {"EntryPoints", "Models", "Perks", "Equipment", "GuiSkins"}) {
    fs::copy(ShippedDataRoot() / folder, to / folder, fs::copy_options::recursive);
  }
  fs::copy(stories, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

class AdventureTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    AdventureFactory::Reset();
    MakeAdventureData(data_.path());
    Engine(data_.path());
    Perk::LoadPerks();
    m = MakeManagers();
    Player::Load();
  }
  void TearDown() override {
    AdventureFactory::Reset();
    CoreTest::TearDown();
  }

  // The region scene's "AdventureEntryPointSlots": ten slots a metre apart.
  void MakeSlots(int count = 10) {
    auto& slots = platform::GameObject::Create("AdventureEntryPointSlots");
    auto& list = slots.AddComponent<TransformArray>();
    for (int i = 0; i < count; ++i) {
      auto& slot = platform::GameObject::Create("Slot" + std::to_string(i));
      slot.transform().SetPosition(platform::Vector3(static_cast<float>(i), 0.0f, 2.0f));
      slot.transform().SetParent(&slots.transform(), true);
      list.array.emplace_back(&slot);
    }
  }

  CharacterData& character() { return *m.controller->characterData; }
  CareerData& career() { return *m.controller->careerData; }

  // A living character of the level who has already made choices (not a new life).
  void Veteran(int level, Gender gender = Gender::Male) {
    character().level = level;
    character().gender = gender;
    character().isAlive = true;
    career().choices = {102};
    career().adventures = {45};
  }

  const std::filesystem::path& dataRoot() const { return data_.path(); }

  TempDir data_;
  Managers m;
};

}  // namespace kelvard::test
