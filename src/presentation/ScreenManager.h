#pragma once

#include <memory>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/gui/GUISkin.h"

namespace kelvard {

// The shared services of every immediate-mode screen: the GUI skin and its
// font scale, the drawing lock, the brightness tint, hiding the 3D world
// behind a full-screen screen, and drag scrolling.
class ScreenManager : public platform::Component {
 public:
  // The drawing lock. Writing the value it already has changes nothing, so
  // the count is only ever 0 or 1 and one release frees drawing whoever
  // locked it.
  class RenderLock {
   public:
    RenderLock& operator=(bool render);
    operator bool() const { return render_; }
    int lockCount() const { return lockCount_; }

   private:
    bool render_ = true;
    int lockCount_ = 0;
  };

  // True while immediate-mode screens may draw.
  static RenderLock RenderOnGUI;

  static constexpr platform::Color black{0, 0, 0, 1};
  static constexpr platform::Color white{1, 1, 1, 1};
  static constexpr platform::Color red{1, 0, 0, 1};
  static constexpr platform::Color green{0, 1, 0, 1};
  static constexpr platform::Color blue{0, 0, 1, 1};
  static constexpr platform::Color brown{0.56f, 0.4f, 0.24f, 1};

  static constexpr float minFontScale = 0.02f;
  static constexpr float defaultFontScale = 0.03f;
  static constexpr float defaultFontScaleiPad = 0.025f;
  static constexpr float defaultFontScaleiPhone = 0.04f;
  static constexpr float maxFontScale = 0.045f;
  static constexpr float fontScaleStep = 0.005f;
  static constexpr const char* fontScaleSaveKey = "fontscale";
  static constexpr const char* kFallbackSkin = "guiSkin768";

  // The GUI font size as a fraction of the screen height.
  static inline float currentFontScale = defaultFontScale;

  platform::Vector3 lastMousePos;
  bool wasMouseDownLastFrame = false;
  int targetFrameRate = 60;
  int fontSize = 20;
  std::shared_ptr<platform::GUISkin> guiSkin;
  std::string lookupSkin = "guiSkinGlobal";
  platform::Color brightnessTint = white;

  // The screen manager created last, or nullptr.
  static ScreenManager* Instance() { return instance_.get(); }

  static void SetGUISkin();
  void SetSkin();
  void SetFontScale(float scale);
  void IncreaseFontScale();
  void DecreaseFontScale();
  platform::Color GuiColor(platform::Color color) const;

  static bool IsWorldHidden() { return static_cast<bool>(hiddenCam_); }
  static void HideWorld();
  static void ShowWorld();
  static float HiddenFarClipPlane() { return hiddenFarClipPlane_; }

  static platform::Vector2 GetScrollPos(platform::Vector2 oldScrollPos, platform::Rect area,
                                        platform::Vector2 oldMousePos, float contentHeight);
  static platform::Rect BoundsToScreenRect(const platform::Bounds& bounds);

  // The platform's starting font scale (smaller on tablets, larger on phones).
  static float DefaultFontScale();

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine TrackPointer();

  platform::EventSubscription<float> brightness_;
  platform::RoutineHandle pointerRoutine_ = 0;

  static inline platform::Ref<ScreenManager> instance_;
  static inline platform::Ref<platform::Camera> hiddenCam_;
  static inline float hiddenFarClipPlane_ = 1000.0f;
};

}  // namespace kelvard
