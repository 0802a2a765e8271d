#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/Adventure.h"
#include "core/EnumName.h"
#include "core/PlayerData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

struct AdventureScreen;

// The adventure overlay and flow. Only the surface the core calls is here:
// the saved adventure state and the resume. Without adventure content no
// adventure, screen or choice can be found, so nothing can be resumed.
class AdventureManager : public platform::Component {
 public:
  enum class State : int { Closed = 0, Adventure = 1, CombatPreview = 2, Levelup = 3, Aging = 4, Healing = 5 };

  static platform::Event<State> StateChanged;

  // The entry point of the adventure in progress.
  static inline int currentEntryPointId = 0;

  // The overlay of the loaded scene; none outside region and arena scenes.
  static AdventureManager* Instance() { return instance_.get(); }

  // Stores where the player is; the caller saves the game afterwards.
  static void SaveState(PlayerData::State state);
  // Takes the choice with that id on the saved screen as the last choice.
  static void SetLastChoice(int choiceId);
  // The arena scene of a fight choice's tags; the random key is the choice id XOR the saved
  // lifetime victories.
  static std::string GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey);
  // Restores the saved adventure flow; none when it did, else an error code.
  static std::optional<std::string> LoadFromSave(int adventureId, int screenId, int choiceId);

  // Opens the overlay on the adventure's first screen.
  void StartAdventure(int entryPointId, std::shared_ptr<AdventureScreen> screen);
  // A line for the overlay's message (the rewards of a choice).
  void SetMessage(const std::string& text);
  const std::string& message() const { return message_; }

  void Awake() override;

 private:
  static inline platform::Ref<AdventureManager> instance_;
  std::string message_;
  std::shared_ptr<AdventureScreen> screen_;
};

inline constexpr std::string_view ToString(AdventureManager::State value) {
  constexpr std::array<std::string_view, 6> kNames{"Closed", "Adventure", "CombatPreview", "Levelup", "Aging", "Healing"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
