// The graveyard file: one serialised string holding an object of past lives.

#include "core/Graveyard.h"
#include "core/SaveManagerLegacy.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_graveyard(const uint8_t* data, size_t size) {
  ScratchDir();
  const auto file = SaveManagers::SaveManagerLegacy::GetFullSaveFilePath(Graveyard::kFileName);
  PutFile(file, AsText(data, size));
  const Graveyard first;
  if (first.LoadFailed()) return 0;

  // What the next death writes, made the way the graveyard writes its file.
  platform::Json object = platform::Json::object();
  for (std::size_t n = 0; n < first.characters.size(); ++n) {
    object[std::to_string(n)] = first.characters[n].ToFileValue();
  }
  const bool written = SaveManagers::SaveManagerLegacy::WriteSaveFile(Graveyard::kFileName, platform::json::Dump(object));
  Check(written, "graveyard", "the graveyard file could not be rewritten");
  const Graveyard second;
  Check(!second.LoadFailed(), "graveyard", "a graveyard the game wrote does not read back");
  Check(second.characters.size() == first.characters.size(), "graveyard", "lives were lost on the way back");
  for (std::size_t n = 0; n < first.characters.size(); ++n) {
    Check(second.characters[n].ToFileValue() == first.characters[n].ToFileValue(), "graveyard",
          "a life read back differently");
  }
  return 0;
}

}  // namespace kelvard::fuzz
