#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GUISkin.h"

namespace kelvard {

// The full-screen picture with a context title shown while a scene change is
// under way. `loading` is also read by input handlers, which ignore touches
// while it is set.
class LoadingScreen : public platform::Component {
 public:
  static constexpr const char* kDefaultSkin = "guiSkinGlobal";
  static constexpr platform::Color kBackdrop{0.08f, 0.05f, 0.03f, 1};

  // Picture over the whole screen and the skin the title is drawn with
  // (scene field "guiSkin": a skin name; guiSkinGlobal when none is set).
  std::string bg;
  std::shared_ptr<platform::GUISkin> guiSkin;

  static inline bool loading = false;
  static inline std::optional<std::string> text;

  static LoadingScreen* Instance() { return instance_.get(); }

  // Callers set it just before they load a scene. Without a text, one is
  // worked out from the player's state when the screen is first drawn.
  static void SetLoading(bool doLoad, std::optional<std::string> withText);
  // The text for the player's resume state.
  static std::string DeriveText();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::EventSubscription<const platform::Scene&> sceneLoaded_;
  static inline platform::Ref<LoadingScreen> instance_;
};

}  // namespace kelvard
