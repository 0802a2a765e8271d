/*
 * Picks the adventure that each map slot of the current region offers and fetches screens, choices
 * and characters from the content by id. The entry points are read once into a static map; the
 * scene's slots, the offered adventures and the counts per region are static too and are rebuilt
 * by CreateEntryPoints. That call needs the region scene and Region::current in place: it filters
 * by requirements, draws one candidate per slot, sets a marker there and then raises OnInitReady.
 * Screens, choices and characters are handed out as objects of their own, so callers do not write
 * into cached assets.
 */
#include "career/AdventureFactory.h"

#include <algorithm>
#include <cmath>

#include "career/AdventureAsset.h"
#include "career/AdventureEntrypointAsset.h"
#include "career/AdventureManager.h"
#include "career/AdventureSource.h"
#include "career/CharacterDataAsset.h"
#include "career/GenericCharactersAsset.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/TotalStats.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Trace.h"
#include "presentation/TransformArray.h"

namespace kelvard {
namespace {

bool Debugging() { return GameVersion::ShouldDebug(); }

constexpr const char* kEntrypointFolder = "Adventures/Entrypoints";
constexpr const char* kSlotsObject = "AdventureEntryPointSlots";
constexpr const char* kMarkerPrefix = "EntryPoints/entrypoint_";

// A giver id is this offset plus the slot index: with an offset of 20, giver 23 stands on slot 3.
// A region without an entry counts from 0.
int RegionOffset(RegionId region) {
  for (const auto& [id, offset] : Region::entrypointOffsets()) {
    if (id == region) return offset;
  }
  return 0;
}

bool Played(const CareerData* career, int id) {
  return career && std::find(career->adventures.begin(), career->adventures.end(), id) != career->adventures.end();
}

// The draw depends on nothing but this sum, so entering a region again shows the same offer until
// a victory or a refresh changes it or the candidates change. Four victories and two refreshes
// give 6. The first cast makes the addition 64 bits wide, so it cannot overflow an int.
uint64_t OfferSeed() {
  const Player* player = Player::Instance();
  if (!player || !player->totalStats) return 0;
  const int64_t seed = static_cast<int64_t>(player->totalStats->victories) + player->totalStats->adventureRefreshCount;
  return static_cast<uint64_t>(seed);
}

std::shared_ptr<const AdventureAsset> LoadAdventure(int id) {
  return platform::Resources::LoadAsset<AdventureAsset>(AdventureFactory::GetAdventureResourcePath(id));
}

void TraceOffer() {
  if (!platform::Trace::Enabled()) return;
  std::string line = "offer: " + std::string(ToString(Region::current));
  if (AdventureFactory::availableAdventures.empty()) {
    line += " none";
  } else {
    for (const auto& e : AdventureFactory::availableAdventures) line += " " + std::to_string(e.id);
  }
  platform::Trace::Line(line);
}

}  // namespace

// The returned reference, and pointers into the map, hold until Reset or until a call after the
// data root has changed.
const std::map<int, AdventureEntryPoint>& AdventureFactory::entryPoints() {
  // Content of another data root (a test's, the content tool's) is read again.
  if (!entryPoints_ || loadedRoot_ != platform::Resources::Root()) {
    entryPoints_ = GetAllEntryPoints();
    loadedRoot_ = platform::Resources::Root();
  }
  return *entryPoints_;
}

// The emptied map alone forces a new read at the next use, so the remembered root can stay.
void AdventureFactory::Reset() {
  entryPoints_.reset();
  availableAdventures.clear();
  choices.clear();
  entryPointSlots.clear();
  regionEntrypointCounts.reset();
}

void AdventureFactory::Load() {
  if (Debugging()) platform::Debug::Log("Loading AdventureFactory");
  // Called for its side effect of filling the cache.
  entryPoints();
  choices = {};
}

std::map<int, AdventureEntryPoint> AdventureFactory::GetAllEntryPoints() {
  std::map<int, AdventureEntryPoint> all;
  for (const std::string& path : platform::Resources::ListFolder(kEntrypointFolder, ".json")) {
    const auto asset = platform::Resources::LoadAsset<AdventureEntrypointAsset>(path);
    if (!asset) continue;
    const AdventureEntryPoint& e = asset->entrypoint;
    // The first file with an id wins, so the folder's listing order decides between duplicates.
    if (!all.emplace(e.id, e).second) {
      platform::Debug::LogError(path + ".json: entrypoint.id: " + std::to_string(e.id) +
                                " is already the id of another entry point; this one is left out");
    }
  }
  // The map holds copies and the loop has let go of its assets, so they can be unloaded here.
  platform::Resources::UnloadUnusedAssets();
  return all;
}

// Reads the one file by its name and goes past the cached map; the id inside the file is not
// compared.
std::optional<AdventureEntryPoint> AdventureFactory::GetEntrypoint(int entryPointId) {
  const auto asset = platform::Resources::LoadAsset<AdventureEntrypointAsset>(GetEntrypointResourcePath(entryPointId));
  if (!asset) return std::nullopt;
  return asset->entrypoint;
}

// A played adventure keeps a quarter of its weight, rounded up so that a positive weight never
// drops to 0: 10 becomes 3 and 1 stays 1.
int AdventureFactory::EffectiveWeight(const AdventureEntryPoint& entryPoint, bool playedBefore) {
  if (!playedBefore) return entryPoint.weight;
  return static_cast<int>(std::ceil(static_cast<double>(entryPoint.weight) * 0.25));
}

// Draws a number from 1 to the total and walks the running sum up to it. With weights 10 and 3,
// draws 1 to 10 pick the first candidate and 11 to 13 the second; a weight of 0 is not picked.
// Candidates beyond the end of the played list count as unplayed.
std::optional<size_t> AdventureFactory::PickCandidate(const std::vector<AdventureEntryPoint>& candidates,
                                                      const std::vector<bool>& played, uint64_t seed) {
  int64_t total = 0;
  for (size_t i = 0; i < candidates.size(); ++i) total += EffectiveWeight(candidates[i], i < played.size() && played[i]);
  if (total < 1) return std::nullopt;
  platform::Random random(seed);
  // The upper end of Range is exclusive, hence the + 1; the cap on the total keeps that addition
  // within an int.
  const int64_t draw = random.Range(1, static_cast<int>(std::min<int64_t>(total, INT32_MAX - 1)) + 1);
  int64_t sum = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    sum += EffectiveWeight(candidates[i], i < played.size() && played[i]);
    if (sum >= draw) return i;
  }
  return std::nullopt;
}

