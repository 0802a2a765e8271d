/*
 * Common ground for tests that play through adventures. FlowTest hands AdventureManager a
 * FakeContent and keeps a raw pointer to it, so a test fills the content's maps, calls Start and
 * then drives the overlay with captions, keys or taps. FakeContent answers the flow from those
 * maps and applies choices to the same player records that the test reads back. What the player
 * would see is read from the GUI's list of draw commands.
 */
#pragma once

// The adventure flow on a headless engine: a data root with small scenes and
// the shipped skins, a living character, and content the test writes itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "career/AdventureManager.h"
#include "combat/Combat.h"
#include "core/CoreTestSupport.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"
#include "combat/Warrior.h"
#include "platform/gui/GuiContext.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ScreenManager.h"

namespace kelvard::test {

// Content written by the test: screens by id, opponents by id, entry points by
// id; the choices' rules are small and visible here.
class FakeContent : public AdventureManager::Content {
 public:
  // A test fills these maps before the flow asks for an id. The getters hand out new copies, so a
  // later change to a map entry does not reach a record already given out.
  std::map<int, AdventureScreen> screens;
  std::map<int, CharacterData> characters;
  std::map<int, AdventureEntryPoint> entryPoints;
  // Memories that kill the character when a choice's second part records them.
  std::string gameOverMemory = "GAME_OVER";
  // Count the calls of ApplyPartOne and ApplyPartTwo, including those for choices without any cost
  // or reward.
  int partOnes = 0;
  int partTwos = 0;

