#pragma once

#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/TextMesh.h"

namespace kelvard::Localization {

// The text table 3D texts are swapped through. Nothing fills it yet, so
// every text stays as authored.
class Text {
 public:
  static inline std::map<std::string, std::string, std::less<>> textTable;
  // Raised when a language has been loaded into the table.
  static inline platform::Event<> OnLoadLanguage;

  // The table's text for the key, or the key itself.
  static std::string Get(const std::string& key);
};

// A 3D text shown through the text table, again on each language load.
class LocalizedTextMesh : public platform::Component {
 public:
  std::string originalText;
  platform::Ref<platform::TextMesh> textMesh;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();
  platform::EventSubscription<> languageLoaded_;
};

}  // namespace kelvard::Localization