void AdventureFactory::CreateEntryPoints() {
  // The slots belong to the scene and are looked up afresh. Without the slots object the list
  // stays empty and nothing is offered, but OnInitReady is still raised.
  entryPointSlots.clear();
  if (platform::GameObject* slots = platform::GameObject::Find(kSlotsObject)) {
    if (const auto* list = slots->GetComponent<TransformArray>()) entryPointSlots = list->array;
  }
  availableAdventures.clear();

  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  const RegionId region = Region::current;
  const int offset = RegionOffset(region);
  const int slotCount = static_cast<int>(entryPointSlots.size());

  // Holds until the first choice is recorded. The first adventure is then offered without testing
  // its requirements or drawing.
  if (region == RegionId::Home && character && career && character->level == 1 && career->choices.empty()) {
    // A new life starts with the same adventure; the counts of the previous life must not open
    // portals and travel buttons for this one.
    regionEntrypointCounts = std::map<RegionId, int>{};
    const auto it = entryPoints().find(kFirstEntryPointId);
    if (it == entryPoints().end()) {
      platform::Debug::LogError("The first adventure " + std::to_string(kFirstEntryPointId) + " is not in the content");
    } else {
      // Content and scene can disagree about the slots, so the index is checked before it is used.
      const int slot = it->second.giverId - offset;
      if (slot >= 0 && slot < slotCount) {
        availableAdventures.push_back(it->second);
        LoadEntryPoint(slot, it->second);
      } else {
        platform::Debug::LogError("The first adventure's slot " + std::to_string(slot) + " is not among the " +
                                  std::to_string(slotCount) + " slots of the scene");
      }
    }
  } else {
    regionEntrypointCounts = std::map<RegionId, int>{};
    const auto& all = entryPoints();
    if (Debugging()) {
      platform::Debug::Log("AdventureFactory.CreateEntryPoints(), allEntryPoints=" + std::to_string(all.size()) +
                           " entryPointSlots=" + std::to_string(slotCount));
    }
    // Points into the cached map; whatever is offered is copied out of it below.
    std::vector<const AdventureEntryPoint*> pool;
    for (const auto& [id, entryPoint] : all) {
      if (!entryPoint.RequirementsMet()) continue;
      const RegionId itsRegion = Region::GetEntrypointRegion(entryPoint.giverId);
      // Counted for all regions and before the region test, because GetRegionEntrypointCount is
      // asked about other regions as well.
      ++(*regionEntrypointCounts)[itsRegion];
      if (itsRegion == region) pool.push_back(&entryPoint);
    }
    // Each slot starts its own generator from this one seed, so a change to the candidates of one
    // slot does not shift the draw of another.
    const uint64_t seed = OfferSeed();
    for (int slot = 0; slot < slotCount; ++slot) {
      std::vector<AdventureEntryPoint> candidates;
      std::vector<bool> played;
      for (const AdventureEntryPoint* e : pool) {
        if (e->giverId - offset != slot) continue;
        candidates.push_back(*e);
        played.push_back(Played(career.get(), e->id));
      }
      // A slot whose object is missing is passed over without a draw.
      if (candidates.empty() || !entryPointSlots[static_cast<size_t>(slot)]) continue;
      const auto picked = PickCandidate(candidates, played, seed);
      if (!picked) {
        platform::Debug::LogError("Slot " + std::to_string(slot + offset) +
                                  ": the weights of its adventures add up to less than 1; nothing is offered there");
        continue;
      }
      // Listed before the marker is made, so an adventure counts as offered even if its marker
      // cannot be loaded.
      availableAdventures.push_back(candidates[*picked]);
      LoadEntryPoint(slot, candidates[*picked]);
    }
  }
  TraceOffer();
  // Comes last on both paths, so listeners find the offer and the counts complete.
  OnInitReady.Raise();
}