  // The entry point id is ignored, so screen ids must be unique across all entry points of a test.
  // An unknown id gives null.
  std::shared_ptr<AdventureScreen> GetScreen(int screenId, int) override {
    const auto it = screens.find(screenId);
    return it == screens.end() ? nullptr : std::make_shared<AdventureScreen>(it->second);
  }
  // Looks on the named screen first, then through all screens by ascending id. With choice 7 on
  // screens 1 and 2, asking for screen 2 gives that screen's choice, while asking for an unknown
  // screen 9 gives the one on screen 1.
  std::shared_ptr<AdventureChoice> GetChoice(int, int screenId, int choiceId) override {
    if (const auto it = screens.find(screenId); it != screens.end()) {
      for (const auto& c : it->second.choices) {
        if (c.id == choiceId) return std::make_shared<AdventureChoice>(c);
      }
    }
    for (const auto& [id, screen] : screens) {
      for (const auto& c : screen.choices) {
        if (c.id == choiceId) return std::make_shared<AdventureChoice>(c);
      }
    }
    return nullptr;
  }
  std::shared_ptr<CharacterData> GetCharacter(int characterId) override {
    const auto it = characters.find(characterId);
    return it == characters.end() ? nullptr : std::make_shared<CharacterData>(it->second);
  }
  std::optional<AdventureEntryPoint> GetEntrypoint(int id) override {
    const auto it = entryPoints.find(id);
    if (it == entryPoints.end()) return std::nullopt;
    return it->second;
  }
  bool RequirementsMet(const AdventureChoice& c) override {
    return c.requirementMemory.empty() || Player::HasMemory(c.requirementMemory);
  }
  // A cost of 0 or less is free, and ApplyPartOne takes nothing for it. ApplyPartOne makes no
  // check of its own, so the flow has to ask here first.
  bool CanAfford(const AdventureChoice& c) override { return c.costMoney <= 0 || Player::HasMoney(c.costMoney); }
  void ApplyPartOne(const AdventureChoice& c) override {
    ++partOnes;
    if (c.costMoney > 0) Player::PaySilver(c.costMoney);
  }
  // The memory is recorded before the character dies, so the fatal choice is already in the career
  // when isAlive turns false. gameOverMemory must not be empty, or a choice without a memory would
  // match it and kill.
  void ApplyPartTwo(const AdventureChoice& c) override {
    ++partTwos;
    auto career = Player::GetCareerData();
    if (career) career->experience += c.rewardExperience;
    if (!c.memory.empty()) PlayerController::Instance()->AddMemory(c.memory);
    if (c.memory == gameOverMemory) Player::GetCharacterData()->isAlive = false;
  }
};

// Cost, requirement, reward and memory keep their defaults, so a test sets those it needs on the
// result.
inline AdventureChoice Choice(int id, std::string text, int nextScreenId = 0) {
  AdventureChoice c;
  c.id = id;
  c.text = std::move(text);
  c.nextScreenId = nextScreenId;
  return c;
}

inline AdventureScreen Screen(int id, std::string title, std::vector<AdventureChoice> choices, std::string text = "Text") {
  AdventureScreen s;
  s.id = id;
  s.title = std::move(title);
  s.text = std::move(text);
  s.choices = std::move(choices);
  return s;
}

// Each test begins in the Home scene with a level 1 character, 100 silver and an empty
// FakeContent.
class FlowTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    for (const char* scene : {"Home", "RuinedVillage", "Thickwood", "Funeral-1", "Empty", "Arena", "GameLoader"}) {
      WriteScene(root_.path(), scene, 1);
    }
    std::filesystem::copy(ShippedDataRoot() / "GuiSkins", root_.path() / "GuiSkins");
    // The scenes and skins are written first, so they are in the root when the engine opens it.
    Engine(root_.path());
    m = MakeManagers();
    auto& gm = m.player->gameObject();
    gm.AddComponent<LoadingScreen>();
    auto& screens = platform::GameObject::Create("ScreenManager");
    // Both manager objects must outlive scene changes: the load of Home below and the flow's own
    // loads would otherwise destroy them.
    platform::GameObject::DontDestroyOnLoad(screens);
    screens.AddComponent<ScreenManager>();
    platform::GameObject::DontDestroyOnLoad(gm);
    FinishSplash();
    Player::Load();
    auto character = std::make_shared<CharacterData>();
    character->name = "Asa";
    character->level = 1;
    Player::SetNewCharacter(character);
    // Set after SetNewCharacter, so the amount holds whatever that call does to the career.
    m.controller->careerData->money = 100;
    auto content = std::make_unique<FakeContent>();
    // Taken before the move, which leaves content empty. AdventureManager owns the object from
    // then on, so this pointer is good until the content is replaced in TearDown.
    fake = content.get();
    AdventureManager::SetContent(std::move(content));
    overlay = &AdventureManager::EnsureInstance();
    platform::SceneManager::LoadScene("Home");
    RunFrames(2);
  }
  // Content, opponent and loading flag are static and would carry over into the next test.
  void TearDown() override {
    AdventureManager::SetContent(nullptr);
    Combat::opponent.reset();
    LoadingScreen::loading = false;
    CoreTest::TearDown();
  }

  void RunFrames(int n) { Engine().RunFrames(n); }
  // Runs past the flow's delayed load so its scene is in.
  void RunPastLoad() { RunFrames(10); }
  std::string ActiveScene() const { return platform::SceneManager::GetActiveScene().name; }
  PlayerData& playerData() { return *m.player->playerData; }
  CareerData& career() { return *m.controller->careerData; }
  CharacterData& character() { return *m.controller->characterData; }

  // The button of that caption in the last pass, or nullptr.
  static const platform::GuiDrawCommand* ButtonNamed(const std::string& caption) {
    // The result points into the context's own command list, so use it before another frame is
    // drawn. The first match wins when two buttons share a caption.
    for (const auto& c : platform::GuiContext::Current().Commands()) {
      if (c.kind == platform::GuiCommandKind::Button && c.text == caption) return &c;
    }
    return nullptr;
  }
  static std::vector<std::string> ButtonCaptions() {
    std::vector<std::string> captions;
    for (const auto& c : platform::GuiContext::Current().Commands()) {
      if (c.kind == platform::GuiCommandKind::Button) captions.push_back(c.text);
    }
    return captions;
  }
  // Counts draw commands, so a texture drawn three times in a pass counts as three.
  static int CountTextures(const std::string& name) {
    int n = 0;
    for (const auto& c : platform::GuiContext::Current().Commands()) {
      if (c.kind == platform::GuiCommandKind::Texture && c.texture == name) ++n;
    }
    return n;
  }
  static const platform::GuiDrawCommand* TextureNamed(const std::string& name) {
    for (const auto& c : platform::GuiContext::Current().Commands()) {
      if (c.kind == platform::GuiCommandKind::Texture && c.texture == name) return &c;
    }
    return nullptr;
  }
  void Press(const std::string& caption) { Engine().Press(caption); }
  // Only queues the input; unlike Tap it runs no frame, so the caller has to.
  void ReleaseKey(platform::KeyCode key) {
    Engine().backend().QueueInput([key](platform::InputState& in) { in.keysUp.insert(key); });
  }
  // A tap at a point of the GUI (origin top left).
  void Tap(float x, float y) {
    // Input positions count y from the bottom while the GUI counts from the top. On a screen 600
    // high, a tap at y 50 is queued as 550.
    const float h = static_cast<float>(platform::Screen::height);
    Engine().backend().QueueInput([=](platform::InputState& in) {
      in.mouseHeld[0] = true;
      in.mouseDown[0] = true;
      in.mousePosition = {x, h - y, 0};
    });
    // The release is a second input after the press, which is why two frames are run below.
    Engine().backend().QueueInput([=](platform::InputState& in) {
      in.mouseHeld[0] = false;
      in.mouseUp[0] = true;
      in.mousePosition = {x, h - y, 0};
    });
    RunFrames(2);
  }

  // The screen must already be in the fake's screens, otherwise the overlay is started with null.
  void Start(int screenId, int entryPointId = 45) {
    overlay->StartAdventure(entryPointId, fake->GetScreen(screenId, entryPointId));
    RunFrames(1);
  }

  TempDir root_;
  Managers m;
  FakeContent* fake = nullptr;
  AdventureManager* overlay = nullptr;
};

}  // namespace kelvard::test
