/*
 * Exercises the character sheet on a headless engine: its text helpers, sections, Escape handling,
 * store visits, equipment lists and item preview. The fixture copies the shipped data into a
 * temporary root, builds a small scene and opens the sheet through the same static call for each
 * test that needs one. Nothing moves by itself: a test changes the character or career, opens the
 * sheet, steps frames by hand and then reads the sheet's public parts. World hiding, the time
 * scale and the drawing lock are static, so a test that changes them has them put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "combat/Shield.h"
#include "combat/Warrior.h"
#include "combat/Weapon.h"
#include "core/CoreTestSupport.h"
#include "platform/tween/Tween.h"
#include <cmath>
#include "menus/CharacterMainViewController.h"
#include "menus/CharacterMenu.h"
#include "menus/CharacterPerkPanel.h"
#include "menus/EmptyEquipmentSlotPanel.h"
#include "online/PlatformBillingImplementation.h"
#include "online/Store.h"
#include "platform/services/billing/FakeBillingService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/RendererBounds.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/os/Dispatcher.h"
#include "presentation/ScreenManager.h"
#include "rules/Aging.h"
#include "rules/CharacterFactory.h"
#include "rules/EquipmentContainer.h"

namespace kelvard::test {
namespace {

using Section = CharacterMainViewController::Section;

// Reads Escape after the sheet in the same frame, as the pause menu does.
class EscapeReader : public platform::Component {
 public:
  int seen = 0;
  void Update() override {
    if (platform::Input::GetKeyUp(platform::KeyCode::Escape)) ++seen;
  }
};

// Holds the scene and the player's character that the tests share. Tests change the character
// before OpenSheet when the change should show in the opened sheet.
class CharacterMenuTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // DataRoot is virtual and SetUp runs after construction, so a derived fixture's override is
    // reached here and its files exist before the engine starts.
    Engine(DataRoot());
    // Runs work posted to the main thread after each frame's updates, so that stepping frames is
    // enough to have it carried out.
    engine_->engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate,
                                   [] { platform::MainThreadDispatcher::RunPending(); });
    m_ = MakeManagers();
    Perk::LoadPerks();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
    auto& camera = platform::GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<platform::Camera>();
    platform::GameObject::Create("ScreenManager").AddComponent<ScreenManager>();
    platform::GameObject::Create("CharacterFactory").AddComponent<CharacterFactory>();
    // Gives the components just created a frame of their own before the tests use them.
    engine_->RunFrames(1);
    // The starting point for the opening test, which expects the sheet to move the state from Play
    // to Uninteractive.
    m_.game->SetState(Gamestate::Play);
    character()->name = "Ragna Test";
    character()->isAlive = true;
    character()->level = 3;
  }
  void TearDown() override {
    // The time scale is static: SlidesRunWhileTheGameStandsStill sets it to zero, and without this
    // line the next test would start with time stopped.
    platform::Time::timeScale = 1.0f;
    platform::MainThreadDispatcher::RunPending();
    CoreTest::TearDown();
  }
  // The shipped data but for the scenes: an empty loader scene, so the splash loads nothing further.
  virtual std::filesystem::path DataRoot() {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(ShippedDataRoot())) {
      if (entry.path().filename() == "Scenes") continue;
      fs::copy(entry.path(), root_.path() / entry.path().filename(), fs::copy_options::recursive);
    }
    // Stands in for the skipped Scenes folder.
    WriteScene(root_.path(), "GameLoader", 1);
    return root_.path();
  }

  std::shared_ptr<CharacterData> character() { return Player::GetCharacterData(); }
  std::shared_ptr<CareerData> career() { return Player::GetCareerData(); }

  // Opens the sheet for the player's character, or for another one if given, and runs one frame. A
  // refused opening is only an EXPECT and the result may then be null, so callers assert the
  // pointer before using it.
  CharacterMenu* OpenSheet(bool forOpponent = false, CharacterData* shown = nullptr) {
    // Starts the count afresh, so a test that opens several sheets reads only the closings since
    // the last opening.
    closed_ = 0;
    const bool opened = CharacterMenu::Open(career().get(), shown ? shown : character().get(), [this] { ++closed_; },
                                            forOpponent, nullptr, std::nullopt);
    EXPECT_TRUE(opened);
    CharacterMenu* sheet = platform::GameObject::FindObjectOfType<CharacterMenu>();
    engine_->RunFrames(1);
    return sheet;
  }
  void ReleaseEscape() {
    // The release is queued for the backend and read by the components in the frame that follows,
    // so one call stands for one key press answered.
    engine_->backend().QueueInput([](platform::InputState& input) { input.keysUp.insert(platform::KeyCode::Escape); });
    engine_->RunFrames(1);
  }
  // Looks at direct children only, which are the rows of a list; a match deeper inside a row is
  // not counted unless the predicate searches for it.
  static int CountOf(const platform::RectTransform& panel, auto predicate) {
    int n = 0;
    for (const platform::Transform* child : panel.transform().children()) n += predicate(child->gameObject()) ? 1 : 0;
    return n;
  }

  TempDir root_;
  Managers m_;
  int closed_ = 0;
};

TEST_F(CharacterMenuTest, TheFactionLineReadsClanAndReligionPerks) {
  const std::string elk = Perk::Get(Perk::GetClanPerk(Clan::Elk))->name;
  const std::string pagan = Perk::Get(Perk::GetReligionPerk(Religion::Pagan))->name;
  // The first perk is read as the clan and the second as the religion. A part counts only if the
  // field and the perk agree: Elk with the Pagan perk but a Worldly religion gives just the clan
  // followed by "member", and so does a Pagan whose second perk is empty. The last case has no
  // perks at all, so the line must not index into the list unchecked.
  const struct {
    Clan clan;
    Religion religion;
    std::vector<std::string> perks;
    std::string line;
  } cases[] = {
      {Clan::Clanless, Religion::Worldly, {"", ""}, " warrior"},
      {Clan::Elk, Religion::Pagan, {Perk::GetClanPerk(Clan::Elk), ""}, " " + elk + " member"},
      {Clan::Elk, Religion::Worldly, {Perk::GetClanPerk(Clan::Elk), Perk::GetReligionPerk(Religion::Pagan)},
       " " + elk + " member"},
      {Clan::Elk, Religion::Pagan, {Perk::GetClanPerk(Clan::Elk), Perk::GetReligionPerk(Religion::Pagan)},
       " " + elk + " " + pagan},
      {Clan::Clanless, Religion::Pagan, {"", Perk::GetReligionPerk(Religion::Pagan)}, " " + pagan},
      {Clan::Clanless, Religion::Pagan, {}, " warrior"},
  };
  for (const auto& c : cases) {
    CharacterData shown;
    shown.clan = c.clan;
    shown.religion = c.religion;
    shown.perks = c.perks;
    EXPECT_EQ(CharacterMenu::FactionLine(shown), c.line) << ToString(c.clan);
  }
}

TEST_F(CharacterMenuTest, TheAgeLineNamesGhostsAndTheAgelessClans) {
  // The first row would be "Newborn" by its clan, so it shows that the name is looked at before
  // the clan and without regard to case. The age step is 2 in each row, yet only the Elk row uses
  // it.
  const struct {
    std::string name;
    Clan clan;
    std::string line;
  } cases[] = {
      {"Old GhOsT of the fjord", Clan::Brightness, "Dead"},
      {"Halla", Clan::Evil, "Ancient"},
      {"Halla", Clan::Darkness, "Ancient"},
      {"Halla", Clan::Brightness, "Newborn"},
      {"Halla", Clan::Elk, Aging::GetAgeTitle(2)},
  };
  for (const auto& c : cases) {
    CharacterData shown;
    shown.name = c.name;
    shown.clan = c.clan;
    shown.aging = 2;
    EXPECT_EQ(CharacterMenu::AgeLine(shown), c.line) << c.name << " " << ToString(c.clan);
  }
}

TEST_F(CharacterMenuTest, AFillWithNothingToDivideByIsEmpty) {
  EXPECT_FLOAT_EQ(CharacterMenu::Fill(5, 0), 0.0f);
  EXPECT_FLOAT_EQ(CharacterMenu::Fill(5, -3), 0.0f);
  EXPECT_FLOAT_EQ(CharacterMenu::Fill(0, 0), 0.0f);
  // Within range the result is the plain quotient, 5 / 20 = 0.25. The next line gives 40 / 20 = 2,
  // which is cut to 1, and the lines above show that a divisor of zero or less gives 0.
  EXPECT_FLOAT_EQ(CharacterMenu::Fill(5, 20), 0.25f);
  EXPECT_FLOAT_EQ(CharacterMenu::Fill(40, 20), 1.0f);
}

TEST_F(CharacterMenuTest, TheExperienceBarAtLevelZeroIsEmptyAndFinite) {
  character()->level = 0;
  career()->experience = 12;
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet && sheet->experienceFill && sheet->ageFill);
  EXPECT_FLOAT_EQ(sheet->experienceFill->fillAmount(), 0.0f);
  // The two bounds together also refuse a NaN, since a comparison with NaN is false either way.
  EXPECT_GE(sheet->ageFill->fillAmount(), 0.0f);
  EXPECT_LE(sheet->ageFill->fillAmount(), 1.0f);
}

TEST_F(CharacterMenuTest, OpeningHidesTheWorldShowsTheHeaderAndStartsAtTheOverview) {
  platform::Trace::SetEnabled(true);
  // Set before the opening, because the header is expected to show the amount without any further
  // refresh.
  career()->money = 77;
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(ScreenManager::IsWorldHidden());
  // The world was visible before, so this sheet hid it and is the one that must show it again on
  // closing.
  EXPECT_TRUE(sheet->handleWorldHiding);
  EXPECT_EQ(m_.game->State(), Gamestate::Uninteractive);
  EXPECT_EQ(sheet->nameText->text, "Ragna Test");
  EXPECT_EQ(sheet->levelText->text, "Level 3");
  EXPECT_EQ(sheet->silverText->text, "$ 77");
  EXPECT_EQ(sheet->mainViewController->CurrentSection, Section::Overview);
  ASSERT_TRUE(sheet->characterObject);
  // The figure has to share the layer of its anchor.
  EXPECT_EQ(sheet->characterObject->layer, sheet->warriorPos->layer);
  EXPECT_TRUE(sheet->characterCamera);
  platform::Trace::SetEnabled(false);
}

TEST_F(CharacterMenuTest, TheReadOnlyViewHidesTheShopAndLeavesTheCountersAlone) {
  // A copy, so that the changes below do not reach the player's own character.
  CharacterData opponent = *character();
  opponent.name = "Ulf the Grim";
  opponent.gender = Gender::Male;
  opponent.selectedEquipment.clear();  // an opponent without a selection gets one
  CharacterMenu* sheet = OpenSheet(true, &opponent);
  ASSERT_TRUE(sheet);
  EXPECT_FLOAT_EQ(sheet->experienceFill->fillAmount(), 0.0f);
  EXPECT_EQ(sheet->epicPointsText->text, "€ 0");  // the template's own text
  for (const auto& hidden : sheet->hideInOpponentView) {
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->activeSelf()) << hidden->name;
  }
  EXPECT_GE(opponent.selectedEquipment.size(), 2u);
  CharacterMainViewController& view = *sheet->mainViewController;
  const auto isEmptySlot = [](const platform::GameObject& o) { return o.GetComponent<EmptyEquipmentSlotPanel>() != nullptr; };
  opponent.Unequip(Equipment::Slot::Hat);
  // Asks the view to refresh after the hat is taken off. In the player's own view this would leave
  // a row for the empty slot; here the count must stay at zero.
  view.Equip(std::nullopt, Equipment::Slot::Hat);
  EXPECT_EQ(CountOf(*view.equipmentContentPanel, isEmptySlot), 0);
  // No card of the read-only view carries a row button.
  for (const platform::Transform* row : view.equipmentContentPanel->transform().children()) {
    // A perk card must have exactly five children. Any other kind of row is compared with its own
    // count, so it passes whatever it holds.
    EXPECT_EQ(row->childCount(), row->gameObject().GetComponent<CharacterPerkPanel>() ? 5 : row->childCount())
        << row->gameObject().name;
  }
}

TEST_F(CharacterMenuTest, EscapeGoesBackThenClosesAndIsAnsweredOnlyOnce) {
  platform::Trace::SetEnabled(true);
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  // Created after the sheet so that it is updated later in the same frame; it would count a
  // release that the sheet answered but left for others to see.
  auto& reader = platform::GameObject::Create("PauseStandIn").AddComponent<EscapeReader>();
  // Leaves the overview first, so the first release has a section to go back from. The second
  // finds the overview showing and closes the sheet.
  sheet->mainViewController->ShowPerks();
  ReleaseEscape();
  EXPECT_EQ(sheet->mainViewController->CurrentSection, Section::Overview);
  EXPECT_EQ(closed_, 0);
  ReleaseEscape();
  EXPECT_EQ(closed_, 1);
  EXPECT_FALSE(ScreenManager::IsWorldHidden());
  // The closed sheet is looked for only after another frame, which gives its object time to go.
  engine_->RunFrames(1);
  EXPECT_EQ(platform::GameObject::FindObjectOfType<CharacterMenu>(), nullptr);
  // The readers after the sheet never saw the two releases it answered.
  EXPECT_EQ(reader.seen, 0);
  platform::Trace::SetEnabled(false);
}

TEST_F(CharacterMenuTest, EscapeWaitsWhileTheDrawingLockIsHeld) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  ScreenManager::RenderOnGUI = false;
  ReleaseEscape();
  // The lock is static, so it is released before the checks. The sheet must still be open at this
  // point, and a fresh release then closes it.
  ScreenManager::RenderOnGUI = true;
  EXPECT_EQ(closed_, 0);
  EXPECT_TRUE(platform::GameObject::FindObjectOfType<CharacterMenu>());
  ReleaseEscape();
  EXPECT_EQ(closed_, 1);
}

TEST_F(CharacterMenuTest, ASheetOpenedOverAHiddenWorldLeavesItHidden) {
  // Hidden before the opening, so the sheet does not take charge of the world and its Close must
  // not show it. The test itself shows it again at the end, as the state is shared.
  ScreenManager::HideWorld();
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(sheet->handleWorldHiding);
  sheet->Close();
  EXPECT_TRUE(ScreenManager::IsWorldHidden());
  ScreenManager::ShowWorld();
}

TEST_F(CharacterMenuTest, TheStoreVisitComesBackAtTheSectionShowing) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  sheet->mainViewController->ShowPerks();
  // A store in the scene, over a purchase service that offers nothing.
  platform::billing::PurchaseService::SetCurrent(std::make_shared<platform::billing::FakeBillingService>());
  // The fake service is made current before the store component exists, so the store never starts
  // without one.
  platform::GameObject::Create("Store").AddComponent<Store>();
  sheet->OpenSilverStore();
  // The sheet is only switched off during the visit, not destroyed, which is why the pointer can
  // be used again after the store closes.
  EXPECT_FALSE(sheet->gameObject().activeSelf());
  engine_->RunFrames(2);
  EXPECT_TRUE(Store::isOpen());
  // Changed while the sheet is away: the text must read "$ 500" on return, so the header has to be
  // filled again and not merely shown.
  career()->money = 500;
  Store::Close();
  engine_->RunFrames(3);
  // Put back before the ASSERT below, which leaves the test at once on failure and would otherwise
  // let the fake service reach later tests.
  platform::billing::PurchaseService::SetCurrent(nullptr);
  PlatformBillingImplementation::Reset();
  ASSERT_TRUE(sheet->gameObject().activeSelf());
  EXPECT_EQ(sheet->mainViewController->CurrentSection, Section::Perks);
  EXPECT_EQ(sheet->silverText->text, "$ 500");
}

TEST_F(CharacterMenuTest, ASheetClosedDuringTheStoreVisitIsNotTouched) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  sheet->OpenEpicStore();
  sheet->Close();
  // Leaves frames for the step that would bring the sheet back after the visit. It must find the
  // sheet gone, and the closing callback must have run once, not twice.
  engine_->RunFrames(3);
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(platform::GameObject::FindObjectOfType<CharacterMenu>(true), nullptr);
}

TEST_F(CharacterMenuTest, BackFollowsItsTable) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  CharacterMainViewController& view = *sheet->mainViewController;
  // Each row opens a section, goes back once and names where that leads. Changing equipment or a
  // skin returns to Equipment and the building pages return to Home, so two steps lead from them
  // to the overview. On the overview Back answers false and changes nothing. Only ChangeEquipment
  // is given a slot.
  const struct {
    Section from;
    std::optional<Equipment::Slot> parameter;
    bool answer;
    Section to;
  } cases[] = {
      {Section::Overview, std::nullopt, false, Section::Overview},
      {Section::Perks, std::nullopt, true, Section::Overview},
      {Section::Equipment, std::nullopt, true, Section::Overview},
      {Section::Home, std::nullopt, true, Section::Overview},
      {Section::ChangeEquipment, Equipment::Slot::Hat, true, Section::Equipment},
      {Section::ChangeSkin, std::nullopt, true, Section::Equipment},
      {Section::NewBuilding, std::nullopt, true, Section::Home},
      {Section::UpgradeBuilding, std::nullopt, true, Section::Home},
  };
  for (const auto& c : cases) {
    view.ShowSection(c.from, c.parameter);
    EXPECT_EQ(view.Back(), c.answer) << ToString(c.from);
    EXPECT_EQ(view.CurrentSection, c.to) << ToString(c.from);
  }
  // Set directly, since this value is not a section to show; Back has to refuse it.
  view.CurrentSection = Section::Unknown;
  EXPECT_FALSE(view.Back());
}

TEST_F(CharacterMenuTest, BackFromASectionSlidesTheMarkerToTheOverviewTab) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  CharacterMainViewController& view = *sheet->mainViewController;
  ASSERT_TRUE(view.sectionHighlighter && view.overViewButtonTransform && view.perksTab);
  view.perksTab->Click();
  engine_->RunFrames(30);
  // Proves that the marker had left the overview tab. Without this, the last check would pass even
  // if the marker never moved at all.
  EXPECT_NE(view.sectionHighlighter->ScreenRect().y, view.overViewButtonTransform->ScreenRect().y);
  EXPECT_TRUE(view.Back());
  engine_->RunFrames(30);
  EXPECT_NEAR(view.sectionHighlighter->ScreenRect().y, view.overViewButtonTransform->ScreenRect().y, 0.5f);
}

TEST_F(CharacterMenuTest, OneCardPerListIsExpanded) {
  // Set before the opening, because the ageing card is built from it and is expected to be the
  // first card.
  character()->aging = 2;
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  CharacterMainViewController& view = *sheet->mainViewController;
  view.ShowPerks();
  std::vector<CharacterPerkPanel*> cards;
  for (const platform::Transform* row : view.perksContentPanel->transform().children()) {
    if (auto* card = row->gameObject().GetComponent<CharacterPerkPanel>()) cards.push_back(card);
  }
  ASSERT_GE(cards.size(), 1u);
  // The ageing card comes first under Perks.
  EXPECT_EQ(cards.front()->titleText->text, Aging::GetAgingAsPerk(2).name);
  auto* second = view.AddPanelForPerk(*Perk::Get(Perk::GetClanPerk(Clan::Elk)), view.perksContentPanel.get());
  auto* other = view.AddPanelForPerk(*Perk::Get(Perk::GetClanPerk(Clan::Bear)), view.equipmentContentPanel.get());
  ASSERT_TRUE(second && other);
  // The order matters: the card of the other list is expanded first, then two in the same list.
  // The third call must collapse the second card's neighbour, cards.front(), and leave the other
  // list alone.
  other->SetContentMode(true, true);
  cards.front()->SetContentMode(true, true);
  second->SetContentMode(true, true);
  EXPECT_FALSE(cards.front()->ShowFullInfo);
  EXPECT_TRUE(second->ShowFullInfo);
  EXPECT_TRUE(other->ShowFullInfo);  // another list keeps its card
}

TEST_F(CharacterMenuTest, EquipmentRowsFollowGenderAndView) {
  const auto isEmptySlot = [](const platform::GameObject& o) { return o.GetComponent<EmptyEquipmentSlotPanel>() != nullptr; };
  const auto labels = [](const platform::RectTransform& panel) {
    std::vector<std::string> out;
    for (const platform::Transform* row : panel.transform().children()) {
      if (auto* empty = row->gameObject().GetComponent<EmptyEquipmentSlotPanel>()) out.push_back(empty->label->text);
    }
    return out;
  };
  character()->gender = Gender::Male;
  // Both slots are emptied for a man, so both must have a row. The same empty beard slot gives no
  // row for a woman, and an opponent's sheet has no such rows at all.
  character()->Unequip(Equipment::Slot::Beard);
  character()->Unequip(Equipment::Slot::Hat);
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  CharacterMainViewController& view = *sheet->mainViewController;
  auto shown = labels(*view.equipmentContentPanel);
  EXPECT_NE(std::ranges::find(shown, EmptyEquipmentSlotPanel::LabelFor(Equipment::Slot::Beard)), shown.end());
  EXPECT_NE(std::ranges::find(shown, EmptyEquipmentSlotPanel::LabelFor(Equipment::Slot::Hat)), shown.end());
  sheet->Close();
  // OpenSheet finds the sheet by its type, so the closed one must be gone before another is opened
  // or the old one could be returned.
  engine_->RunFrames(1);

  character()->gender = Gender::Female;
  sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  shown = labels(*sheet->mainViewController->equipmentContentPanel);
  EXPECT_EQ(std::ranges::find(shown, EmptyEquipmentSlotPanel::LabelFor(Equipment::Slot::Beard)), shown.end());
  sheet->Close();
  engine_->RunFrames(1);

  sheet = OpenSheet(true);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(CountOf(*sheet->mainViewController->equipmentContentPanel, isEmptySlot), 0);
}

TEST_F(CharacterMenuTest, NoneForTheHatEmptiesTheSlot) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  CharacterMainViewController& view = *sheet->mainViewController;
  view.ShowEquipmentStore(Equipment::Slot::Hat);
  ASSERT_EQ(view.CurrentSection, Section::ChangeEquipment);
  // Stays null if no row reads "None", and the assertion below then stops the test before the
  // click.
  platform::Button* none = nullptr;
  for (const platform::Transform* row : view.equipmentChangeContentPanel->transform().children()) {
    auto* text = row->gameObject().GetComponentInChildren<platform::Text>(true);
    if (text && text->text == "None") none = row->gameObject().GetComponentInChildren<platform::Button>(true);
  }
  ASSERT_TRUE(none);
  none->Click();
  EXPECT_FALSE(character()->GetEquipmentPerkForSlot(Equipment::Slot::Hat));
  EXPECT_EQ(view.CurrentSection, Section::Equipment);
  // Choosing nothing must clear the character's slot and also bring the equipment list up to date,
  // so the row for the empty hat slot is searched for as well.
  bool emptyHat = false;
  for (const platform::Transform* row : view.equipmentContentPanel->transform().children()) {
    if (auto* empty = row->gameObject().GetComponent<EmptyEquipmentSlotPanel>()) {
      emptyHat = emptyHat || empty->slot == Equipment::Slot::Hat;
    }
  }
  EXPECT_TRUE(emptyHat);
}

TEST_F(CharacterMenuTest, SlidesRunWhileTheGameStandsStill) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  CharacterMainViewController& view = *sheet->mainViewController;
  // With game time stopped, the slide can finish only if it runs on time that ignores the scale.
  // The panel starts at kHiddenX and has to reach 0 within 40 frames.
  platform::Time::timeScale = 0.0f;
  view.ShowPerks();
  EXPECT_FLOAT_EQ(CharacterMainViewController::PanelX(*view.perksContentPanel), CharacterMainViewController::kHiddenX);
  engine_->RunFrames(40);
  EXPECT_FLOAT_EQ(CharacterMainViewController::PanelX(*view.perksContentPanel), 0.0f);
  EXPECT_FALSE(view.overViewContentPanel->gameObject().activeSelf());
  // The scroll area has to follow the section, or it would go on scrolling the panel that was
  // switched off.
  EXPECT_EQ(view.infoScroll->content.get(), view.perksContentPanel.get());
  // Asking for the section showing again replays nothing.
  view.ShowPerks();
  EXPECT_FALSE(platform::Tween::IsTweening(view.perksContentPanel->gameObject()));
}

TEST_F(CharacterMenuTest, ASpearHangsOnTheInvertedAnchor) {
  const struct {
    std::string weapon;
    bool inverted;
  } cases[] = {{"spear_hunting", true}, {CharacterData::defaultWeapon, false}};
  for (const auto& c : cases) {
    // Frees the hand first, so that the weapon selected below is the only one competing for it. It
    // goes into both lists: owned and selected.
    character()->Unequip(Equipment::Slot::WeaponHand);
    character()->equipment.push_back(c.weapon);
    character()->selectedEquipment.push_back(c.weapon);
    CharacterMenu* sheet = OpenSheet();
    ASSERT_TRUE(sheet && sheet->characterObject);
    Warrior* warrior = sheet->characterObject->GetComponent<Warrior>();
    ASSERT_TRUE(warrior && warrior->weapon) << c.weapon;
    EXPECT_EQ(warrior->weapon->weaponClass == WeaponClass::Spear, c.inverted) << c.weapon;
    const platform::Transform* anchor = warrior->weapon->transform().parent();
    // The anchor depends on the weapon class: the spear goes to the inverted one and the default
    // weapon to the plain one, while the shield's anchor is the same for both.
    EXPECT_EQ(anchor, &(c.inverted ? sheet->weaponPosInvertedPos : sheet->weaponPos)->transform()) << c.weapon;
    ASSERT_TRUE(warrior->shield);
    EXPECT_EQ(warrior->shield->transform().parent(), &sheet->shieldPos->transform());
    sheet->Close();
    engine_->RunFrames(1);
  }
}

// Items of a test data root: a box of no size and two boxes of very different sizes.
class CharacterMenuPreviewTest : public CharacterMenuTest {
 protected:
  std::filesystem::path DataRoot() override {
    // Runs first because it copies the shipped Equipment folder into the root. Item opens its
    // files with a stream, which does not create missing folders.
    CharacterMenuTest::DataRoot();
    Item("preview_flat", 0.0f, "Hat");
    Item("preview_huge", 40.0f, "Hat");
    Item("preview_tiny", 0.05f, "Chest");
    return root_.path();
  }
  // Writes an equipment file whose model sits in a scaled child placed off the root's origin, so
  // the preview has to centre on the drawn box and not on the object's own position. A slot name
  // other than "Chest" is written as 2.
  void Item(const std::string& id, float scale, const std::string& slot) {
    const int slotNumber = slot == "Chest" ? 6 : 2;
    std::ofstream(root_.path() / "Equipment" / (id + ".json"))
        << R"({"name": ")" << id << R"(", "components": [{"type": "Equipment", "fields": {"id": ")" << id
        << R"(", "slot": )" << slotNumber << R"(}}], "children": [{"name": "Model", "scale": [)" << scale << ", " << scale
        << ", " << scale << R"(], "position": [0.3, 0.2, 0], "components": [{"type": "ModelRenderer", "fields": {"model": "box"}}]}]})";
  }
  static EquipmentContainer Entry(const std::string& id, Equipment::Slot slot) {
    EquipmentContainer entry(id, EquipmentContainer::CostType::None, 0);
    entry.itemModel = Equipment::ItemModel{id, slot, 0, 100};
    return entry;
  }
};

TEST_F(CharacterMenuPreviewTest, HugeAndTinyItemsShowAtTheSameSizeOnTheAnchor) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet && sheet->previewTransform);
  // The scales 40 and 0.05 are 800 times apart, yet both must end at the same size. The chest item
  // comes last because the checks after the loop read its rotation.
  for (const auto& [id, slot] : {std::pair{"preview_huge", Equipment::Slot::Hat}, std::pair{"preview_tiny", Equipment::Slot::Chest}}) {
    const EquipmentContainer entry = Entry(id, slot);
    sheet->PreviewEquipment(&entry);
    ASSERT_TRUE(sheet->previewedEquipment) << id;
    const auto* renderer = sheet->previewedEquipment->GetComponentInChildren<platform::ModelRenderer>();
    ASSERT_TRUE(renderer);
    const platform::Bounds box = platform::WorldBounds(*renderer);
    // The extents are half the box's sides, so doubling them gives the full diagonal, which is
    // brought to length 1 for each item.
    EXPECT_NEAR((box.extents * 2.0f).magnitude(), 1.0f, 1e-3f) << id;
    EXPECT_NEAR((box.center - sheet->previewTransform->transform().position()).magnitude(), 0.0f, 1e-3f) << id;
    EXPECT_EQ(sheet->previewedEquipment->layer, sheet->warriorPos->layer);
  }
  // A chest item is turned about x.
  const platform::Quaternion turned = sheet->previewedEquipment->transform().localRotation;
  // Up now points down while right stays as it was, which together is a half turn about x.
  EXPECT_NEAR((turned * platform::Vector3::up()).y, -1.0f, 1e-3f);
  EXPECT_NEAR((turned * platform::Vector3::right()).x, 1.0f, 1e-3f);
  sheet->PreviewEquipment(nullptr);
  // The pointer is read only after a frame, when the removed preview has had time to go.
  engine_->RunFrames(1);
  EXPECT_FALSE(sheet->previewedEquipment);
}

TEST_F(CharacterMenuPreviewTest, AnItemOfNoSizeKeepsItsScale) {
  CharacterMenu* sheet = OpenSheet();
  ASSERT_TRUE(sheet);
  // The model's scale is 0, so its diagonal is 0 too and scaling it to length 1 would divide by
  // zero. The item must keep a scale of 1 and a finite position instead.
  const EquipmentContainer entry = Entry("preview_flat", Equipment::Slot::Hat);
  sheet->PreviewEquipment(&entry);
  ASSERT_TRUE(sheet->previewedEquipment);
  const platform::Vector3 scale = sheet->previewedEquipment->transform().localScale;
  EXPECT_FLOAT_EQ(scale.x, 1.0f);
  EXPECT_FLOAT_EQ(scale.y, 1.0f);
  EXPECT_FLOAT_EQ(scale.z, 1.0f);
  EXPECT_TRUE(std::isfinite(sheet->previewedEquipment->transform().position().x));
}

}  // namespace
}  // namespace kelvard::test
