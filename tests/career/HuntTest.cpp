/*
 * Checks hunting from the outcome tables to the screen that plays them. The catalogue tests run
 * without the engine and check what HuntFactory's hunts pay, how a draw picks an outcome and how
 * chances are written. The screen tests start the game in the Home scene: a spot gets
 * OnPlayerActivate, HuntManager opens with its hunt, and a tap on the hunt button takes the price,
 * draws, pays and starts the reveal. Spots need a few frames to start before they are activated.
 * The gameplay random stream decides the winner, so a test that must know it looks ahead before
 * the tap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/HuntFactory.h"
#include "career/HuntManager.h"
#include "career/HuntRewardObject.h"
#include "career/HuntingEntryPoint.h"
#include "core/CoreTestSupport.h"
#include "menus/CharacterCreation.h"
#include "online/SocialManager.h"
#include "online/PlatformBillingImplementation.h"
#include "online/Store.h"
#include "platform/services/billing/FakeBillingService.h"
#include "platform/engine/Camera.h"
#include "platform/engine/InputSteps.h"
#include "platform/engine/Random.h"
#include "platform/os/Dispatcher.h"
#include "platform/json/Json.h"
#include "rules/RulesTestSupport.h"

namespace kelvard::test {
namespace {

using platform::GameObject;

// ---- the catalogue --------------------------------------------------------------------------------

std::vector<std::string> Texts(const Hunt& hunt, const CharacterData* character) {
  // Each outcome becomes one line with its weight in brackets, so a single comparison covers
  // names, counts, pay, glory, weights and order.
  std::vector<std::string> out;
  for (const auto& r : hunt.rewards) out.push_back(r.ToString(character) + " (" + std::to_string(r.weight) + ")");
  return out;
}

TEST(HuntCatalogueTest, EveryHuntHasItsTitleAndOutcomes) {
  const CharacterData plain;
  struct Case {
    HuntId id;
    const char* title;
    std::vector<std::string> outcomes;
  };
  // Amounts are those of one animal times the count: an elk is $50 and 20 glory, so 3 Elks read
  // $150 +60 Glory. Stag, ForeignStrongholdFishing and the bare number 99 all give the same table
  // under the title "A Hunt".
  const std::vector<Case> cases = {
      {HuntId::Tier1, "A Quick Hunt", {"Elk - $50 +20 Glory (1)", "4 Deers - $100 (3)", "4 Rabbits - $40 (3)", "Rabbit - $10 (1)"}},
      {HuntId::Tier2, "A Hunting Trip", {"2 Beavers - $200 (1)", "3 Elks - $150 +60 Glory (2)", "Elk - $50 +20 Glory (4)",
                                         "4 Deers - $100 (7)", "Fox - $40 (4)", "Deer - $25 (7)", "4 Rabbits - $40 (2)"}},
      {HuntId::Bear, "Bear Hunt", {"2 Bears - $200 +400 Glory (1)", "Bear - $100 +200 Glory (3)", "2 Foxes - $120 (3)",
                                   "2 Elks - $100 +40 Glory (4)", "Wolf - $20 +25 Glory (2)", "Deer - $25 (5)", "Rabbit - $10 (1)"}},
      {HuntId::Fishing, "Fishing", {"7 Salmons - $70 (1)", "4 Salmons - $40 (4)", "7 Buckets of Fish - $35 (6)",
                                    "5 Buckets of Fish - $25 (7)", "3 Buckets of Fish - $15 (3)", "Salmon - $10 (2)",
                                    "Bucket of Fish - $5 (1)"}},
      {HuntId::Tier3, "A Great Hunting Trip", {"Bear - $100 +200 Glory (1)", "3 Elks - $150 +60 Glory (1)",
                                               "2 Elks - $100 +40 Glory (3)", "Beaver - $100 (1)", "6 Wolves - $120 +150 Glory (2)",
                                               "2 Foxes - $120 (3)"}},
      {HuntId::Stag, "A Hunt", {"Beaver - $100 (1)", "Elk - $50 +20 Glory (2)", "4 Rabbits - $40 (3)", "Rabbit - $10 (1)"}},
      {HuntId::ForeignStrongholdFishing, "A Hunt", {"Beaver - $100 (1)", "Elk - $50 +20 Glory (2)", "4 Rabbits - $40 (3)", "Rabbit - $10 (1)"}},
      {static_cast<HuntId>(99), "A Hunt", {"Beaver - $100 (1)", "Elk - $50 +20 Glory (2)", "4 Rabbits - $40 (3)", "Rabbit - $10 (1)"}},
  };
  for (const auto& c : cases) {
    const Hunt hunt = HuntFactory::GetHunt(c.id);
    EXPECT_EQ(hunt.title, c.title) << static_cast<int>(c.id);
    EXPECT_EQ(Texts(hunt, &plain), c.outcomes) << static_cast<int>(c.id);
  }
  // Shared tables give equal hunts, each call a new one.
  const std::vector<std::pair<HuntId, HuntId>> same = {{HuntId::ThickwoodFishing, HuntId::Fishing},
                                                      {HuntId::ThickwoodTier1, HuntId::Tier1},
                                                      {HuntId::RuinedVillage1, HuntId::Tier1},
                                                      {HuntId::ThickwoodTier2, HuntId::Tier2}};
  for (auto [a, b] : same) {
    EXPECT_EQ(HuntFactory::GetHunt(a).title, HuntFactory::GetHunt(b).title);
    EXPECT_EQ(Texts(HuntFactory::GetHunt(a), &plain), Texts(HuntFactory::GetHunt(b), &plain));
  }
  EXPECT_EQ(HuntFactory::GetHunt(HuntId::RuinedVillage2).rewards.size(), 8u);
  EXPECT_EQ(HuntFactory::GetHunt(HuntId::ForeignStrongholdT3).description, "An arduous hunting trip in a foreign land.");
}

TEST(HuntCatalogueTest, PerksAndBuildingsRaiseThePayButASingleAnimalReadsItsPlainWorth) {
  // Money effects are worth 0.5 a tier, glory effects 0.05 a tier.
  UseCatalogue(Line("rich", 1, 1, "Money", "Always") + Line("wealthy", 1, 3, "Money", "Always") +
               Line("market", 6, 1, "Money", "Always") + Line("famed", 1, 1, "AllGlory", "Always") +
               Line("shiny", 1, 1, "Money", "Always"));
  // The two references below point into this hunt, so it has to live as long as they do. The other
  // three outcomes are copied, because their hunts are temporaries.
  const Hunt quick = HuntFactory::GetHunt(HuntId::Tier1);
  const HuntRewardContainer& elk = quick.rewards[0];
  const HuntRewardContainer& deers = quick.rewards[1];
  const HuntRewardContainer deer = HuntFactory::GetHunt(HuntId::Tier2).rewards[5];
  const HuntRewardContainer bucket = HuntFactory::GetHunt(HuntId::Fishing).rewards[6];
  const HuntRewardContainer wolves = HuntFactory::GetHunt(HuntId::Tier3).rewards[4];

  const CharacterData rich = Character(1, {"rich"});  // factor 1.5
  EXPECT_EQ(deers.GetRewardMoney(&rich), 150);
  EXPECT_EQ(deers.ToString(&rich), "4 Deers - $150");
  // The single elk pays 50 x 1.5 = 75, but its text keeps the plain $50. The four deer above show
  // the raised sum, so text and pay agree only there.
  EXPECT_EQ(elk.GetRewardMoney(&rich), 75);
  EXPECT_EQ(elk.ToString(&rich), "Elk - $50 +20 Glory");
  EXPECT_EQ(bucket.GetRewardMoney(&rich), 8);  // 7.5 to the even 8
  EXPECT_EQ(deer.GetRewardMoney(&rich), 38);   // 37.5 to the even 38

  CharacterData builder = Character(1, {"rich"});  // and a building: factor 2
  // Tiers from perks and buildings are added before multiplying: 1 + 0.5 + 0.5 = 2 gives 200.
  // Multiplying 1.5 by 1.5 would give 225.
  builder.homeUpgrades.push_back(*Perk::Get("market"));
  EXPECT_EQ(deers.GetRewardMoney(&builder), 200);

  const CharacterData wealthy = Character(1, {"wealthy"});  // factor 2.5
  // Half amounts go to the even neighbour, so 12.5 falls to 12 here while 7.5 rose to 8 above.
  EXPECT_EQ(bucket.GetRewardMoney(&wealthy), 12);  // 12.5 to the even 12

  // Equipment makes no hunt pay better, but it does bring glory.
  CharacterData equipped = Character(1);
  // Both perks are worn at once: "shiny" must leave the 100 for the deer alone, while "famed"
  // lifts the elk's glory from 20 to 20 x 1.05 = 21.
  for (const char* id : {"shiny", "famed"}) equipped.equipmentPerks.push_back(*Perk::Get(id));
  EXPECT_EQ(deers.GetRewardMoney(&equipped), 100);
  EXPECT_EQ(elk.GetRewardGlory(&equipped), 21);
  // 150 x 1.05 lands on 157.5 in single precision, as every reward of the game is reckoned, then the even 158.
  EXPECT_EQ(wolves.GetRewardGlory(&equipped), 158);
  EXPECT_EQ(wolves.ToString(&equipped), "6 Wolves - $120 +158 Glory");

  HuntRewardContainer none = elk;
  // With no animals there is no text at all, not a line that begins with 0.
  none.count = 0;
  EXPECT_EQ(none.ToString(&rich), "");
  // The perk catalogue is static and this test has no fixture to clear it, so the made-up perks
  // are taken out here.
  Perk::SetPerks(PerkCatalogue{});
}

TEST(HuntCatalogueTest, TheDrawPicksTheFirstOutcomeWhoseRunningSumExceedsIt) {
  const Hunt quick = HuntFactory::GetHunt(HuntId::Tier1);  // weights 1, 3, 3, 1
  // The running sums are 1, 4, 7 and 8. A draw of 3.99 is below 4 and picks outcome 1, while 4.0
  // is not below 4 and goes on to outcome 2. At 8.0 no sum is greater, and the answer falls back
  // to outcome 0.
  const std::vector<std::pair<float, int>> cases = {{0.0f, 0}, {0.99f, 0}, {1.0f, 1}, {3.99f, 1}, {4.0f, 2},
                                                    {7.0f, 3}, {7.99f, 3}, {8.0f, 0}};
  for (auto [r, winner] : cases) EXPECT_EQ(HuntManager::PickOutcome(quick, r), winner) << r;
}

TEST(HuntCatalogueTest, ChancesAreWholePercentsWithTiesToEven) {
  // Only the eighths are ties: 12.5 goes down to 12 and 37.5 up to 38. The sevenths round to the
  // nearest percent, so 2/7, about 28.6, gives 29.
  const std::vector<std::pair<double, std::string>> cases = {
      {1.0 / 8, "12%"}, {3.0 / 8, "38%"}, {1.0 / 7, "14%"}, {2.0 / 7, "29%"}, {3.0 / 7, "43%"}, {1.0, "100%"}};
  for (const auto& [chance, text] : cases) EXPECT_EQ(HuntRewardObject::PercentText(chance), text) << chance;
}

// ---- the spots and the screen ---------------------------------------------------------------------

class HuntScreenTest : public CoreTest {
 protected:
  // Fills a temporary folder with the shipped templates and three small scenes before the engine
  // is given that folder. It then runs through the start-up scenes to Home and sets up a living
  // level 1 character, a new career, a camera and the hunt screen. The game state has to be Play,
  // since a spot opens in no other.
  void SetUp() override {
    CoreTest::SetUp();
    UseShippedCatalogue();
    // The templates the screen is made of, and empty start-up scenes (the splash loads the next one).
    for (const char* folder : {"Regions", "trophies", "Models", "Materials", "Props"}) {
      std::filesystem::copy(ShippedDataRoot() / folder, data_.path() / folder, std::filesystem::copy_options::recursive);
    }
    WriteScene(data_.path(), "Splash", 0);
    WriteScene(data_.path(), "GameLoader", 1);
    WriteScene(data_.path(), "Home", 2);
    Engine(data_.path());
    // The store stand-in closes through the main-thread queue, which the game runs each frame.
    engine_->engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate, [] { platform::MainThreadDispatcher::RunPending(); });
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    ASSERT_TRUE(engine_->RunUntil([this] { return ActiveScene() == "GameLoader"; }, 10));
    platform::SceneManager::LoadScene("Home");  // the game pauses only outside the start-up scenes
    ASSERT_TRUE(engine_->RunUntil([this] { return ActiveScene() == "Home"; }, 10));
    m_.controller->characterData = std::make_shared<CharacterData>();
    m_.controller->characterData->level = 1;
    m_.controller->characterData->isAlive = true;
    m_.controller->careerData = std::make_shared<CareerData>();
    m_.game->SetState(Gamestate::Play);
    // The screen switches this camera off while it is open and on again when it closes.
    GameObject& camera = GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<platform::Camera>();
    mainCamera_ = &camera;
    screen_ = GameObject::Instantiate("Regions/HuntScreen");
    ASSERT_NE(screen_, nullptr);
    manager_ = screen_->GetComponent<HuntManager>();
    ASSERT_NE(manager_, nullptr);
  }
  // The perk catalogue is static, so it is emptied before the base class takes the rest down.
  // Otherwise the perks used here would still be there for later tests.
  void TearDown() override {
    Perk::SetPerks(PerkCatalogue{});
    CoreTest::TearDown();
  }

  // Gives the live career and not a copy, so what a test writes through it is what the screen and
  // the spots read.
  CareerData& career() { return *m_.controller->careerData; }
  PlayerData& player() { return *m_.player->playerData; }

  // A shipped spot, or one set up as the test says.
  HuntingEntryPoint& Spot(const std::string& huntId) {
    GameObject* object = GameObject::Instantiate("Regions/HuntingSpot_" + huntId);
    // EXPECT is used because the fatal ASSERT macros can only stand in functions that return void.
    EXPECT_NE(object, nullptr);
    return *object->GetComponent<HuntingEntryPoint>();
  }
  // By default a spot is free and can be taken once. The fields are filled in before any frame
  // runs, so the spot already has them when it starts. The running number gives each object a name
  // of its own.
  HuntingEntryPoint& CustomSpot(HuntId id, int maxAmount = 1, int cost = 0) {
    GameObject& object = GameObject::Create("Spot" + std::to_string(spots_++));
    auto& spot = object.AddComponent<HuntingEntryPoint>();
    spot.id = id;
    spot.maxAmount = maxAmount;
    spot.costMoney = cost;
    return spot;
  }
  void StartScene() { engine_->RunFrames(8); }  // starts, then the checks 0.1 s later

  // Calls the button's handler directly and does not look whether the button is shown. Tests use
  // this to send a tap that arrives after the button was hidden. A missing button fails the test
  // but leaves only this helper, not the test itself.
  static void Tap(const platform::Ref<GenericButton>& button) {
    ASSERT_TRUE(button);
    button->OnMouseUpAsButtonCustom();
  }
  // Asks for the state in the hierarchy, so a button under a hidden parent counts as hidden too.
  static bool Shown(const platform::Ref<GenericButton>& button) { return button && button->gameObject().activeInHierarchy(); }
  static std::string Caption(const platform::Ref<GenericButton>& button) {
    auto* text = button->gameObject().GetComponentInChildren<platform::TextMesh>(true);
    return text ? text->text : std::string();
  }
  std::vector<std::string> Chances() const {
    std::vector<std::string> out;
    for (const auto& card : manager_->huntResultsObjects) {
      // A destroyed card is listed as "gone", which makes the comparison fail with a readable list
      // instead of reading through an empty reference.
      out.push_back(card ? card->GetComponent<HuntRewardObject>()->probabilityText->text : "gone");
    }
    return out;
  }
  // The outcome the next gameplay draw will pick for this hunt.
  static int NextWinner(const Hunt& hunt) {
    // Draws from a copy, so the real stream does not move and the hunt gets the same number. The
    // answer holds only as long as nothing else draws before the tap, so call it just before.
    platform::Random copy = platform::Random::Gameplay();
    return HuntManager::PickOutcome(hunt, copy.Range(0.0f, static_cast<float>(hunt.TotalWeight())));
  }

  TempDir data_;
  Managers m_;
  GameObject* mainCamera_ = nullptr;
  GameObject* screen_ = nullptr;
  HuntManager* manager_ = nullptr;
  int spots_ = 0;
};

TEST_F(HuntScreenTest, OpeningShowsTheCardsWithTheirChancesAndTakesTheCameraAndTheGame) {
  HuntingEntryPoint& quick = CustomSpot(HuntId::Tier1);
  HuntingEntryPoint& plain = CustomSpot(HuntId::Stag);
  StartScene();
  quick.gameObject().SendMessage("OnPlayerActivate");
  ASSERT_TRUE(manager_->isOpen);
  // The weights 1, 3, 3, 1 add up to 8, so the chances are 12.5 and 37.5 percent, rounded to even.
  EXPECT_EQ(Chances(), (std::vector<std::string>{"12%", "38%", "38%", "12%"}));
  EXPECT_FALSE(mainCamera_->activeSelf());
  EXPECT_TRUE(manager_->menuObject->activeSelf());
  EXPECT_EQ(m_.game->State(), Gamestate::Uninteractive);
  EXPECT_EQ(manager_->titleText->text, "A Quick Hunt");
  EXPECT_EQ(manager_->descriptionText->text, CharacterCreation::FormatString("A quick hunting trip to the nearby woods to gather some resources.", 32));
  EXPECT_TRUE(Shown(manager_->huntButton));
  EXPECT_EQ(Caption(manager_->huntButton), "Hunt!");
  // Cards stand one under the other, half a unit apart.
  const auto& cards = manager_->huntResultsObjects;
  EXPECT_NEAR(cards[0]->transform().position().y - cards[1]->transform().position().y, 0.5f, 1e-4f);

  Tap(manager_->cancelButton);
  EXPECT_FALSE(manager_->isOpen);
  EXPECT_TRUE(mainCamera_->activeSelf());
  EXPECT_EQ(m_.game->State(), Gamestate::Play);
  // A second visit replaces the cards.
  plain.gameObject().SendMessage("OnPlayerActivate");
  // Here the weights are 1, 2, 3, 1 out of 7. The old cards had other chances, so none of them can
  // be left in the list.
  EXPECT_EQ(Chances(), (std::vector<std::string>{"14%", "29%", "43%", "14%"}));
  // The replaced cards need a frame to go. After it four are left in the scene and not eight.
  engine_->RunFrames(1);
  EXPECT_EQ(GameObject::FindObjectsOfType<HuntRewardObject>(true).size(), 4u);
}

TEST_F(HuntScreenTest, ASpotOpensOnlyInPlay) {
  HuntingEntryPoint& spot = CustomSpot(HuntId::Tier1);
  StartScene();
  m_.game->SetState(Gamestate::Uninteractive);
  spot.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_FALSE(manager_->isOpen);
  m_.game->SetState(Gamestate::Play);
  // The state is Play again, so the pause alone must keep the spot shut.
  Game::SetIsPaused(true);
  spot.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_FALSE(manager_->isOpen);
  Game::SetIsPaused(false);
  spot.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_TRUE(manager_->isOpen);
}

TEST_F(HuntScreenTest, AHuntRecordsItselfPaysTheCatchAndRemovesTheSpot) {
  struct Case {
    HuntId id;
    const char* added;
    const char* notAdded;
  };
  const std::vector<Case> cases = {{HuntId::Fishing, "HUNTED_FISHING", "HUNTED_ANY"},
                                   {HuntId::ThickwoodFishing, "HUNTED_ANY", "HUNTED_FISHING"},
                                   {HuntId::Tier2, "HUNTED_ANY", "HUNTED_FISHING"}};
  // Seeded once, so each run of the test sees the same three catches. The stream runs on from case
  // to case.
  platform::Random::SeedGameplay(42);
  for (const auto& c : cases) {
    // Memories would carry over: HUNTED_FISHING from the first case would break the second, which
    // must not have it.
    career().memories.clear();
    career().money = 500;
    HuntingEntryPoint& spot = CustomSpot(c.id, 1, 30);
    StartScene();
    spot.gameObject().SendMessage("OnPlayerActivate");
    const Hunt hunt = HuntFactory::GetHunt(c.id);
    // The winner and its pay have to be worked out before the tap, because the tap uses up the
    // draw.
    const int winner = NextWinner(hunt);
    const int pay = hunt.rewards[static_cast<std::size_t>(winner)].GetRewardMoney();
    const int glory = career().glory;
    Tap(manager_->huntButton);
    EXPECT_EQ(manager_->state, HuntManager::HuntState::Hunting);
    // The price and the pay are both booked by the tap itself, before the reveal has run. A catch
    // of 4 Salmons would leave 500 - 30 + 40 = 510.
    EXPECT_EQ(career().money, 500 - 30 + pay) << static_cast<int>(c.id);
    EXPECT_EQ(career().glory, glory + hunt.rewards[static_cast<std::size_t>(winner)].GetRewardGlory());
    EXPECT_EQ(career().GetHuntCount(std::string(ToString(c.id))), 1);
    // ThickwoodFishing shares its table with Fishing but is remembered as an ordinary hunt. The id
    // decides here, not the catch.
    EXPECT_TRUE(Player::HasMemory(c.added)) << static_cast<int>(c.id);
    EXPECT_FALSE(Player::HasMemory(c.notAdded)) << static_cast<int>(c.id);
    EXPECT_FALSE(Shown(manager_->huntButton));
    EXPECT_FALSE(Shown(manager_->cancelButton));
    // The reveal ends on the winner, its trophies under it and the OK button in place.
    engine_->RunFrames(60 * 6);
    EXPECT_EQ(manager_->state, HuntManager::HuntState::ShowRewards);
    EXPECT_EQ(manager_->titleText->text, hunt.rewards[static_cast<std::size_t>(winner)].ToString());
    GameObject& card = *manager_->huntResultsObjects[static_cast<std::size_t>(winner)];
    // A card has two children of its own, and the rest are trophies, one for each animal and never
    // fewer than one. With 4 Salmons that makes six children.
    EXPECT_EQ(card.transform().childCount() - 2, std::max(1, hunt.rewards[static_cast<std::size_t>(winner)].count));
    EXPECT_NEAR((manager_->okButton->transform().position() - manager_->okButtonPosition->transform().position()).magnitude(), 0, 1e-4f);
    EXPECT_EQ(GameObject::FindObjectsOfType<HuntingEntryPoint>().size(), 0u);
    Tap(manager_->okButton);
    EXPECT_FALSE(manager_->isOpen);
  }
}

TEST_F(HuntScreenTest, FishingAgainAddsNoMemory) {
  // One earlier catch is counted while the memories are empty, so it is the count that holds the
  // memory back. The spot allows two hunts, since with one it would remove itself at the start.
  career().huntCounts.data.Set("Fishing", 1);
  HuntingEntryPoint& spot = CustomSpot(HuntId::Fishing, 2);
  StartScene();
  spot.gameObject().SendMessage("OnPlayerActivate");
  Tap(manager_->huntButton);
  EXPECT_FALSE(Player::HasMemory("HUNTED_FISHING"));
  EXPECT_FALSE(Player::HasMemory("HUNTED_ANY"));
  EXPECT_EQ(career().GetHuntCount("Fishing"), 2);
}

TEST_F(HuntScreenTest, ASpotStaysUntilTheCareerHasTakenItsHuntMaxAmountTimes) {
  // A spot stays while the count is below its limit: 1 of 2 stays, 2 of 2 goes. A count past the
  // limit, such as 3 of 1, removes it as well.
  const std::vector<std::tuple<int, int, bool>> cases = {{2, 0, true}, {2, 1, true}, {2, 2, false}, {1, 1, false}, {1, 3, false}};
  for (auto [maxAmount, taken, stays] : cases) {
    career().huntCounts.data.Set("Beaver", taken);
    CustomSpot(HuntId::Beaver, maxAmount);
    engine_->RunFrames(2);
    EXPECT_EQ(GameObject::FindObjectsOfType<HuntingEntryPoint>().size(), stays ? 1u : 0u) << maxAmount << " " << taken;
    // Spots that stayed are cleared away so that the next case counts only its own. The frame
    // after it lets the removal take effect.
    for (auto* spot : GameObject::FindObjectsOfType<HuntingEntryPoint>()) GameObject::Destroy(spot->gameObject());
    engine_->RunFrames(1);
  }
}

TEST_F(HuntScreenTest, AHuntTwoTimesASpotIsGoneForTheVisitAndBackUntilUsedUp) {
  // The shipped home fishing spot may be taken twice in a life.
  HuntingEntryPoint* spot = &Spot("Fishing");
  ASSERT_EQ(spot->maxAmount, 2);
  StartScene();
  spot->gameObject().SendMessage("OnPlayerActivate");
  Tap(manager_->huntButton);
  engine_->RunFrames(2);
  // Only 1 of 2 hunts is used, yet the spot leaves the region at once. The limit matters only when
  // a spot is placed again.
  EXPECT_EQ(GameObject::FindObjectsOfType<HuntingEntryPoint>().size(), 0u);
  Tap(manager_->cancelButton);  // hidden during the hunt, but a tap that still arrives only closes
  // The next visit of the region places it again.
  spot = &Spot("Fishing");
  StartScene();
  ASSERT_EQ(GameObject::FindObjectsOfType<HuntingEntryPoint>().size(), 1u);
  spot->gameObject().SendMessage("OnPlayerActivate");
  Tap(manager_->huntButton);
  EXPECT_EQ(career().GetHuntCount("Fishing"), 2);
  // A third visit: the count is now 2, so this spot removes itself when it starts.
  Spot("Fishing");
  engine_->RunFrames(2);
  EXPECT_EQ(GameObject::FindObjectsOfType<HuntingEntryPoint>().size(), 0u);
}

TEST_F(HuntScreenTest, APricedSpotAsksForSilverAndOpensOnceTheStoreBroughtIt) {
  // Silver is the only thing lacking, 80 against 100. So the screen offers to get more, and
  // neither the hunt nor an unlock.
  career().money = 80;
  HuntingEntryPoint& spot = CustomSpot(HuntId::Tier2, 1, 100);
  StartScene();
  spot.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_EQ(manager_->descriptionText->text, "This hunt requires:\n $100");
  EXPECT_TRUE(Shown(manager_->getMoreButton));
  EXPECT_FALSE(Shown(manager_->huntButton));
  EXPECT_FALSE(Shown(manager_->unlockButton));
  Tap(manager_->huntButton);  // a tap that still arrives pays nothing
  EXPECT_EQ(career().money, 80);
  EXPECT_EQ(career().GetHuntCount("Tier2"), 0);

  // A store in the scene, over a purchase service that offers nothing.
  platform::billing::PurchaseService::SetCurrent(std::make_shared<platform::billing::FakeBillingService>());
  GameObject::Create("Store").AddComponent<Store>();
  Tap(manager_->getMoreButton);
  EXPECT_TRUE(Store::isOpen());
  // Set while the store is open. The screen looks at the money again when the store has closed,
  // and 180 then covers the price of 100.
  career().money = 180;  // bought in the store
  Store::Close();
  engine_->RunFrames(2);  // the store closes a frame later
  // The purchase service and the billing state are static, so both are put back for the tests that
  // follow.
  platform::billing::PurchaseService::SetCurrent(nullptr);
  PlatformBillingImplementation::Reset();
  EXPECT_TRUE(Shown(manager_->huntButton));
  EXPECT_EQ(Caption(manager_->huntButton), "Hunt! $100");
  EXPECT_FALSE(Shown(manager_->getMoreButton));
}

TEST_F(HuntScreenTest, RequirementsListWhatIsMissing) {
  // Unlocks are static as well. One left from another test could lift the requirements checked
  // here.
  UnlockManager::Reset();
  HuntingEntryPoint& spot = CustomSpot(HuntId::Tier1, 1, 50);
  spot.requiredGlory = 10000;
  spot.requiredLevel = 4;
  // The spaces are there on purpose: the text shows the perk as "Hunter", and the plain id
  // "hunter" meets the requirement below.
  spot.requiredPerk = " hunter ";
  career().money = 100;
  EXPECT_EQ(spot.GetRequirementsText(),
            "This hunt requires:\n 10000 total Glory (You have 0)\n perk Hunter\n level 4\n $50");
  EXPECT_FALSE(spot.CheckActivation());
  m_.controller->characterData->level = 4;
  m_.controller->characterData->perks = {"hunter"};
  // Glory is measured by the player's total over all careers' statistics, so it is set there and
  // not in the career.
  m_.player->totalStats->totalGlory = 10000;
  // Requirements that are met drop out of the list, but the price stays even though the career can
  // pay it. The text alone therefore does not tell whether the spot is usable, CheckActivation
  // does.
  EXPECT_EQ(spot.GetRequirementsText(), "This hunt requires:\n $50");
  EXPECT_TRUE(spot.CheckActivation());
  EXPECT_EQ(CustomSpot(HuntId::Stag).GetRequirementsText(), "");
}

TEST_F(HuntScreenTest, UnlockingWithEpicPointsStoresThePaymentTogetherWithTheUnlock) {
  UnlockManager::Reset();
  HuntingEntryPoint& spot = Spot("Tier1");
  ASSERT_EQ(spot.requiredGlory, 10000);
  StartScene();
  spot.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_TRUE(Shown(manager_->unlockButton));
  EXPECT_EQ(Caption(manager_->unlockButton), "Unlock now €3");
  EXPECT_FALSE(Shown(manager_->huntButton));
  EXPECT_FALSE(Shown(manager_->getMoreButton));

  player().epicPoints = 2;  // too few: nothing changes
  // Closed and opened again, so that the screen is built with the new number of points.
  Tap(manager_->cancelButton);
  spot.gameObject().SendMessage("OnPlayerActivate");
  Tap(manager_->unlockButton);
  EXPECT_TRUE(UnlockManager::IsLockedhunt("Tier1", 0));
  EXPECT_EQ(player().epicPoints, 2);
  EXPECT_TRUE(Shown(manager_->getMoreButton));

  player().epicPoints = 10;
  // The screen has stayed open since the failed try, and the same button now works: 10 - 3 = 7
  // points are left.
  Tap(manager_->unlockButton);
  EXPECT_FALSE(UnlockManager::IsLockedhunt("Tier1", 0));
  EXPECT_EQ(player().epicPoints, 7);
  EXPECT_TRUE(Shown(manager_->huntButton));
  EXPECT_FALSE(Shown(manager_->unlockButton));
  // The save the payment made already holds the unlock.
  const auto stored = platform::json::Parse(StoredText());
  EXPECT_EQ(stored["playerData"]["epicPoints"], 7);
  bool unlocked = false;
  for (const auto& row : stored["unlocks"]["unlocks"]) unlocked = unlocked || row["id"] == "Tier1";
  EXPECT_TRUE(unlocked) << stored["unlocks"].dump();
}

TEST_F(HuntScreenTest, EscapeDuringTheRevealStopsItForGood) {
  HuntingEntryPoint& spot = CustomSpot(HuntId::Bear);
  // Placed together with the first spot so that it has already started when the second visit needs
  // it.
  HuntingEntryPoint& next = CustomSpot(HuntId::Tier1);
  StartScene();
  spot.gameObject().SendMessage("OnPlayerActivate");
  Tap(manager_->huntButton);
  engine_->RunFrames(40);  // the first card has begun to move
  platform::InputSteps::Key(engine_->engine(), platform::KeyCode::Escape);
  engine_->RunFrames(3);
  ASSERT_FALSE(manager_->isOpen);
  std::vector<platform::Vector3> places;
  for (const auto& card : manager_->huntResultsObjects) places.push_back(card->transform().position());
  // As many frames as a whole reveal is given elsewhere. A reveal that still ran would move the
  // cards, take the OK button from its resting place and end in ShowRewards.
  engine_->RunFrames(60 * 6);
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(manager_->huntResultsObjects[i]->transform().position(), places[i]) << i;
  }
  EXPECT_NE(manager_->state, HuntManager::HuntState::ShowRewards);
  EXPECT_NEAR((manager_->okButton->transform().position() - manager_->okButtonRestPosition->transform().position()).magnitude(), 0, 1e-4f);
  // The next visit starts clean and stays put.
  next.gameObject().SendMessage("OnPlayerActivate");
  EXPECT_EQ(manager_->state, HuntManager::HuntState::Main);
  // Time for anything left over from the stopped reveal to show itself on the new visit.
  engine_->RunFrames(120);
  EXPECT_EQ(manager_->state, HuntManager::HuntState::Main);
  EXPECT_TRUE(Shown(manager_->huntButton));
}

TEST_F(HuntScreenTest, AHuntedSpotIsSkippedWhenTheStoreCloses) {
  career().money = 500;
  HuntingEntryPoint& spot = CustomSpot(HuntId::Tier2, 1, 100);
  StartScene();
  spot.gameObject().SendMessage("OnPlayerActivate");
  Tap(manager_->huntButton);
  // The used-up spot goes within this frame, and the manager's reference to it then reads as
  // empty.
  engine_->RunFrames(1);
  EXPECT_FALSE(manager_->currentEntryPoint);
  // Raises the event without a store, then refreshes directly, since both paths must cope with the
  // missing spot. At least 400 silver is left, so the hunt button is not hidden for want of money.
  Store::OnExitStore.Raise();
  manager_->UpdateState();
  EXPECT_FALSE(Shown(manager_->huntButton));
}

TEST_F(HuntScreenTest, ABearCatchCompletesItsAchievementOnlyForAFirstBear) {
  for (const bool rememberedBear : {false, true}) {
    GameObject& services = GameObject::Create("Social");
    auto& social = services.AddComponent<SocialManager>();
    social.LoadCompletedV2();
    SocialManager::ResetAchievements();
    career().memories.clear();
    // A count of 1 for Bear from the first round would make the second round's spot remove itself
    // at the start.
    career().huntCounts = {};
    if (rememberedBear) career().memories.push_back("HUNTED_BEAR");
    HuntingEntryPoint& spot = CustomSpot(HuntId::Bear);
    StartScene();
    spot.gameObject().SendMessage("OnPlayerActivate");
    // A seed whose draw lands on a bear.
    const Hunt hunt = HuntFactory::GetHunt(HuntId::Bear);
    std::uint64_t seed = 1;
    // Tries seeds until the first draw gives a bear. The two bear outcomes weigh 4 of 19, so one
    // turns up soon. NextWinner draws from a copy, which leaves the found draw for the tap.
    for (; seed < 500; ++seed) {
      platform::Random::SeedGameplay(seed);
      if (hunt.rewards[static_cast<std::size_t>(NextWinner(hunt))].baseReward.trophyId == "bear") break;
    }
    ASSERT_LT(seed, 500u);
    Tap(manager_->huntButton);
    // The bear achievement depends on the memory from before this hunt, while Hunter is completed
    // in both rounds.
    EXPECT_EQ(social.IsAchievementCompleted(SocialManager::Achievement::HuntedBear), !rememberedBear);
    EXPECT_TRUE(social.IsAchievementCompleted(SocialManager::Achievement::Hunter));
    EXPECT_TRUE(Player::HasMemory("HUNTED_BEAR"));
    EXPECT_TRUE(Player::HasMemory("HUNTED_ANY"));
    // Closing brings the game back to Play, without which the next round's spot would not open.
    Tap(manager_->cancelButton);
    GameObject::Destroy(services);
    engine_->RunFrames(1);
  }
}

}  // namespace
}  // namespace kelvard::test
