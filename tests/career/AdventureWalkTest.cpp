#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "AdventureTestSupport.h"
#include "career/AdventureAsset.h"
#include "career/GenericCharactersAsset.h"
#include "career/LevelupScreen.h"
#include "platform/engine/Random.h"
#include "rules/Experience.h"
#include "rules/Glory.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLivesPerRegion = 50;
constexpr int kAdventuresPerLife = 120;
constexpr int kStepsPerAdventure = 25;
constexpr int kTournamentScreen = 122;

// Where a life in each region starts: the level the region opens at.
struct RegionStart {
  RegionId region;
  int openingLevel;
};
constexpr std::array<RegionStart, 4> kRegions{{{RegionId::Home, 1},
                                               {RegionId::RuinedVillage, 2},
                                               {RegionId::Thickwood, 4},
                                               {RegionId::ForeignStronghold, 6}}};

// Lives played headless through the content as a player sees it: the offer of
// the region, the buttons of each page, fights won or lost by a draw.
class AdventureWalk {
 public:
  AdventureWalk(PlayerController& controller, Player& player) : controller_(controller), player_(player) {}

  void PlayLife(RegionStart start, int life) {
    auto character = std::make_shared<CharacterData>();
    character->gender = life % 2 ? Gender::Female : Gender::Male;
    const auto& clans = Perk::clanPerks();
    const auto& religions = Perk::religionPerks();
    character->AddPerk(clans[static_cast<size_t>(life) % clans.size()].second);
    const auto& religion = religions[static_cast<size_t>(life / 2) % religions.size()].second;
    if (!religion.empty()) character->AddPerk(religion);
    // What creation and a life's first years give: a temper, a trade, a building or two.
    const auto& tempers = Perk::personalityPerks();
    character->AddPerk(tempers[static_cast<size_t>(life) % tempers.size()].second);
    std::vector<std::string> trades;
    for (const Perk& perk : Perk::perks()) {
      if (perk.category == Perk::Category::Occupation) trades.push_back(perk.id);
    }
    if (!trades.empty()) character->AddPerk(trades[static_cast<size_t>(life) % trades.size()]);
    const auto buildings = Perk::GetAvailableBuildingPerkList();
    for (int b = 0; b < 2 && !buildings.empty(); ++b) {
      character->AddHomeUpgrade(*buildings[static_cast<size_t>(2 * life + b) % buildings.size()]);  // each in turn
    }
    // Half of Home's lives start on a new character's first day; the others, and every life
    // elsewhere, at any level from the region's opening to the last, as older lives arrive.
    const bool firstDay = start.region == RegionId::Home && life % 4 < 2;
    character->level = firstDay ? 1 : start.openingLevel + random_.Range(0, Experience::kMaxLevel - start.openingLevel + 1);
    character->isAlive = true;
    auto career = std::make_shared<CareerData>();
    if (!firstDay) {
      career->choices.push_back(-3);  // an older life: not the first adventure again
      career->money = random_.Range(0, 3000);  // some older lives have saved a good deal
    }
    controller_.characterData = character;
    controller_.careerData = career;
    Region::current = start.region;
    RememberTiers(*character);

    for (int n = 0; n < kAdventuresPerLife && character->isAlive; ++n) {
      AdventureFactory::CreateEntryPoints();
      const auto offer = AdventureFactory::availableAdventures;
      if (offer.empty()) {
        Fault("a living level " + std::to_string(character->level) + " character in " +
              std::string(ToString(Region::current)) + " is offered nothing");
        return;
      }
      const AdventureEntryPoint chosen = Pick(offer);
      Play(chosen, *character, *career);
      // The player wears what the adventures gave: the best of it, or now and then the newest piece.
      character->AutoSelectEquipment();
      if (!character->equipment.empty() && random_.Range(0, 2) == 0) {
        const std::string newest = character->equipment.back();
        character->Unequip(Equipment::GetSlot(newest));
        character->selectedEquipment.push_back(newest);
        character->SetEquipmentPerks();
      }
      while (Experience::CanLevelUp(*career, *character)) LevelUp(*character, *career);
      // Now and then the life travels, to where the stories least told wait.
      if (random_.Range(0, 3) == 0) Travel();
    }
  }

