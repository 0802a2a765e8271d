/*
 * Looks texts up by key, with the key itself as the fallback, and keeps a text mesh in step with
 * the table. Start saves the authored text as the key, and each language load while the component
 * is enabled looks it up again.
 */
#include "presentation/Localization.h"

#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"

namespace kelvard::Localization {

KELVARD_COMPONENT(LocalizedTextMesh);

std::string Text::Get(const std::string& key) {
  if (textTable.empty()) return key;
  if (auto it = textTable.find(key); it != textTable.end()) return it->second;
  if (GameVersion::ShouldDebug()) platform::Debug::Log(key);
  return key;
}

void LocalizedTextMesh::Start() {
  textMesh = GetComponent<platform::TextMesh>();
  if (!textMesh) return;
  // Saved before the mesh's text is overwritten; a later lookup needs the key, not the
  // translation.
  originalText = textMesh->text;
  textMesh->text = Text::Get(originalText);
}

void LocalizedTextMesh::OnEnable() {
  languageLoaded_ = platform::EventSubscription<>(Text::OnLoadLanguage, [this] { Apply(); });
}

void LocalizedTextMesh::OnDisable() { languageLoaded_.Reset(); }

void LocalizedTextMesh::Apply() {
  if (!textMesh) textMesh = GetComponent<platform::TextMesh>();
  if (textMesh) textMesh->text = Text::Get(originalText);
}

}  // namespace kelvard::Localization