void AdventureFactory::LoadEntryPoint(int slotIndex, const AdventureEntryPoint& entryPoint) {
  if (slotIndex < 0 || slotIndex >= static_cast<int>(entryPointSlots.size())) return;
  platform::GameObject* slot = entryPointSlots[static_cast<size_t>(slotIndex)].get();
  // The marker belongs to the place and not to the adventure: slot 3 at an offset of 20 loads
  // entrypoint_23 whatever was drawn.
  const std::string path = kMarkerPrefix + std::to_string(slotIndex + RegionOffset(Region::current));
  platform::GameObject* marker = slot && platform::Resources::Exists(path) ? platform::GameObject::Instantiate(path) : nullptr;
  if (!marker) {
    if (Debugging()) {
      platform::Debug::LogError("Couldn't load entrypoint " + std::to_string(entryPoint.id) + " for slot " +
                                std::to_string(slotIndex));
    }
    return;
  }
  marker->transform().SetPosition(slot->transform().position());
  marker->transform().SetRotation(slot->transform().rotation());
  marker->transform().SetParent(&slot->transform(), true);
  // GetScreen may return null, which is passed on to Init as it is.
  if (auto* source = marker->GetComponent<AdventureSource>()) source->Init(entryPoint, GetScreen(entryPoint.screenId, entryPoint.id));
}

// Tells the state at the last CreateEntryPoints, not the present one; 0 before the first.
int AdventureFactory::GetRegionEntrypointCount(RegionId region) {
  if (!regionEntrypointCounts) return 0;
  const auto it = regionEntrypointCounts->find(region);
  return it == regionEntrypointCounts->end() ? 0 : it->second;
}