  std::set<int> entryPoints, screens, choices;
  std::vector<std::string> faults;

 private:
  // A seeded pick among the options tried least so far, so that the walk reaches every
  // story and button rather than the most likely ones many times.
  template <class T, class Id>
  T LeastTried(const std::vector<T>& options, std::map<int, int>& tries, Id id) {
    int fewest = INT32_MAX;
    for (const T& o : options) fewest = std::min(fewest, tries[id(o)]);
    std::vector<T> least;
    for (const T& o : options) {
      if (tries[id(o)] == fewest) least.push_back(o);
    }
    const T picked = least[static_cast<size_t>(random_.Range(0, static_cast<int>(least.size())))];
    ++tries[id(picked)];
    return picked;
  }

  // A player goes where something new is open to them: the offered story with the most
  // buttons this life may press and no life pressed yet, else the one tried least.
  AdventureEntryPoint Pick(const std::vector<AdventureEntryPoint>& offer) {
    std::vector<AdventureEntryPoint> promising;
    int most = 0;
    for (const AdventureEntryPoint& e : offer) {
      const int fresh = UntriedButOpen(e.id);
      if (fresh > most) promising.clear();
      if (fresh >= most && fresh > 0) promising.push_back(e);
      most = std::max(most, fresh);
    }
    return LeastTried(promising.empty() ? offer : promising, entryPointTries_, [](const AdventureEntryPoint& e) { return e.id; });
  }

  bool Untried(const AdventureChoice& c) const {
    const auto tried = choiceTries_.find(c.id);
    return tried == choiceTries_.end() || tried->second == 0;
  }

  // Like a curious player: a button never pressed, else one whose next page holds such a
  // button this life may press, else any.
  std::vector<const AdventureChoice*> Promising(const std::vector<const AdventureChoice*>& takeable, int entryPointId) {
    std::vector<const AdventureChoice*> fresh, leading;
    for (const AdventureChoice* c : takeable) {
      if (Untried(*c)) fresh.push_back(c);
      if (c->nextScreenId <= 0 || c->isFight()) continue;
      const auto next = AdventureFactory::GetScreen(c->nextScreenId, entryPointId);
      if (!next) continue;
      if (std::any_of(next->choices.begin(), next->choices.end(),
                      [this](const AdventureChoice& n) { return Untried(n) && n.RequirementsMet() && n.CanAfford(); })) {
        leading.push_back(c);
      }
    }
    if (!fresh.empty()) return fresh;
    if (!leading.empty()) return leading;
    // Then a thread other stories ask for, not yet followed in this life.
    std::vector<const AdventureChoice*> thread;
    const auto career = Player::GetCareerData();
    for (const AdventureChoice* c : takeable) {
      if (AskedFor().contains(c->id) && career &&
          std::find(career->choices.begin(), career->choices.end(), c->id) == career->choices.end()) {
        thread.push_back(c);
      }
    }
    return thread.empty() ? takeable : thread;
  }

  // The choices that an entry point or another choice requires.
  const std::set<int>& AskedFor() {
    if (!askedFor_) {
      askedFor_.emplace();
      for (const auto& [id, entryPoint] : AdventureFactory::entryPoints()) {
        if (entryPoint.requirementChoice > 0) askedFor_->insert(entryPoint.requirementChoice);
        const auto adventure = platform::Resources::LoadAsset<AdventureAsset>(AdventureFactory::GetAdventureResourcePath(id));
        if (!adventure) continue;
        for (const AdventureScreen& screen : adventure->screens) {
          for (const AdventureChoice& c : screen.choices) {
            if (c.requirementChoice > 0) askedFor_->insert(c.requirementChoice);
          }
        }
      }
    }
    return *askedFor_;
  }

