/*
 * Writes the version code into the TextMesh on the same object once, at Start, and does nothing if
 * there is none.
 */
#include "core/VersionDisplay.h"

#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"

namespace kelvard {

KELVARD_COMPONENT(VersionDisplay);

void VersionDisplay::Start() {
  if (auto* text = GetComponent<platform::TextMesh>()) text->text = GameVersion::VersionCode();
}

}  // namespace kelvard
