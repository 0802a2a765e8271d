/*
 * Gives tests a working set of creation menus without loading the real title scene. SetUp writes
 * the data files, starts the engine on them, and loads the perks and the player; BuildBoards then
 * creates the boards, links them through their public fields and switches them on. A test acts
 * through Tap, which sends a button the same message a camera button handles, and reads the
 * outcome from the boards, the player's data or a TapCounter. The files have to be on disk before
 * the engine starts on the root, and the links have to be set before the boards start.
 */
#pragma once

// The creation boards of the title scene built in code on a small data root:
// the shipped catalogues, two looks for the perk buttons, the clan emblems,
// and empty "Home" and "MainMenu" scenes for the start to load.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "career/CareerTestSupport.h"
#include "core/GameStats.h"
#include "menus/CharacterCreation.h"
#include "menus/FinalizeCharacter.h"
#include "menus/NameChangeMenu.h"
#include "menus/PerkButton.h"
#include "menus/PerkSelectionMenu.h"
#include "platform/engine/Material.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/TextMesh.h"
#include "presentation/DragArea.h"
#include "presentation/FollowTarget.h"
#include "presentation/GenericButton.h"
#include "presentation/KeyboardButton.h"

namespace kelvard::test {

// The color text is pasted into the JSON as it stands, so it has to be a JSON value such as "[1,
// 1, 1, 1]". The temporary stream closes at the end of its statement, so the file is complete on
// disk when the function returns.
inline void WriteMaterial(const std::filesystem::path& root, const std::string& name, const std::string& color) {
  std::filesystem::create_directories(root / "Materials");
  std::ofstream(root / "Materials" / (name + ".json")) << "{\"color\": " << color << "}";
}

// Counts the taps a camera button receives by message.
class TapCounter : public platform::Component {
 public:
  TapCounter() {
    // Registered under the name that Tap sends, so the count rises the same way whether a test or
    // the code under test sends the message.
    RegisterMessage("OnMouseUpAsButtonCustom", [this](const std::any&) { ++taps; });
  }
  int taps = 0;
};

// Every analytics event logged while it lives.
class AnalyticsCapture {
 public:
  struct Event {
    std::string id;
    GameStats::Parameters parameters;
  };
  AnalyticsCapture() {
    // The listener writes into this object through the captured pointer. The token is kept so the
    // destructor can remove the listener; without that, an event logged later would write into a
    // destroyed vector.
    token_ = GameStats::Logged.Add(
        [this](const std::string& id, const GameStats::Parameters& parameters) { events.push_back({id, parameters}); });
  }
  ~AnalyticsCapture() { GameStats::Logged.Remove(token_); }
  // Returns the first event logged with this id, or null if there was none. The pointer leads into
  // the events vector, so read it before the test causes further events: a growing vector may move
  // its elements.
  const Event* Find(const std::string& id) const {
    for (const auto& e : events) {
      if (e.id == id) return &e;
    }
    return nullptr;
  }
  std::vector<Event> events;

 private:
  int token_ = 0;
};

class CreationTest : public CoreTest {
 protected:
  static constexpr const char* kDefaultLook = "Materials/perk_default";
  static constexpr const char* kSelectedLook = "Materials/perk_selected";

  void SetUp() override {
    CoreTest::SetUp();
    FillCareerDataRoot(root_.path());
    WriteScene(root_.path(), "MainMenu", 2);
    WriteScene(root_.path(), "Home", 3);
    WriteMaterial(root_.path(), "perk_default", "[0.2, 0.2, 0.2, 1]");
    WriteMaterial(root_.path(), "perk_selected", "[1, 0.9, 0.6, 1]");
    // The clan materials are equal but for their names, so a test tells them apart by which one is
    // set and not by colour.
    for (const char* clan : {"clan_elk", "clan_eagle", "clan_bear", "clan_clanless"}) {
      WriteMaterial(root_.path(), clan, "[1, 1, 1, 1]");
    }
    // The material cache is shared by the whole process, while each test has its own root.
    // Clearing it here and again in TearDown keeps a material loaded from one test's files out of
    // the next test.
    platform::Material::ClearCache();
    Engine(root_.path());
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
  }
  void TearDown() override {
    platform::Material::ClearCache();
    CoreTest::TearDown();
  }

  // Looked up through the player on each call instead of being stored, so both helpers follow the
  // player's present data. They need the managers that SetUp makes.
  PlayerData& playerData() { return *m_.player->playerData; }
  TotalStats& totalStats() { return *m_.player->totalStats; }