// A negative entry point id means the adventure now being played. If that gives no positive id,
// the owner is searched: first among the opening screens, then among all screens of all
// adventures. The loops do not stop at a hit, so the highest id wins: a screen that opens both 7
// and 9 is taken from 9.
std::shared_ptr<AdventureScreen> AdventureFactory::GetScreen(int screenId, int entryPointId) {
  if (entryPointId < 0 && AdventureManager::Instance()) entryPointId = AdventureManager::currentEntryPointId;
  if (entryPointId <= 0) {
    for (const auto& [id, entryPoint] : entryPoints()) {
      if (entryPoint.screenId == screenId) entryPointId = id;
    }
  }
  if (entryPointId <= 0) {
    // The slow way: it loads every adventure, and is reached when no entry point opens with this
    // screen.
    for (const auto& [id, entryPoint] : entryPoints()) {
      const auto adventure = LoadAdventure(id);
      if (adventure && adventure->GetScreen(screenId)) entryPointId = id;
    }
    if (entryPointId <= 0) {
      platform::Debug::LogError("No entrypoint known for screen" + std::to_string(screenId));
      return nullptr;
    }
  }
  // Has to stay alive until the copy below is made, since the found screen lies inside it.
  const auto adventure = LoadAdventure(entryPointId);
  const AdventureScreen* found = adventure ? adventure->GetScreen(screenId) : nullptr;
  if (!found) {
    platform::Debug::LogError("Screen " + std::to_string(screenId) + " not found in Adventures/Adventure_" +
                              std::to_string(entryPointId));
    return nullptr;
  }
  // The cached page keeps its tokens, so the next character reads its own words.
  auto screen = std::make_shared<AdventureScreen>(*found);
  screen->image.reset();
  screen->Init();
  return screen;
}

// Looks on the named screen first and then through every adventure, so a choice is found even when
// the screen or adventure id does not fit. A failed first step logs an error though the search may
// still succeed. Choices from the search are copied straight from the asset, without the screen's
// Init.
std::shared_ptr<AdventureChoice> AdventureFactory::GetChoice(int adventureId, int screenId, int choiceId) {
  const auto byId = [choiceId](const AdventureChoice& c) { return c.id == choiceId; };
  if (const auto screen = GetScreen(screenId, adventureId)) {
    const auto it = std::find_if(screen->choices.begin(), screen->choices.end(), byId);
    if (it != screen->choices.end()) return std::make_shared<AdventureChoice>(*it);
  }
  for (const auto& [id, entryPoint] : entryPoints()) {
    std::shared_ptr<AdventureChoice> found;
    if (auto adventure = LoadAdventure(id)) {
      for (const AdventureScreen& screen : adventure->screens) {
        const auto it = std::find_if(screen.choices.begin(), screen.choices.end(), byId);
        if (it != screen.choices.end()) {
          found = std::make_shared<AdventureChoice>(*it);
          break;
        }
      }
      // The handle must go before the unload, or the asset would still be in use. What was found
      // is a copy and survives, so the search does not pile up adventures in memory.
      adventure.reset();
      platform::Resources::UnloadUnusedAssets();
    }
    if (found) return found;
  }
  platform::Debug::LogError("Choice " + std::to_string(choiceId) + " not found!");
  return nullptr;
}

// The generic characters come first, so an id found there hides a character file of the same
// number. Null when neither knows the id.
std::shared_ptr<CharacterData> AdventureFactory::GetCharacter(int characterId) {
  if (auto generic = GenericCharactersAsset::GetInstance().GetCharacterBase(characterId)) {
    if (Debugging()) platform::Debug::Log("Got generic character " + generic->name);
    return generic;
  }
  auto asset = platform::Resources::LoadAsset<CharacterDataAsset>(GetCharacterResourcePath(characterId));
  if (!asset) return nullptr;
  // Made as a separate object before the asset is unloaded.
  auto character = std::make_shared<CharacterData>(asset->GetCharacter());
  platform::Resources::UnloadAsset(asset);
  if (Debugging()) platform::Debug::Log("Got unique character " + character->name);
  return character;
}

// Keeps the entry points and the current offer, which Reset would drop as well.
void AdventureFactory::ClearMemory() {
  choices.clear();
  platform::Resources::UnloadUnusedAssets();
}

std::string AdventureFactory::GetAdventureResourcePath(int id) { return "Adventures/Adventures/Adventure_" + std::to_string(id); }
// Spells out the folder that kEntrypointFolder also names; the two have to change together.
std::string AdventureFactory::GetEntrypointResourcePath(int id) {
  return "Adventures/Entrypoints/Entrypoint_" + std::to_string(id);
}
std::string AdventureFactory::GetCharacterResourcePath(int id) { return "Adventures/Characters/Character_" + std::to_string(id); }
std::string AdventureFactory::GetGenericCharactersResourcePath() { return "Adventures/Characters/GenericCharacters"; }

}  // namespace kelvard
