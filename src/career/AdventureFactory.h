#pragma once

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

  static void Load();
  static std::map<int, AdventureEntryPoint> GetAllEntryPoints();
  static std::optional<AdventureEntryPoint> GetEntrypoint(int entryPointId);
  // Places the offer of the current region scene and raises OnInitReady.
  static void CreateEntryPoints();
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
};

}  // namespace kelvard
