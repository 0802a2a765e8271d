// The saved-game record, as the save manager reads the stored text.

#include <exception>

#include "core/GameSaveState.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_save_record(const uint8_t* data, size_t size) {
  const std::string text = AsText(data, size);
  std::shared_ptr<GameSaveState> record;
  try {
    record = GameSaveState::FromJson(text);
  } catch (const std::exception&) {
    return 0;  // the save manager keeps a copy of such a text and starts afresh
  }
  if (!record) return 0;
  const std::string written = record->ToJson();
  std::shared_ptr<GameSaveState> again;
  try {
    again = GameSaveState::FromJson(written);
  } catch (const std::exception& e) {
    Finding("save_record", std::string("a record the game wrote does not read back: ") + e.what());
  }
  Check(again != nullptr, "save_record", "a record the game wrote reads as empty");
  Check(again->ToJson() == written, "save_record", "a record read back differently");
  return 0;
}

}  // namespace kelvard::fuzz
