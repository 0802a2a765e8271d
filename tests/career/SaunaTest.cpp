/*
 * Drives the healing screen through a running engine: tests press buttons by their text, then read
 * wounds, epic points, saved data and events. SetUp builds the managers, leaves the splash and
 * puts the game in Play; OpenSauna then sets wounds and points before it activates the screen.
 * Closing is delayed, so tests run frames until HealingScreen::Existing returns null. Too few
 * points open the Store instead of healing.
 */
#include <gtest/gtest.h>

#include "career/HealingScreen.h"
#include "career/CareerTestSupport.h"
#include "online/PlatformBillingImplementation.h"
#include "online/Store.h"
#include "platform/services/billing/FakeBillingService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Trace.h"
#include "presentation/ScreenManager.h"

namespace kelvard::test {
namespace {

class SaunaTest : public CoreTest {
 protected:
  // The order matters: the data root is filled and the dispatcher pumped before MakeManagers and
  // Player::Load, and character() works only once m_ is set. The subscriptions come last, so the
  // event lists hold nothing from the setup.
  void SetUp() override {
    CoreTest::SetUp();
    FillCareerDataRoot(root_.path());
    PumpDispatcher(Engine(root_.path()));
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);  // the splash's scene load
    m_.game->SetState(Gamestate::Play);
    character()->level = 5;  // a wound costs 15 from level 2
    character()->isAlive = true;
    opened_ = std::make_unique<platform::EventSubscription<bool>>(HealingScreen::OnSaunaOpen,
                                                                   [this](bool open) { openEvents_.push_back(open); });
    healed_ = std::make_unique<platform::EventSubscription<int>>(HealingScreen::OnHeal,
                                                                  [this](int n) { healEvents_.push_back(n); });
  }
  void TearDown() override {
    platform::MainThreadDispatcher::RunPending();  // a store left open closes
    // The handlers write to this fixture's lists, so the subscriptions end before the base
    // teardown runs.
    opened_.reset();
    healed_.reset();
    CoreTest::TearDown();
  }
  std::shared_ptr<CharacterData> character() { return m_.controller->characterData; }
  int& epic() { return m_.player->playerData->epicPoints; }

  // The frame run after activation lets the tests find the screen's text and buttons. Once the
  // sauna has closed, Existing() is null and the returned pointer must no longer be used.
  HealingScreen* OpenSauna(int wounds, int epicPoints) {
    character()->wounds = wounds;
    epic() = epicPoints;
    HealingScreen* sauna = HealingScreen::Instance();
    sauna->OnPlayerActivate();
    engine_->RunFrames(1);
    return sauna;
  }
  static platform::Json Stored() { return platform::json::Parse(StoredText()); }

  TempDir root_;
  Managers m_;
  std::vector<bool> openEvents_;
  std::vector<int> healEvents_;
  std::unique_ptr<platform::EventSubscription<bool>> opened_;
  std::unique_ptr<platform::EventSubscription<int>> healed_;
};

TEST_F(SaunaTest, TheButtonsOnOfferFollowTheWounds) {
  // Three wounds with 20 points still offer healing all at 45, so the offer follows the wounds and
  // not what the character can pay. With one wound, healing all would repeat the single heal and
  // is left out.
  const struct {
    int wounds, epic;
    bool one, all;
  } cases[] = {{0, 200, false, false}, {1, 200, true, false}, {2, 200, true, true}, {3, 20, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wounds);
    HealingScreen* sauna = OpenSauna(c.wounds, c.epic);
    EXPECT_TRUE(Engine().IsVisible("A Healing Sauna"));
    EXPECT_TRUE(Engine().IsVisible("Sauna is a place of healing for both body and soul.\n\nYou have " +
                                   std::to_string(c.wounds) + " wound(s).\nEpic Points: " + std::to_string(c.epic)));
    // The literal is split because a hex escape takes in every hex digit that follows: joined,
    // \xAC15 would be read as one escape, too large for a char.
    EXPECT_EQ(Engine().IsVisible("Heal 1 wound \xE2\x82\xAC" "15"), c.one);
    EXPECT_EQ(Engine().IsVisible("Heal all wounds (" + std::to_string(15 * c.wounds) + " Epic Points)"), c.all);
    EXPECT_TRUE(Engine().IsVisible("Exit"));
    sauna->Close();
    // Ten frames give the delayed close time to finish before the next case opens the sauna.
    engine_->RunFrames(10);
  }
}

TEST_F(SaunaTest, HealingAllPaysOnceAndIsSavedWithThePayment) {
  OpenSauna(2, 40);
  // Two wounds at 15 each cost 30, so 40 points leave 10.
  Engine().Press("Heal all wounds (30 Epic Points)");
  engine_->RunFrames(1);
  EXPECT_EQ(character()->wounds, 0);
  EXPECT_EQ(epic(), 10);
  EXPECT_EQ(healEvents_, std::vector<int>{2});
  const auto saved = Stored();
  EXPECT_EQ(saved["characterData"]["wounds"], 0);
  EXPECT_EQ(saved["playerData"]["epicPoints"], 10);
  EXPECT_FALSE(Engine().IsVisible("Heal 1 wound \xE2\x82\xAC" "15"));
}

TEST_F(SaunaTest, EnoughForOneWoundButNotForAll) {
  // 20 points pay for one wound at 15 but not for two at 30, so healing all opens the store and
  // takes nothing; healing one afterwards leaves 5.
  OpenSauna(2, 20);
  int exits = 0;
  platform::EventSubscription<> exit(Store::OnExitStore, [&] { ++exits; });
  // A store in the scene, over a purchase service that offers nothing.
  platform::billing::PurchaseService::SetCurrent(std::make_shared<platform::billing::FakeBillingService>());
  platform::GameObject::Create("Store").AddComponent<Store>();
  Engine().Press("Heal all wounds (30 Epic Points)");
  engine_->RunFrames(2);
  EXPECT_TRUE(Store::isOpen()) << "the store opened";
  Store::Close();
  engine_->RunFrames(2);
  EXPECT_EQ(exits, 1) << "and closed again";
  EXPECT_EQ(character()->wounds, 2);
  EXPECT_EQ(epic(), 20);
  testing::internal::CaptureStdout();
  // Tracing is on only around this press, so the heal line in the captured output belongs to it.
  platform::Trace::SetEnabled(true);
  Engine().Press("Heal 1 wound \xE2\x82\xAC" "15");
  platform::Trace::SetEnabled(false);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("heal: 1"), std::string::npos);
  EXPECT_EQ(character()->wounds, 1);
  EXPECT_EQ(epic(), 5);
  engine_->RunFrames(1);
  EXPECT_FALSE(Engine().IsVisible("Heal all wounds (15 Epic Points)")) << "one wound left: one button";
  Engine().Press("Heal 1 wound \xE2\x82\xAC" "15");
  engine_->RunFrames(2);
  EXPECT_EQ(character()->wounds, 1) << "5 points do not pay for 15";
  EXPECT_TRUE(Store::isOpen());
  Store::Close();
  engine_->RunFrames(2);
  EXPECT_EQ(exits, 2);
  // The purchase service and the billing implementation outlive the test, so both are put back
  // before the next one.
  platform::billing::PurchaseService::SetCurrent(nullptr);
  PlatformBillingImplementation::Reset();
}

