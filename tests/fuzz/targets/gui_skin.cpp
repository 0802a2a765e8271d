// A GUI skin resource (data/GuiSkins/<name>.json), as GUISkin::Load reads it.

#include "platform/engine/Resources.h"
#include "platform/gui/GUISkin.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_gui_skin(const uint8_t* data, size_t size) {
  const auto root = ScratchDir() / "skin-resources";
  // The file has to be in place and the root set before Load, which is given the name relative to
  // that root and without its ending.
  PutFile(root / "GuiSkins" / "fuzz.json", AsText(data, size));
  platform::Resources::SetRoot(root);
  const auto skin = platform::GUISkin::Load("GuiSkins/fuzz");
  // A refused text is an accepted answer; only a skin that loaded has to survive the round trip
  // through ToJson and FromJson.
  if (!skin) return 0;
  const platform::Json written = skin->ToJson();
  try {
    const platform::GUISkin again = platform::GUISkin::FromJson(written, skin->name);
    Check(again.ToJson() == written, "gui_skin", "a skin read back differently");
  } catch (const platform::JsonError& e) {
    Finding("gui_skin", std::string("a skin the game wrote does not read back: ") + e.what());
  }
  return 0;
}

}  // namespace kelvard::fuzz