  // The perk button template: a box with a caption, its looks from the data.
  static platform::ObjectTemplate PerkButtonTemplate() {
    // The spec has the shape of a JSON data file: components with a type and fields, then
    // children. Both look paths name files that SetUp writes, given without the .json ending.
    platform::Json spec = {
        {"name", "PerkButton"},
        {"components",
         {{{"type", "ModelRenderer"}, {"fields", {{"model", "perk_plate"}, {"material", kDefaultLook}}}},
          {{"type", "PerkButton"}, {"fields", {{"selectedMat", kSelectedLook}, {"selectedMesh", "perk_plate_pressed"}}}}}},
        {"children", {{{"name", "Caption"}, {"components", {{{"type", "TextMesh"}}}}}}}};
    return platform::ObjectTemplate::FromSpec(spec, "PerkButton");
  }

  static platform::GameObject& Object(const std::string& name, platform::GameObject* parent = nullptr) {
    auto& object = platform::GameObject::Create(name);
    if (parent) object.transform().SetParent(&parent->transform(), false);
    return object;
  }
  static platform::TextMesh& Text(const std::string& name, platform::GameObject* parent = nullptr) {
    return Object(name, parent).AddComponent<platform::TextMesh>();
  }
  // A 3D button with its caption as a child text.
  static GenericButton& Button(const std::string& name, const std::string& caption = {}) {
    // The caption sits on a child object because tests look for it with GetComponentInChildren,
    // starting from the button. It carries the button's name so that captions stay distinct.
    auto& object = Object(name);
    auto& button = object.AddComponent<GenericButton>();
    Text(name + "Caption", &object).text = caption;
    return button;
  }
  static void Tap(const platform::Ref<GenericButton>& button) {
    // An empty reference fails here and leaves this helper before anything is dereferenced. The
    // calling test still goes on with its next line.
    ASSERT_TRUE(button);
    button->gameObject().SendMessage("OnMouseUpAsButtonCustom");
  }
  static void Tap(GenericButton& button) { button.gameObject().SendMessage("OnMouseUpAsButtonCustom"); }

