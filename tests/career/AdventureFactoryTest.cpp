/*
 * Checks how AdventureFactory turns entry points into the current offer and how it hands out
 * screens, choices and opponents. A test usually builds slots, shapes the character and career,
 * sets Region::current and calls CreateEntryPoints; then it reads the static offer list, the
 * counts per region and the markers under the slots. Order matters, because these values, the
 * cached content and AdventureManager::currentEntryPointId are shared static state. Screens,
 * choices and characters come back as copies, so tests change them freely and ask again to see the
 * content untouched.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AdventureTestSupport.h"
#include "career/AdventureAsset.h"
#include "career/AdventureManager.h"
#include "career/AdventureSource.h"
#include "career/GenericCharactersAsset.h"
#include "platform/engine/Trace.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/BoxCollider.h"

namespace kelvard::test {
namespace {

// Keeps the order of the offer, so the exact lists in the tests check the sequence as well as the
// ids.
std::vector<int> OfferedIds() {
  std::vector<int> ids;
  for (const auto& e : AdventureFactory::availableAdventures) ids.push_back(e.id);
  return ids;
}

class AdventureFactoryTest : public AdventureTest {};

TEST_F(AdventureFactoryTest, EntryPointsLoadByIdWithNamedEnumerations) {
  const auto& all = AdventureFactory::entryPoints();
  // Fatal, because at() below throws for an id that was not loaded.
  ASSERT_EQ(all.size(), 8u);
  const AdventureEntryPoint& errand = all.at(4);
  EXPECT_EQ(errand.adventureName, "A Wife's Errand");
  EXPECT_EQ(errand.genderSpecific, Gender::Female) << "an enumeration written by name";
  EXPECT_TRUE(errand.repeatable);
  EXPECT_EQ(all.at(301).requirementMemory, "THICKWOOD_MAP_COUNT_2");
  EXPECT_EQ(AdventureFactory::GetEntrypoint(100)->giverId, 100);
  EXPECT_FALSE(AdventureFactory::GetEntrypoint(999).has_value());
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::Home), 0) << "no counts before the first offer";
}

// A new life is a living character of level 1 without any choices taken. It gets entry point 45
// and nothing else.
TEST_F(AdventureFactoryTest, ANewLifeIsOfferedOnlyTheFirstAdventureAndForgetsThePreviousCounts) {
  MakeSlots();
  // The previous life could travel everywhere.
  AdventureFactory::regionEntrypointCounts = std::map<RegionId, int>{{RegionId::RuinedVillage, 3}, {RegionId::Thickwood, 2}};
  character().level = 1;
  character().isAlive = true;
  career().choices.clear();
  Region::current = RegionId::Home;
  AdventureFactory::CreateEntryPoints();
  EXPECT_EQ(OfferedIds(), std::vector<int>{45});
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::RuinedVillage), 0);
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::Thickwood), 0);
  // Its marker stands on the slot of its giver id, named and ready.
  auto* slot = platform::GameObject::Find("Slot0");
  ASSERT_EQ(slot->transform().childCount(), 1);
  // The marker is the slot's first child and carries its own entry point together with the screen
  // the story opens on, here 45 and screen 100.
  auto* source = slot->transform().GetChild(0)->gameObject().GetComponent<AdventureSource>();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->entryPoint.id, 45);
  ASSERT_NE(source->screen, nullptr);
  EXPECT_EQ(source->screen->id, 100);
  ASSERT_TRUE(source->textObject);
  EXPECT_EQ(source->textObject->text, "The Thief at the Byre");
  auto* labelCollider = source->textObject->gameObject().GetComponent<platform::BoxCollider>();
  ASSERT_NE(labelCollider, nullptr);
  EXPECT_EQ(labelCollider->size, platform::Vector3(5, 1, 0.1f));
  EXPECT_EQ(slot->transform().GetChild(0)->gameObject().tag, "AdventureSource");
}

TEST_F(AdventureFactoryTest, TheOfferCountsEveryRegionButPlacesOnlyTheCurrentOne) {
  MakeSlots();
  Veteran(6);
  // Entry point 301 asks for THICKWOOD_MAP_COUNT_2, and these two pieces just meet it.
  career().memories = {"THICKWOOD_MAP_ADD", "THICKWOOD_MAP_ADD"};
  Region::current = RegionId::Thickwood;
  AdventureFactory::CreateEntryPoints();
  // Entry points of the other regions are missing from the list although they are counted below.
  EXPECT_EQ(OfferedIds(), (std::vector<int>{300, 301}));
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::Home), 2) << "entry points 1 and 3; 4 is for women";
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::RuinedVillage), 1);
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::ForeignStronghold), 1);
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::Thickwood), 2);
  EXPECT_EQ(platform::GameObject::Find("Slot1")->transform().childCount(), 1);
  EXPECT_EQ(platform::GameObject::Find("Slot5")->transform().childCount(), 0);
}

// The number of victories goes into the seed, so the offer is stable between fights but may change
// after one.
TEST_F(AdventureFactoryTest, TheSameSeedGivesTheSameOfferAndAVictoryMayChangeIt) {
  MakeSlots();
  Veteran(3, Gender::Female);
  Region::current = RegionId::Home;
  // Slot 1 holds entry points 1 and 4, both of weight 8: the seed decides.
  std::set<int> seen;
  for (int victories = 0; victories < 12; ++victories) {
    m.player->totalStats->victories = victories;
    AdventureFactory::CreateEntryPoints();
    const auto first = OfferedIds();
    // The second call also shows that the list is built anew: entries added to the old ones would
    // make it longer than first.
    AdventureFactory::CreateEntryPoints();
    EXPECT_EQ(OfferedIds(), first) << "same victories, same offer";
    // front() needs at least one entry.
    ASSERT_FALSE(first.empty());
    // The pick for slot 1 heads the list, so the first id tells which of the two stories won.
    seen.insert(first.front());
  }
  EXPECT_EQ(seen, (std::set<int>{1, 4})) << "over a dozen victories both stories of the slot come up";
}

// A played adventure keeps a quarter of its weight: 8 becomes 2. Weight 1 would give 0.25 and is
// rounded up to 1, so it can still be drawn.
TEST_F(AdventureFactoryTest, PlayedAdventuresWeighAQuarterRoundedUp) {
  AdventureEntryPoint a, b;
  a.weight = 8;
  b.weight = 8;
  EXPECT_EQ(AdventureFactory::EffectiveWeight(a, true), 2);
  EXPECT_EQ(AdventureFactory::EffectiveWeight(a, false), 8);
  a.weight = 1;
  EXPECT_EQ(AdventureFactory::EffectiveWeight(a, true), 1);
  // Draws 1 and 2 give the played one, 3 to 10 the other: over many seeds both appear, about 1 in 5 for the first.
  a.weight = 8;
  int first = 0;
  for (uint64_t seed = 0; seed < 1000; ++seed) {
    // The second list says for each candidate, in the same order, whether it was played. The
    // result is an index into the candidates, not an entry point id.
    const auto picked = AdventureFactory::PickCandidate({a, b}, {true, false}, seed);
    ASSERT_TRUE(picked.has_value());
    if (*picked == 0) ++first;
  }
  // The played one weighs 2 of 10 in total, so about 200 of 1000 draws are expected. The bounds
  // leave 60 on either side, and as the seeds are fixed at 0 to 999 the result is the same on
  // every run.
  EXPECT_GT(first, 140);
  EXPECT_LT(first, 260);
}

TEST_F(AdventureFactoryTest, ASlotWhoseWeightsAddUpToNothingPlacesNothingAndSaysSo) {
  AdventureEntryPoint zero;
  zero.weight = 0;
  // Two candidates of weight 0 leave nothing to draw from, so the answer is nullopt and not a
  // default index.
  EXPECT_FALSE(AdventureFactory::PickCandidate({zero, zero}, {false, false}, 7).has_value());
  AdventureEntryPoint one;
  one.weight = 1;
  // The smallest sum that can be drawn from must give its one candidate for each seed.
  for (uint64_t seed = 0; seed < 20; ++seed) EXPECT_EQ(AdventureFactory::PickCandidate({one}, {false}, seed), 0u);

  // In the content: a weightless entry point on slot 2 of Home.
  std::ofstream(dataRoot() / "Adventures" / "Entrypoints" / "Entrypoint_9.json")
      << R"({"entrypoint": {"id": 9, "adventureName": "Weightless", "screenId": 110, "giverId": 2, "repeatable": true}})";
  // The lookup is brought up to date first and the factory reset after it, so that the next offer
  // is built with the new entry point.
  platform::Resources::Refresh();
  AdventureFactory::Reset();
  MakeSlots();
  Veteran(2);
  LogCapture log;
  AdventureFactory::CreateEntryPoints();
  // The record above leaves its weight out, which makes the sum for slot 2 fall below 1.
  EXPECT_TRUE(log.Contains("Slot 2: the weights of its adventures add up to less than 1"));
  const auto offered = OfferedIds();
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 9), 0);
  EXPECT_EQ(platform::GameObject::Find("Slot2")->transform().childCount(), 0);
}

TEST_F(AdventureFactoryTest, SlotsBeyondTheScenesListAreNeverPlaced) {
  MakeSlots(2);  // a scene with slots 0 and 1 only: entry point 3 (slot 3) has no place
  Veteran(3);
  AdventureFactory::CreateEntryPoints();
  EXPECT_EQ(OfferedIds(), std::vector<int>{1});
  // The count goes by the requirements alone, so it stays at 2 although one of the two has no slot
  // here.
  EXPECT_EQ(AdventureFactory::GetRegionEntrypointCount(RegionId::Home), 2) << "counted all the same";

  // The first adventure of a new life on a slot the scene lacks: nothing listed, nothing placed.
  AdventureFactory::Reset();
  platform::GameObject::Destroy(*platform::GameObject::Find("AdventureEntryPointSlots"));
  // The frame comes between Destroy and the next offer, so that the slots are gone when the
  // factory looks for them.
  Engine().RunFrames(1);
  character().level = 1;
  career().choices.clear();
  AdventureFactory::CreateEntryPoints();
  EXPECT_TRUE(OfferedIds().empty());
}

TEST_F(AdventureFactoryTest, TheOfferIsTracedInSlotOrder) {
  MakeSlots();
  Veteran(3);
  // Capturing starts before tracing is switched on, and tracing is switched off before the text is
  // fetched, so both offers fall inside.
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  AdventureFactory::CreateEntryPoints();
  Region::current = RegionId::ForeignStronghold;  // level 3: the stronghold has nothing yet
  AdventureFactory::CreateEntryPoints();
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  // The line break belongs to the expected text: a further id behind 3 would make the search fail.
  EXPECT_NE(out.find("offer: Home 1 3\n"), std::string::npos) << out;
  // An empty offer is still traced, with none in place of the ids.
  EXPECT_NE(out.find("offer: ForeignStronghold none\n"), std::string::npos) << out;
}

// Listeners must hear of every offer, even one that could place nothing because the scene has no
// slots.
TEST_F(AdventureFactoryTest, OnInitReadyIsRaisedAfterEveryOffer) {
  int raised = 0;
  const auto token = AdventureFactory::OnInitReady.Add([&] { ++raised; });
  AdventureFactory::CreateEntryPoints();  // without slots too
  Veteran(2);
  MakeSlots();
  AdventureFactory::CreateEntryPoints();
  // The listener refers to a local variable, so it must be removed before the test ends; a later
  // offer would otherwise write to a variable that no longer exists.
  AdventureFactory::OnInitReady.Remove(token);
  EXPECT_EQ(raised, 2);
}

// The words of the text depend on the character's gender when the screen is asked for. Caching a
// finished text would carry the words of one life into the next.
TEST_F(AdventureFactoryTest, ScreensAreDetokenisedCopiesAndTheCacheKeepsItsTokens) {
  character().gender = Gender::Female;
  const auto her = AdventureFactory::GetScreen(100, 45);
  ASSERT_NE(her, nullptr);
  EXPECT_EQ(her->text.find('['), std::string::npos) << her->text;
  EXPECT_NE(her->text.find("her own cow"), std::string::npos) << her->text;
  // Empties the copy; the last check of the test asks for the screen again and must still find
  // both choices.
  her->choices.clear();
  character().gender = Gender::Male;
  const auto him = AdventureFactory::GetScreen(100, 45);
  ASSERT_NE(him, nullptr);
  EXPECT_NE(him->text.find("his own cow"), std::string::npos) << "no stale words from the other life: " << him->text;
  EXPECT_EQ(him->choices.size(), 2u) << "changing a copy never changes the content";
}

// The second number steers the search. 0 looks through the adventures, a real id limits the search
// to that adventure, and -1 without a flow goes by the screen a story starts on. Screen 111 is
// therefore found with 0 and 1 but not with 3.
TEST_F(AdventureFactoryTest, ScreensAreFoundThroughTheirAdventureWhenTheIdIsMissingOrStale) {
  struct Case {
    int screen, entryPoint;
    bool found;
  };
  for (const Case c : {Case{122, -1, true},   // no flow: the entry point starting there
                       Case{111, 0, true},    // not a first screen: every adventure searched
                       Case{111, 1, true}, Case{111, 3, false}, Case{999, 0, false}}) {
    // A fresh capture for each case, so that a line logged by an earlier case can't satisfy a
    // later one.
    LogCapture log;
    const auto screen = AdventureFactory::GetScreen(c.screen, c.entryPoint);
    EXPECT_EQ(screen != nullptr, c.found) << c.screen << " in " << c.entryPoint;
    if (screen) {
      EXPECT_EQ(screen->id, c.screen);
    }
    if (c.screen == 999) {
      EXPECT_TRUE(log.Contains("No entrypoint known for screen999"));
    }
    if (c.screen == 111 && c.entryPoint == 3) {
      EXPECT_TRUE(log.Contains("Screen 111 not found in Adventures/Adventure_3"));
    }
  }
}

TEST_F(AdventureFactoryTest, ANegativeEntryPointMeansTheAdventureInProgress) {
  platform::GameObject::Create("Flow").AddComponent<AdventureManager>();
  // The adventure in progress is looked up through the manager, so it has to be running before an
  // id is set.
  Engine().RunFrames(1);
  ASSERT_NE(AdventureManager::Instance(), nullptr);
  AdventureManager::currentEntryPointId = 1;
  const auto screen = AdventureFactory::GetScreen(111, -1);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->title, "Friends for a Night");
  // The same screen is asked for again with another adventure in progress. It must not be fetched
  // from adventure 1, where it was found a moment ago.
  AdventureManager::currentEntryPointId = 3;
  EXPECT_EQ(AdventureFactory::GetScreen(111, -1), nullptr) << "the adventure in progress has no such screen";
}

// Here the slot exists and just the marker's file is gone, so the adventure stays in the list.
// When the slot itself is missing, as in the test with the destroyed slots, it is not listed.
TEST_F(AdventureFactoryTest, AMissingMarkerLeavesItsSlotEmptyButTheAdventureListed) {
  // The marker's file is named after the slot number, not after the entry point id 45.
  std::filesystem::remove(dataRoot() / "EntryPoints" / "entrypoint_0.json");
  platform::Resources::Refresh();
  MakeSlots();
  character().level = 1;
  career().choices.clear();
  LogCapture log;
  AdventureFactory::CreateEntryPoints();
  EXPECT_TRUE(log.Contains("Couldn't load entrypoint 45 for slot 0"));
  EXPECT_EQ(platform::GameObject::Find("Slot0")->transform().childCount(), 0);
  EXPECT_EQ(OfferedIds(), std::vector<int>{45});
}

// The arguments are entry point, screen and choice, in that order.
TEST_F(AdventureFactoryTest, ChoicesAreFreshCopiesFoundEvenFromAStaleScreen) {
  auto choice = AdventureFactory::GetChoice(45, 100, 101);
  ASSERT_NE(choice, nullptr);
  EXPECT_EQ(choice->characterId, 9001);
  EXPECT_EQ(choice->tags, (std::vector<Adventure::Tag>{Adventure::Tag::CombatForest, Adventure::Tag::MotivationWealth}));
  // Changes the copy; asking again must give 9001 and not 0.
  choice->characterId = 0;
  EXPECT_EQ(AdventureFactory::GetChoice(45, 100, 101)->characterId, 9001);
  // Adventure 45 is searched beyond the given screen, so choice 204 turns up although 555 is not
  // the screen that holds it.
  const auto stale = AdventureFactory::GetChoice(45, 555, 204);
  ASSERT_NE(stale, nullptr);
  EXPECT_EQ(stale->text, "Bury it again");
  LogCapture log;
  EXPECT_EQ(AdventureFactory::GetChoice(45, 100, 7777), nullptr);
  EXPECT_TRUE(log.Contains("Choice 7777 not found!"));
}

// One call serves two sources: the shared list of templates and a separate file for each unique
// character.
TEST_F(AdventureFactoryTest, OpponentsAreGenericTemplatesFirstThenUniqueCharactersPrepared) {
  const auto generic = AdventureFactory::GetCharacter(9001);
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->id, 9001);
  EXPECT_EQ(generic->name.front(), '_');

  auto unique = AdventureFactory::GetCharacter(9101);
  ASSERT_NE(unique, nullptr);
  EXPECT_EQ(unique->name, "Hrafna the Grey");
  EXPECT_EQ(unique->gender, Gender::Female);
  EXPECT_EQ(unique->clan, Clan::Bear);
  EXPECT_EQ(unique->model, "BasicWarriorFemale") << "a woman without a model gets the female one";
  // Alters the copy the way a fight would, so that the next request can show the content unchanged
  // at level 5.
  unique->level = 1;
  unique->isAlive = false;
  EXPECT_EQ(AdventureFactory::GetCharacter(9101)->level, 5) << "a fight never changes the next opponent";
  EXPECT_EQ(AdventureFactory::GetCharacter(4242), nullptr);
}

// Clearing drops unused content but may not pull an asset away from someone who still has it.
TEST_F(AdventureFactoryTest, ClearMemoryLetsGoOfEveryAssetNothingHolds) {
  // This variable is what keeps adventure 45 alive; the results of the next two calls are thrown
  // away, so nothing holds what they loaded.
  const auto held = platform::Resources::LoadAsset<AdventureAsset>(AdventureFactory::GetAdventureResourcePath(45));
  AdventureFactory::GetScreen(122, 3);
  AdventureFactory::GetCharacter(9101);
  // At least two assets must be loaded, or a count of 1 afterwards would prove nothing.
  ASSERT_GE(platform::Resources::LoadedAssetCount(), 2u);
  AdventureFactory::choices[1] = AdventureChoice{};
  AdventureFactory::ClearMemory();
  EXPECT_TRUE(AdventureFactory::choices.empty());
  EXPECT_EQ(platform::Resources::LoadedAssetCount(), 1u) << "only the adventure still held stays";
  // Loading it again must give the very object still held, not a second copy beside it.
  EXPECT_EQ(platform::Resources::LoadAsset<AdventureAsset>(AdventureFactory::GetAdventureResourcePath(45)), held);
}

// The paths are relative to the data root and lack the .json ending that the files on disk carry,
// as with Entrypoint_9.json written in an earlier test.
TEST_F(AdventureFactoryTest, ResourcePaths) {
  EXPECT_EQ(AdventureFactory::GetAdventureResourcePath(45), "Adventures/Adventures/Adventure_45");
  EXPECT_EQ(AdventureFactory::GetEntrypointResourcePath(7), "Adventures/Entrypoints/Entrypoint_7");
  EXPECT_EQ(AdventureFactory::GetCharacterResourcePath(9101), "Adventures/Characters/Character_9101");
  EXPECT_EQ(AdventureFactory::GetGenericCharactersResourcePath(), "Adventures/Characters/GenericCharacters");
}

// Both conditions are tried one at a time: the overlay closed but the game not in play, then in
// play but with the overlay open. Just the third attempt, with both right, starts the story.
TEST_F(AdventureFactoryTest, AMarkerStartsItsAdventureOnlyInPlayWithTheOverlayClosed) {
  MakeSlots();
  character().level = 1;
  career().choices.clear();
  AdventureFactory::CreateEntryPoints();
  auto& marker = platform::GameObject::Find("Slot0")->transform().GetChild(0)->gameObject();
  auto& flow = platform::GameObject::Create("Flow").AddComponent<AdventureManager>();
  Engine().RunFrames(1);
  ASSERT_EQ(AdventureManager::Instance(), &flow);
  // An enabled manager stands for an open adventure, so it is switched off to begin with.
  flow.SetEnabled(false);
  // 0 marks that nothing has been started; the first two attempts must leave it, and the last one
  // replaces it with 45.
  AdventureManager::currentEntryPointId = 0;

  m.game->SetState(Gamestate::Uninteractive);
  marker.SendMessage("OnPlayerActivate");
  EXPECT_EQ(AdventureManager::currentEntryPointId, 0) << "not while the game is not in play";
  m.game->SetState(Gamestate::Play);
  flow.SetEnabled(true);
  marker.SendMessage("OnPlayerActivate");
  EXPECT_EQ(AdventureManager::currentEntryPointId, 0) << "not while an adventure is open";
  flow.SetEnabled(false);
  marker.SendMessage("OnPlayerActivate");
  EXPECT_EQ(AdventureManager::currentEntryPointId, 45);
}

}  // namespace
}  // namespace kelvard::test
