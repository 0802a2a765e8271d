#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The server news messages. Only the ids the saved game keeps are here yet;
// no scene carries the manager, so Instance is none.
class PriorityMessageManager : public platform::Component {
 public:
  std::vector<std::string> ReadMessageIds;
  std::vector<std::string> ConsumedActionIds;

  static PriorityMessageManager* Instance() { return instance_.get(); }

  // Takes the id lists from the current saved game.
  void InitSyncV2();
  // Takes them from the first cloud format.
  void InitSyncV1();
  // Copies the oldest format's plain settings into the current saved game.
  static void MigrateSaveManager();

  void Awake() override { instance_ = platform::Ref<PriorityMessageManager>(*this); }

 private:
  static inline platform::Ref<PriorityMessageManager> instance_;
};

}  // namespace kelvard