  // Builds the creation board, the first-perk list, the finishing page and
  // its keyboard, wired as the title scene wires them, and runs their start.
  void BuildBoards(bool withFinishingPage = true) {
    auto& boardObject = Object("CreationBoard");
    // Each board is added to an inactive object and switched on only after all the links are made.
    // If it were active from the beginning, it could start with fields that are still empty.
    boardObject.SetActive(false);
    board_ = &boardObject.AddComponent<CharacterCreation>();
    board_->perkButtonPrefab = PerkButtonTemplate();
    board_->clanButtonPos = &Object("ClanAnchor");
    board_->religionButtonPos = &Object("ReligionAnchor");
    board_->personalityButtonPos = &Object("PersonalityAnchor");
    board_->religionButtonPos->transform().SetPosition({4, 10, 0});
    board_->toFirstPerkButton = &Button("ChoosePerk", "Choose Perk");
    board_->startGameButton = &Button("StartGame", "Start Game");
    auto& emblem = Object("Emblem").AddComponent<platform::ModelRenderer>();
    board_->clanRenderer = &emblem;
    board_->clanMatElk = platform::Material::Load("Materials/clan_elk");
    board_->clanMatEagle = platform::Material::Load("Materials/clan_eagle");
    board_->clanMatBear = platform::Material::Load("Materials/clan_bear");
    board_->clanMatClanless = platform::Material::Load("Materials/clan_clanless");
    board_->religionObjChristian = &Object("Cross");
    board_->religionObjPagan = &Object("Hammer");
    board_->lockedPersonalityObject = &Object("PersonalityLock");
    board_->lockedPersonalityText = &Text("PersonalityLockText");
    board_->clanDesc = &Text("ClanDesc");
    board_->religionDesc = &Text("ReligionDesc");
    board_->personlityDesc = &Text("PersonalityDesc");
    // One real display and one empty reference, so a price update has to pass over a missing
    // display as well as write the present one.
    board_->priceDisplays = {platform::Ref<platform::TextMesh>(Text("Price")), nullptr};

    auto& listObject = Object("FirstPerkList");
    listObject.SetActive(false);
    list_ = &listObject.AddComponent<PerkSelectionMenu>();
    list_->perkButtonsPos = &Object("FirstPerkButtons");
    list_->titleObject = &Text("FirstPerkTitle");
    list_->descObject = &Text("FirstPerkDesc");
    list_->dragArea = &Object("FirstPerkDrag").AddComponent<DragArea>();
    list_->creationManager = board_;
    list_->nextButton = &Button("Next", "Next");
    list_->lockedPerkObject = &Object("FirstPerkLock");
    list_->lockedPerkText = &Text("FirstPerkLockText");
    // The board and the list point at each other, so this half of the link has to wait until the
    // list exists.
    board_->firstPerkSelectionMenu = list_;

    if (withFinishingPage) {
      auto& pageObject = Object("FinishingPage");
      pageObject.SetActive(false);
      page_ = &pageObject.AddComponent<FinalizeCharacter>();
      page_->creationManager = board_;
      // The page listens to the list's next button, which is why tests tap nextButton to open or
      // refresh it. The start button below is the board's own, shared by both.
      page_->activateButtons = {platform::Ref<GenericButton>(*list_->nextButton)};
      page_->startGameButton = board_->startGameButton;
      page_->randomNameButton = &Button("RandomName", "Random");
      page_->genderButton = &Button("Gender", "Male");
      page_->reuseEquipmentButton = &Button("Reuse", "Reuse equipment");
      page_->reuseEquipmentCheckmark = &Object("ReuseCheck");
      page_->levelAddButton = &Button("LevelUp", "+");
      page_->levelMinusButton = &Button("LevelDown", "-");
      page_->switchNameButton = &Button("Name", "Name");
      page_->nameMesh = &Text("NameText");
      page_->levelTextObject = &Text("LevelText");
      auto& store = Object("StoreCameraButton");
      // Takes the place of the store's camera button, so a test can count the taps that the start
      // button passes on.
      storeTaps_ = &store.AddComponent<TapCounter>();
      page_->dummyStoreButton = &store;
      auto& follow = Object("SummaryButtons");
      follower_ = &follow.AddComponent<FollowTarget>();
      // The perk buttons of the summary hang under this object, and its FollowTarget offset
      // changes with the length of the list. Tests read that offset through follower_.
      page_->perkButtonsPos = &follow;
      page_->descObject = &Text("SummaryDesc");
      page_->dragArea = &Object("SummaryDrag").AddComponent<DragArea>();

      auto& keyboardObject = Object("Keyboard");
      keyboardObject.SetActive(false);
      keyboard_ = &keyboardObject.AddComponent<NameChangeMenu>();
      keyboard_->creationManager = board_;
      keyboard_->nameObject = &Text("TypedName");
      for (int k = 0; k < 26; ++k) {
        // The keys are made in the order A to Z, so an index gives a letter: keyButtons[7] is H.
        // The cast relies on the letters following one another in KeyCode.
        auto& key = Object(std::string(1, static_cast<char>('A' + k))).AddComponent<KeyboardButton>();
        key.key = static_cast<platform::KeyCode>(static_cast<int>(platform::KeyCode::A) + k);
        keyboard_->keyButtons.emplace_back(key);
      }
      keyboard_->okButton = &Button("Ok", "OK");
      keyboard_->cancelButton = &Button("Cancel", "Cancel");
      keyboard_->backspace = &Button("Backspace", "<");
      page_->nameMenu = keyboard_;
      board_->finalizationMenu = page_;
    }

    boardObject.SetActive(true);
    listObject.SetActive(true);
    // page_ and keyboard_ are set together or not at all, so one check covers both.
    if (page_) {
      page_->gameObject().SetActive(true);
      keyboard_->gameObject().SetActive(true);
    }
    engine_->RunFrames(1);  // the components start
    // The clan buttons are created by the board itself during its start, so finding four shows
    // that the start ran on a wired board.
    ASSERT_EQ(board_->clanButtons.size(), 4u);
  }

  PerkButton& ClanButton(const std::string& id) { return *Find(board_->clanButtons, id); }
  PerkButton& ReligionButton(const std::string& id) { return *Find(board_->religionButtons, id); }
  PerkButton& PersonalityButton(const std::string& id) { return *Find(board_->personalityButtons, id); }
  // Passes over empty references and takes the first match. The three helpers above dereference
  // the result, so the id must belong to a button; an unknown one is first recorded as a failure
  // that names it.
  static PerkButton* Find(const std::vector<platform::Ref<PerkButton>>& buttons, const std::string& id) {
    for (const auto& b : buttons) {
      if (b && b->id == id) return b.get();
    }
    ADD_FAILURE() << "no button for " << id;
    return nullptr;
  }

  TempDir root_;
  Managers m_;
  // The boards belong to their game objects, not to the fixture. These pointers are null until
  // BuildBoards runs, and those of the finishing page and its keyboard stay null if it was asked
  // to leave them out.
  CharacterCreation* board_ = nullptr;
  PerkSelectionMenu* list_ = nullptr;
  FinalizeCharacter* page_ = nullptr;
  NameChangeMenu* keyboard_ = nullptr;
  TapCounter* storeTaps_ = nullptr;
  FollowTarget* follower_ = nullptr;
};

}  // namespace kelvard::test