TEST_F(SaunaTest, AYoungCharacterHealsCheaply) {
  character()->level = 1;
  // At level 1 a wound costs 5 instead of 15, so 5 points are just enough and end at 0.
  OpenSauna(1, 5);
  Engine().Press("Heal 1 wound \xE2\x82\xAC" "5");
  EXPECT_EQ(character()->wounds, 0);
  EXPECT_EQ(epic(), 0);
}

TEST_F(SaunaTest, FromTheRegionTheWorldHidesUntilTheSaunaCloses) {
  auto& cameraObject = platform::GameObject::Create("Main Camera");
  cameraObject.tag = "MainCamera";
  auto& camera = cameraObject.AddComponent<platform::Camera>();
  engine_->RunFrames(1);
  HealingScreen* sauna = OpenSauna(1, 100);
  EXPECT_EQ(HealingScreen::Instance(), sauna) << "one sauna at a time";
  EXPECT_EQ(m_.game->State(), Gamestate::Uninteractive);
  EXPECT_TRUE(ScreenManager::IsWorldHidden());
  EXPECT_FALSE(camera.enabled());
  EXPECT_EQ(openEvents_, std::vector<bool>{true});

  Engine().Press("Exit");
  EXPECT_NE(HealingScreen::Existing(), nullptr) << "the sauna closes a moment later";
  EXPECT_TRUE(Engine().RunUntil([] { return HealingScreen::Existing() == nullptr; }, 30));
  EXPECT_EQ(openEvents_, (std::vector<bool>{true, false}));
  EXPECT_EQ(m_.game->State(), Gamestate::Play);
  EXPECT_FALSE(ScreenManager::IsWorldHidden());
  EXPECT_TRUE(camera.enabled());
}

TEST_F(SaunaTest, WithoutWoundsNothingElseChanges) {
  OpenSauna(0, 100);
  EXPECT_EQ(m_.game->State(), Gamestate::Play);
  EXPECT_FALSE(ScreenManager::IsWorldHidden());
  EXPECT_TRUE(HealingScreen::Instance()->isActive);
}

TEST_F(SaunaTest, ThePausedGameStillLeavesTheSauna) {
  HealingScreen* sauna = OpenSauna(1, 100);
  // With timeScale at 0 a delay counted in scaled time would never end, so the close must not
  // depend on it.
  platform::Time::timeScale = 0;
  sauna->Close();
  sauna->Close();
  const bool gone = Engine().RunUntil([] { return HealingScreen::Existing() == nullptr; }, 30);
  // Restored before the checks, since timeScale is static and would hold up later tests too.
  platform::Time::timeScale = 1;
  EXPECT_TRUE(gone);
  EXPECT_EQ(openEvents_, (std::vector<bool>{true, false})) << "closing twice closes once";
}

TEST_F(SaunaTest, ASaunaEntranceMakesTheScreenOnArrival) {
  auto& door = platform::GameObject::Create("Sauna");
  door.AddComponent<SaunaEntrance>();
  engine_->RunFrames(1);
  EXPECT_EQ(HealingScreen::Existing(), nullptr) << "nothing is made before the player comes";
  character()->wounds = 1;
  // No frame runs after the message, so the screen must exist as soon as SendMessage returns.
  door.SendMessage("OnPlayerActivate");
  ASSERT_NE(HealingScreen::Existing(), nullptr);
  EXPECT_TRUE(HealingScreen::Existing()->isActive);
}

TEST_F(SaunaTest, TheSaunaStaysWhenTheSheetCannotOpen) {
  HealingScreen* sauna = OpenSauna(1, 100);
  sauna->OpenCharacterSheet();
  EXPECT_TRUE(sauna->gameObject().activeSelf());
  engine_->RunFrames(1);
  EXPECT_TRUE(Engine().IsVisible("A Healing Sauna"));
}

}  // namespace
}  // namespace kelvard::test