  int UntriedButOpen(int entryPointId) {
    const auto adventure = platform::Resources::LoadAsset<AdventureAsset>(AdventureFactory::GetAdventureResourcePath(entryPointId));
    if (!adventure) return 0;
    int count = 0;
    for (const AdventureScreen& screen : adventure->screens) {
      for (const AdventureChoice& c : screen.choices) {
        count += Untried(c) && c.RequirementsMet() && c.CanAfford();
      }
    }
    return count;
  }

  // To the open region whose offer holds the story tried least (the nearest
  // such region on a tie with where the life stands).
  void Travel() {
    const RegionId here = Region::current;
    RegionId best = here;
    int bestTries = INT32_MAX;
    for (const RegionStart& r : kRegions) {
      if (AdventureFactory::GetRegionEntrypointCount(r.region) <= 0) continue;
      Region::current = r.region;
      AdventureFactory::CreateEntryPoints();
      int fewest = INT32_MAX;
      for (const AdventureEntryPoint& e : AdventureFactory::availableAdventures) fewest = std::min(fewest, entryPointTries_[e.id]);
      if (fewest < bestTries || (fewest == bestTries && r.region == here)) {
        best = r.region;
        bestTries = fewest;
      }
    }
    Region::current = best;
  }

  // What a level-up leaves in the career: a memory of each tier reached.
  void RememberTiers(const CharacterData& character) {
    for (int tier = 2; tier <= character.Tier(); ++tier) {
      const std::string memory = "TIER_" + std::to_string(tier);
      if (!Player::HasMemory(memory)) controller_.AddMemory(memory);
    }
  }

  // The level-up page: one perk of the new level's offer, the one taken least so far.
  void LevelUp(CharacterData& character, CareerData& career) {
    LevelupScreen page;
    page.Init();
    career.experience -= Experience::GetExpForNextLevel(character.level, career.version);
    ++character.level;
    RememberTiers(character);
    if (!page.available || page.available->empty()) return;
    int fewest = INT32_MAX;
    for (const Perk& perk : *page.available) fewest = std::min(fewest, perkTries_[perk.id]);
    std::vector<std::string> least;
    for (const Perk& perk : *page.available) {
      if (perkTries_[perk.id] == fewest) least.push_back(perk.id);
    }
    const std::string& taken = least[static_cast<size_t>(random_.Range(0, static_cast<int>(least.size())))];
    ++perkTries_[taken];
    character.AddPerk(taken);
  }

  void Fault(const std::string& what) {
    if (faults.size() < 20) faults.push_back(what);
  }

  void Play(const AdventureEntryPoint& entryPoint, CharacterData& character, CareerData& career) {
    entryPoints.insert(entryPoint.id);
    controller_.AddAdventure(entryPoint.id);
    auto screen = AdventureFactory::GetScreen(entryPoint.screenId, entryPoint.id);
    if (!screen) return Fault("adventure " + std::to_string(entryPoint.id) + " has no first screen");
    for (int step = 0; step < kStepsPerAdventure && screen; ++step) {
      screens.insert(screen->id);
      const bool first = screen->id == entryPoint.screenId && step == 0;
      std::vector<const AdventureChoice*> shown, takeable;
      for (const AdventureChoice& c : screen->choices) {
        if (!c.RequirementsMet()) continue;
        shown.push_back(&c);
        if (c.CanAfford()) takeable.push_back(&c);
      }
      const std::string page = "screen " + std::to_string(screen->id) + " of adventure " + std::to_string(entryPoint.id);
      // The overlay's own buttons: "Leave" on a page without choices, "I'll think about it..." on the first.
      if (screen->choices.empty()) return;
      if (shown.empty()) {
        if (!first) Fault(page + " shows no button to a level " + std::to_string(character.level) + " " +
                          std::string(ToString(character.gender)));
        return;
      }
      if (takeable.empty()) {
        if (!first) Fault(page + ": every shown choice costs more than " + std::to_string(career.money) + " silver");
        return;
      }
      // The tournament has its own way out.
      if (screen->id == kTournamentScreen && random_.Range(0, 3) == 0) return;
      const AdventureChoice choice = *LeastTried(Promising(takeable, entryPoint.id), choiceTries_,
                                                 [](const AdventureChoice* c) { return c->id; });
      choices.insert(choice.id);
      choice.ApplyPartOne();
      if (choice.isFight()) {
        if (!AdventureFactory::GetCharacter(choice.characterId)) {
          return Fault("choice " + std::to_string(choice.id) + " fights opponent " + std::to_string(choice.characterId) +
                       ", who cannot be found");
        }
        // One fight in ten is lost: lives long enough to see the later stories.
        if (random_.Range(0, 10) == 0) {
          character.isAlive = false;
          return;
        }
        ++player_.totalStats->victories;
        // A won fight's glory, as the arena counts it for this opponent.
        const auto opponent = AdventureFactory::GetCharacter(choice.characterId);
        const float factor = std::max(choice.gloryCombat, 0.25f);
        controller_.AddGlory(static_cast<int>(factor * static_cast<float>(Glory::GetCombatGlory(character, *opponent, 1.0f, true))));
      }
      choice.ApplyPartTwo();
      if (!character.isAlive || choice.nextScreenId <= 0) return;
      screen = AdventureFactory::GetScreen(choice.nextScreenId, entryPoint.id);
      if (!screen) Fault("choice " + std::to_string(choice.id) + " leads to a screen that cannot be found");
    }
  }

