#pragma once

#include <memory>
#include <string>

#include "platform/engine/Material.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "presentation/GenericButton.h"

namespace platform {
class ModelRenderer;
class TextMesh;
}  // namespace platform

namespace kelvard {

// A tappable 3D perk button of character creation: the perk's name with its
// price in epic points, or a lock mark, and a selected, normal and locked look.
//
// Scene data (all optional): `textObject` (path of a TextMesh; the first
// TextMesh of the object or its children when not set), `selectedMat`,
// `defaultMat`, `highlightMat` (material resource paths; `defaultMat` is the
// renderer's material when not set), `textDefaultColor`, `textSelectedColor`,
// `textLockedColor` (colours), `selectedMesh` (a model name), and the base
// button's `message` and `sound`. The look is drawn by the ModelRenderer of the
// object (or of its first child that has one).
class PerkButton : public GenericButton {
 public:
  // The lock glyph of the game's font, then a blank.
  static constexpr const char* kLockMark = "\u00a8 ";

  platform::Ref<platform::TextMesh> textObject;
  std::string id;
  std::shared_ptr<platform::Material> selectedMat;
  std::shared_ptr<platform::Material> defaultMat;
  // Kept for the scene; the perk button shows no highlight.
  std::shared_ptr<platform::Material> highlightMat;
  platform::Color textDefaultColor{1, 1, 1, 1};
  platform::Color textSelectedColor{0, 0, 0, 1};
  platform::Color textLockedColor{0.5f, 0.5f, 0.5f, 1};
  bool isSelected = false;
  bool isLocked = false;
  // Model names; normalMesh is the model the button had when it was made.
  std::string selectedMesh;
  std::string normalMesh;

  // Shows the perk: locked for the account's total glory, else its name and price.
  void Init(const std::string& perkId);
  void Lock();
  void Unlock();
  void Select();
  void UnSelect();

  // The tap: the base button's, then the normal look again unless selected.
  void OnMouseUpAsButtonCustom() override;

  void Awake() override;
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

  // The label as shown (empty without a text object).
  std::string Label() const;

 private:
  platform::ModelRenderer* Renderer() const;
  void TakeNormalLook();
  void ShowMaterial(const std::shared_ptr<platform::Material>& material);
  void ShowMesh(const std::string& mesh);
  void SetLabel(const std::string& text);
  void SetTextColor(platform::Color color);
  std::string PerkName() const;

  bool normalLookTaken_ = false;
};

}  // namespace kelvard
