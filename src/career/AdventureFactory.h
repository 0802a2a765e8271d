#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "career/AdventureChoice.h"
#include "career/AdventureEntryPoint.h"
#include "career/AdventureScreen.h"
#include "career/RegionId.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class GameObject;
}

namespace kelvard {

class CharacterData;

// The adventure content: every entry point by id, screens, choices and
// opponents by id, and the offer placed on the current region's map slots.
class AdventureFactory {
 public:
  // Raised at the end of every CreateEntryPoints.
  static inline platform::Event<> OnInitReady;

  // All entry points by id; loaded on first use and kept for the run.
  static const std::map<int, AdventureEntryPoint>& entryPoints();
  // The entry points placed on the current region's slots, in slot order.
  static inline std::vector<AdventureEntryPoint> availableAdventures;
  // A choice cache: Load and ClearMemory empty it; nothing fills it.
  static inline std::map<int, AdventureChoice> choices;
  // The map slots of the current region scene; index = slot index.
  static inline std::vector<platform::Ref<platform::GameObject>> entryPointSlots;
  // Per region, how many entry points the character passes; none before the first offer.
  static inline std::optional<std::map<RegionId, int>> regionEntrypointCounts;
  static inline std::string entrypointFile, screenFile, choiceFile, characterFile;

  // The entry point a new character always starts with.
  static constexpr int kFirstEntryPointId = 45;

  static void Load();
  static std::map<int, AdventureEntryPoint> GetAllEntryPoints();
  static std::optional<AdventureEntryPoint> GetEntrypoint(int entryPointId);
  // Places the offer of the current region scene and raises OnInitReady.
  static void CreateEntryPoints();
  // Places the marker of the entry point on slot s of the current region.
  static void LoadEntryPoint(int slotIndex, const AdventureEntryPoint& entryPoint);
  // The candidate of a slot picked by a draw d in [1, total effective weight]; none when
  // the weights add up to less than 1. played: whether the career took the adventure before.
  static std::optional<size_t> PickCandidate(const std::vector<AdventureEntryPoint>& candidates,
                                             const std::vector<bool>& played, uint64_t seed);
  static int EffectiveWeight(const AdventureEntryPoint& entryPoint, bool playedBefore);
  static int GetRegionEntrypointCount(RegionId region);

  // A copy with its gender tokens replaced, or none (a negative entry point
  // means the current adventure).
  static std::shared_ptr<AdventureScreen> GetScreen(int screenId, int entryPointId);
  // A fresh copy of the choice, or none.
  static std::shared_ptr<AdventureChoice> GetChoice(int adventureId, int screenId, int choiceId);
  // A fresh record of a generic template (named "_...") or a unique opponent, or none.
  static std::shared_ptr<CharacterData> GetCharacter(int characterId);
  static void ClearMemory();

  static std::string GetAdventureResourcePath(int id);
  static std::string GetEntrypointResourcePath(int id);
  static std::string GetCharacterResourcePath(int id);
  static std::string GetGenericCharactersResourcePath();

  // Forgets the loaded entry points and the offer (a new data root).
  static void Reset();

 private:
  static inline std::optional<std::map<int, AdventureEntryPoint>> entryPoints_;
  static inline std::filesystem::path loadedRoot_;
};

}  // namespace kelvard