  PlayerController& controller_;
  Player& player_;
  std::map<int, int> entryPointTries_, choiceTries_;
  std::map<std::string, int> perkTries_;
  std::optional<std::set<int>> askedFor_;
  platform::Random random_{20261228};
};

class AdventureWalkTest : public AdventureTest {
 protected:
  // Walks 50 lives per region over the content at the current data root, then
  // asks that every entry point, screen and choice was reached.
  void Walk() {
    // Markers are placed by the region tests; the walk needs only the offer.
    MakeSlots();
    AdventureWalk walk(*m.controller, *m.player);
    for (const RegionStart& start : kRegions) {
      for (int life = 0; life < kLivesPerRegion; ++life) walk.PlayLife(start, life);
    }
    std::ostringstream faults;
    for (const auto& f : walk.faults) faults << "\n  " << f;
    EXPECT_TRUE(walk.faults.empty()) << faults.str();

    std::ostringstream missed;
    for (const auto& [id, entryPoint] : AdventureFactory::entryPoints()) {
      if (!walk.entryPoints.contains(id)) missed << " entry point " << id;
      const auto adventure = platform::Resources::LoadAsset<AdventureAsset>(AdventureFactory::GetAdventureResourcePath(id));
      if (!adventure) continue;
      for (const AdventureScreen& screen : adventure->screens) {
        if (!walk.screens.contains(screen.id)) missed << " screen " << screen.id;
        for (const AdventureChoice& c : screen.choices) {
          if (!walk.choices.contains(c.id)) missed << " choice " << c.id;
        }
      }
    }
    EXPECT_EQ(missed.str(), "") << "never reached in " << 4 * kLivesPerRegion << " lives";
  }

  // Markers would pile up over hundreds of offers; the walk does without them.
  void WithoutMarkers() {
    fs::remove_all(dataRoot() / "EntryPoints");
    platform::Resources::Refresh();
  }
};

TEST_F(AdventureWalkTest, EveryLifeFindsAnAdventureAndEveryPageAButton) {
  WithoutMarkers();
  Walk();
}

TEST_F(AdventureWalkTest, TheShippedContentToo) {
  const fs::path shipped = ShippedDataRoot() / "Adventures";
  std::error_code ec;
  int adventures = 0;
  for (const auto& entry : fs::directory_iterator(shipped / "Adventures", ec)) adventures += entry.path().extension() == ".json";
  if (adventures < 48) GTEST_SKIP() << "the shipped data holds " << adventures << " adventures; the walk needs the full content";
  fs::remove_all(dataRoot() / "Adventures");
  fs::copy(shipped, dataRoot() / "Adventures", fs::copy_options::recursive);
  WithoutMarkers();
  AdventureFactory::Reset();
  GenericCharactersAsset::Reset();  // the fixture's templates were read first
  Walk();
}

}  // namespace
}  // namespace kelvard::test
