#pragma once

// Shared set-up of the core tests: each test gets a fresh user data folder,
// a fresh settings database, test keys for the encrypted store, and the
// process-wide game state of a new run.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "career/AdventureFactory.h"
#include "career/AdventureManager.h"
#include "career/GenericOpponent.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/LegacySaveReader.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/SplashScreen.h"
#include "core/TotalStats.h"
#include "platform/engine/GameObject.h"
#include "platform/gui/Button.h"
#include "platform/gui/Text.h"
#include "presentation/ModalDialogManager.h"
#include "platform/engine/SceneManager.h"
#include "platform/os/Paths.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/os/Config.h"
#include "platform/os/OS.h"
#include "platform/storage/PlayerSettings.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/Perk.h"
#include "rules/PerkCatalogue.h"
#include "rules/UnlockManager.h"
#include "support/TestEngine.h"

namespace kelvard::test {

inline std::array<uint8_t, 32> TestKey(uint8_t seed) {
  std::array<uint8_t, 32> key{};
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(seed + i * 7);
  return key;
}

// Forgets everything a previous test left in the process-wide state.
inline void ResetRunState() {
  SaveManager::SetSaveGameTemp(nullptr);
  GameVersion::Reset();
  GenericOpponent::Reset();
  Player::ResetRun();
  UnlockManager::Reset();
  EquipmentPersistentData::Reset();
  Region::current = RegionId::Home;
  SplashScreen::ResetSplash();
  AdventureManager::currentEntryPointId = 0;
  AdventureFactory::Reset();
}

// A scene file the engine can load: no objects, just its name.
inline void WriteScene(const std::filesystem::path& root, const std::string& name, int buildIndex) {
  std::filesystem::create_directories(root / "Scenes");
  std::ofstream(root / "Scenes" / (name + ".json"))
      << "{\"name\":\"" << name << "\",\"buildIndex\":" << buildIndex << ",\"objects\":[]}";
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Debug::SetEcho(std::getenv("KELVARD_TEST_LOG") != nullptr);
    // In-memory settings: a test never reads or writes the user's config file.
    platform::Config::SetCurrent(platform::Config{});
    platform::Paths::SetDataDir(dataDir_.path());
    ASSERT_TRUE(platform::PlayerSettings::Open(dataDir_.path() / "settings.db"));
    const auto storeKey = TestKey(11);
    const auto verifyKey = TestKey(97);
    platform::EncryptedSettings::SetKeys(storeKey, verifyKey);
    ResetRunState();
  }

  void TearDown() override {
    if (Game::IsPaused() && engine_) Game::SetIsPaused(false);
    engine_.reset();
    ResetRunState();
    platform::PlayerSettings::Close();
    platform::EncryptedSettings::UseConfigKeys();
    platform::Paths::SetDataDir({});
    Perk::SetPerks(PerkCatalogue{});
  }

  // An engine on the shipped data, or on a data root the test fills.
  TestEngine& Engine(std::filesystem::path root = ShippedDataRoot()) {
    if (!engine_) engine_ = std::make_unique<TestEngine>(std::move(root));
    return *engine_;
  }

  // The long-lived managers of the loader scene on one persistent object.
  struct Managers {
    Game* game = nullptr;
    Player* player = nullptr;
    PlayerController* controller = nullptr;
    SaveManager* saveManager = nullptr;
  };
  Managers MakeManagers() {
    Engine();
    auto& object = platform::GameObject::Create("GameManager");
    Managers m;
    m.game = &object.AddComponent<Game>();
    m.saveManager = &object.AddComponent<SaveManager>();
    m.controller = &object.AddComponent<PlayerController>();
    m.player = &object.AddComponent<Player>();
    return m;
  }

  // Runs the splash routine so that saves are allowed, as after a real start.
  void FinishSplash() {
    Engine();
    auto& splash = platform::GameObject::Create("Splash");
    splash.AddComponent<SplashScreen>();
    engine_->RunFrames(2);
  }

  // A dialog manager with a title, a message and two buttons, as a scene would set it up.
  struct Dialogs {
    ModalDialogManager* manager = nullptr;
    platform::Text* title = nullptr;
    platform::Text* message = nullptr;
    platform::Button* primary = nullptr;
    platform::Text* primaryText = nullptr;
    platform::Button* secondary = nullptr;
    platform::Text* secondaryText = nullptr;
  };
  Dialogs MakeDialogs() {
    Engine();
    Dialogs d;
    const auto text = [](const char* name) { return &platform::GameObject::Create(name).AddComponent<platform::Text>(); };
    const auto button = [](const char* name) {
      return &platform::GameObject::Create(name).AddComponent<platform::Button>();
    };
    d.title = text("Title");
    d.message = text("Message");
    d.primary = button("Primary");
    d.primaryText = text("PrimaryText");
    d.secondary = button("Secondary");
    d.secondaryText = text("SecondaryText");
    auto& root = platform::GameObject::Create("Dialogs");
    root.SetActive(false);
    d.manager = &root.AddComponent<ModalDialogManager>();
    d.manager->titleLabel = platform::Ref<platform::Text>(*d.title);
    d.manager->messageLabel = platform::Ref<platform::Text>(*d.message);
    d.manager->primaryButton = platform::Ref<platform::Button>(*d.primary);
    d.manager->primaryButtonText = platform::Ref<platform::Text>(*d.primaryText);
    d.manager->secondaryButton = platform::Ref<platform::Button>(*d.secondary);
    d.manager->secondaryButtonText = platform::Ref<platform::Text>(*d.secondaryText);
    root.SetActive(true);
    return d;
  }

  // A data root with empty scenes of these names (build index = position).
  void UseScenes(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) WriteScene(sceneRoot_.path(), names[i], static_cast<int>(i));
    Engine(sceneRoot_.path());
  }
  const std::string& ActiveScene() const { return platform::SceneManager::GetActiveScene().name; }

  const std::filesystem::path& dataDir() const { return dataDir_.path(); }

  // The encrypted store's "GameStateLocal" as text (empty when absent).
  static std::string StoredText() { return platform::EncryptedSettings::GetString(SaveManager::saveKeyLocal, ""); }

  std::vector<std::filesystem::path> BackupFiles() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir_.path())) {
      if (entry.path().filename().string().find(".corrupt-") != std::string::npos) files.push_back(entry.path());
    }
    return files;
  }

  TempDir dataDir_;
  TempDir sceneRoot_;
  std::unique_ptr<TestEngine> engine_;
};

// A legacy slot save made of plain maps.
class FakeLegacySave : public LegacySaveReader {
 public:
  std::map<std::string, int> ints;
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;
  std::map<std::string, platform::Vector3> vectors;

  bool HasInt(const std::string& key) const override { return ints.contains(key); }
  int GetInt(const std::string& key) const override { return ints.contains(key) ? ints.at(key) : 0; }
  bool HasString(const std::string& key) const override { return strings.contains(key); }
  std::string GetString(const std::string& key) const override {
    return strings.contains(key) ? strings.at(key) : std::string();
  }
  bool GetBool(const std::string& key) const override { return bools.contains(key) && bools.at(key); }
  bool HasVector3(const std::string& key) const override { return vectors.contains(key); }
  platform::Vector3 GetVector3(const std::string& key) const override {
    return vectors.contains(key) ? vectors.at(key) : platform::Vector3{};
  }
};

}  // namespace kelvard::test
