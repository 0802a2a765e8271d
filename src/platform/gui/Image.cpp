/*
 * Loads a picture's settings from scene fields and keeps its fill amount in range.
 */
#include "platform/gui/Image.h"

#include <array>
#include <string_view>

#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/UiFields.h"

namespace platform {

KELVARD_COMPONENT(Image);

void Image::SetFillAmount(float amount) { fillAmount_ = math::Clamp01(amount); }

void Image::ApplyFields(const SceneFields& fields) {
  Graphic::ApplyFields(fields);
  fields.Get("texture", texture);
  fields.Get("fillOrigin", fillOrigin);
  fields.Get("fillClockwise", fillClockwise);
  fields.Get("preserveAspect", preserveAspect);
  // Both name lists follow the order of their enums, so a change to one needs the same change in
  // the other.
  static constexpr std::array<std::string_view, 2> kTypes{"Simple", "Filled"};
  static constexpr std::array<std::string_view, 5> kMethods{"Horizontal", "Vertical", "Radial90", "Radial180",
                                                            "Radial360"};
  ui::GetNamedEnum(fields, "type", kTypes, type);
  ui::GetNamedEnum(fields, "fillMethod", kMethods, fillMethod);
  // Read into a local so that the clamp applies: 1.5 in the scene is stored as 1.
  float amount = fillAmount_;
  fields.Get("fillAmount", amount);
  SetFillAmount(amount);
}

}  // namespace platform
