/*
 * Drives the level-up page through its GUI and checks what a choice does to the character, the
 * career and the player. A host component draws the page in the GUI passes; the tests press its
 * texts through the engine helper, run a frame so that the page is drawn in its new state, and
 * read the data behind the managers. The fixture leaves a level 3 character with enough experience
 * for level 4 and draws one frame, so the offer already exists when a test body starts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "career/LevelupScreen.h"
#include "career/CareerTestSupport.h"
#include "online/PlatformBillingImplementation.h"
#include "online/Store.h"
#include "platform/services/billing/FakeBillingService.h"
#include "platform/engine/Trace.h"
#include "rules/Experience.h"

namespace kelvard::test {
namespace {

// Draws the page every GUI pass, as the overlay does in its Levelup state.
class LevelupHost : public platform::Component {
 public:
  LevelupScreen screen;
  void OnGUI() override { screen.Draw(); }
};

class LevelupScreenTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The data files are put in place before the engine gets the root's path and before the perks
    // are loaded.
    FillCareerDataRoot(root_.path());
    PumpDispatcher(Engine(root_.path()));
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);  // the splash's scene load
    character()->level = 3;
    character()->isAlive = true;
    // The price of leaving level 3 plus 40: taking a perk pays the threshold and leaves exactly
    // 40, which TakingAFreePerk checks.
    career()->experience = Experience::GetExpForNextLevel(3, career()->version) + 40;
    host_ = &platform::GameObject::Create("Overlay").AddComponent<LevelupHost>();
    engine_->RunFrames(1);
  }
  void TearDown() override {
    platform::MainThreadDispatcher::RunPending();  // a store left open closes
    CoreTest::TearDown();
  }
  std::shared_ptr<CharacterData> character() { return m_.controller->characterData; }
  std::shared_ptr<CareerData> career() { return m_.controller->careerData; }
  LevelupScreen& screen() { return host_->screen; }

  // The first offered perk with that price (0: free and unlocked).
  const Perk* Offered(bool locked) {
    for (const Perk& p : *screen().available) {
      // The lock depends on lifetime glory and is separate from epicCost; a perk with an epicCost
      // of its own is passed over for either value of locked. The pointer leads into the offer
      // itself, so callers copy the perk before a press that may replace the offer.
      if (UnlockManager::IsLockedPerk(p.id, m_.player->totalStats->totalGlory) == locked && p.epicCost == 0) return &p;
    }
    return nullptr;
  }

  TempDir root_;
  Managers m_;
  LevelupHost* host_ = nullptr;
};

TEST_F(LevelupScreenTest, TheOfferIsOfTheNextLevel) {
  ASSERT_TRUE(screen().available.has_value());
  EXPECT_EQ(character()->level, 3) << "the level is raised only while the offer is made";
  EXPECT_TRUE(Engine().IsVisible("Level up!\nSelect perk for level 4"));
  EXPECT_EQ(m_.player->playerData->playerState, PlayerData::State::Levelup);
  EXPECT_FALSE(Engine().IsVisible("Select")) << "nothing selected: no price and no button";
}

TEST_F(LevelupScreenTest, TakingAFreePerk) {
  const Perk* free = Offered(false);
  ASSERT_NE(free, nullptr);
  const Perk perk = *free;
  const int epic = m_.player->playerData->epicPoints;
  Engine().Press(LevelupScreen::GetLabel(perk));
  ASSERT_TRUE(screen().selected.has_value());
  EXPECT_EQ(screen().selected->id, perk.id);
  // The press sets the selection, but the Select button appears on a page drawn with one, hence a
  // frame before the next press.
  engine_->RunFrames(1);
  // Trace lines arrive on standard output, so the capture starts before tracing is switched on,
  // and tracing spans just the press whose line is looked for below.
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  Engine().Press("Select");
  platform::Trace::SetEnabled(false);
  const std::string trace = testing::internal::GetCapturedStdout();

  EXPECT_EQ(character()->level, 4);
  EXPECT_TRUE(Player::HasPerk(perk.id));
  EXPECT_EQ(career()->experience, 40);
  EXPECT_EQ(m_.player->playerData->epicPoints, epic) << "a free perk costs nothing";
  EXPECT_TRUE(Player::HasMemory("TIER_2"));
  EXPECT_EQ(m_.player->totalStats->maxLevel, 4);
  EXPECT_FALSE(screen().selected.has_value());
  EXPECT_NE(trace.find("levelup: 4 " + perk.id), std::string::npos) << trace;
}

TEST_F(LevelupScreenTest, TierMemoryOnlyOnce) {
  // The memory that level 4 grants is already held here; a count of 1 shows that it is not added a
  // second time.
  career()->memories.push_back("TIER_2");
  const Perk perk = *Offered(false);
  Engine().Press(LevelupScreen::GetLabel(perk));
  engine_->RunFrames(1);
  Engine().Press("Select");
  EXPECT_EQ(std::count(career()->memories.begin(), career()->memories.end(), "TIER_2"), 1);
}

TEST_F(LevelupScreenTest, ALockedPerkIsBoughtWithEpicPoints) {
  const Perk* lockedPerk = Offered(true);
  if (!lockedPerk) GTEST_SKIP() << "no perk of level 4 waits for lifetime glory";
  const Perk perk = *lockedPerk;
  const int price = LevelupScreen::GetPrice(perk);
  ASSERT_GT(price, 0);
  EXPECT_EQ(LevelupScreen::GetLabel(perk), "\xC2\xA8 " + perk.name);

  // One point short, so the button leads to the store and names the gap: price - (price - 1) = 1.
  m_.player->playerData->epicPoints = price - 1;
  screen().selected = perk;  // priced perks come last, below the list's fold
  engine_->RunFrames(1);
  // The literal is split before the digit because a hex escape swallows every hex digit that
  // follows it; joined, the 1 would become part of the escape.
  const std::string short1 = "Get More \xE2\x82\xAC\n(need \xE2\x82\xAC" "1)";
  ASSERT_TRUE(Engine().IsVisible(short1)) << [&] { std::string all; for (const auto& t : Engine().VisibleTexts()) all += "[" + t + "]"; return all; }();
  int exits = 0;
  platform::EventSubscription<> exit(Store::OnExitStore, [&] { ++exits; });
  // A store in the scene, over a purchase service that offers nothing.
  platform::billing::PurchaseService::SetCurrent(std::make_shared<platform::billing::FakeBillingService>());
  platform::GameObject::Create("Store").AddComponent<Store>();
  Engine().Press(short1);
  engine_->RunFrames(3);
  EXPECT_TRUE(Store::isOpen()) << "the store opened";
  Store::Close();
  engine_->RunFrames(2);
  EXPECT_EQ(exits, 1) << "and closed again";
  // The service was set through a static call and would outlast this test, so it is taken out
  // again.
  platform::billing::PurchaseService::SetCurrent(nullptr);
  PlatformBillingImplementation::Reset();
  EXPECT_EQ(character()->level, 3);
  EXPECT_EQ(m_.player->playerData->epicPoints, price - 1);
  ASSERT_TRUE(screen().selected.has_value()) << "the selection stays";

  // With exactly the price in hand the kept selection gets an unlock button instead, and paying
  // leaves 0 points.
  m_.player->playerData->epicPoints = price;
  engine_->RunFrames(1);
  const std::string buy = "Unlock Now\n \xE2\x82\xAC" + std::to_string(price);
  ASSERT_TRUE(Engine().IsVisible(buy));
  Engine().Press(buy);
  EXPECT_EQ(m_.player->playerData->epicPoints, 0);
  EXPECT_EQ(character()->level, 4);
  EXPECT_TRUE(Player::HasPerk(perk.id));
  EXPECT_FALSE(UnlockManager::IsLockedPerk(perk.id, m_.player->totalStats->totalGlory))
      << "unlocked for every later character";
}

TEST_F(LevelupScreenTest, NothingIsDrawnWithoutACharacter) {
  m_.controller->characterData.reset();
  // The host's screen already holds the offer from SetUp, so a new one is needed to show that Draw
  // makes no offer without a character.
  LevelupScreen fresh;
  fresh.Draw();
  EXPECT_FALSE(fresh.available.has_value());
}

}  // namespace
}  // namespace kelvard::test
