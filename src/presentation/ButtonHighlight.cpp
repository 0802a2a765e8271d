/*
 * Switches a renderer between two looks through one flag. Messages from TouchToMouseEvent raise or
 * lower highlight, and Update shows the matching look each frame and then decides whether the flag
 * survives. Start fills in what the scene left out of the default look.
 */
#include "presentation/ButtonHighlight.h"

#include "platform/engine/ComponentRegistry.h"
#include "presentation/TouchToMouseEvent.h"

namespace kelvard {

KELVARD_COMPONENT(ButtonHighlight);

namespace {
std::optional<ButtonHighlight::Material> ReadMaterial(const platform::Json* spec) {
  if (!spec || !spec->is_object()) return std::nullopt;
  ButtonHighlight::Material m;
  platform::SceneFields fields(*spec, {});
  fields.Get("color", m.color);
  fields.Get("texture", m.texture);
  return m;
}
}  // namespace

// With highlightAlways the press and release messages are ignored and kMouse alone raises the
// flag. Without it, kMouse does nothing.
ButtonHighlight::ButtonHighlight() {
  RegisterMessage(TouchToMouseEvent::kMouseDown, [this](const std::any&) {
    if (!highlightAlways) highlight = true;
  });
  RegisterMessage(TouchToMouseEvent::kMouseUp, [this](const std::any&) {
    if (!highlightAlways) highlight = false;
  });
  RegisterMessage(TouchToMouseEvent::kMouse, [this](const std::any&) {
    if (highlightAlways) highlight = true;
  });
}

void ButtonHighlight::Start() {
  if (!objectRenderer) objectRenderer = GetComponent<platform::ModelRenderer>();
  if (!objectRenderer) return;
  filter = objectRenderer;
  // The renderer's present look is saved before Update first changes it; otherwise there would be
  // nothing to return to after a highlight.
  if (!defaultMat) defaultMat = Material{objectRenderer->color, objectRenderer->texture};
  if (defaultMesh.empty()) defaultMesh = filter->model;
}

// A missing material or an empty mesh name leaves that part as it is, so a button may change only
// its colour or only its model.
void ButtonHighlight::ShowLook(const std::optional<Material>& material, const std::string& mesh) {
  if (objectRenderer && material) {
    objectRenderer->color = material->color;
    objectRenderer->texture = material->texture;
  }
  if (filter && !mesh.empty()) filter->model = mesh;
}

void ButtonHighlight::Update() {
  if (highlight) {
    ShowLook(highlightMat, highlightMesh);
  } else {
    ShowLook(defaultMat, defaultMesh);
  }
  // With highlightAlways the flag lasts for one Update and must be raised again by the next
  // kMouse. Otherwise it falls once the pointer is up, even if no kMouseUp came.
  if (highlightAlways || !TouchToMouseEvent::PointerHeld()) highlight = false;
}

void ButtonHighlight::ApplyFields(const platform::SceneFields& fields) {
  if (auto m = ReadMaterial(fields.Find("defaultMat"))) defaultMat = m;
  if (auto m = ReadMaterial(fields.Find("highlightMat"))) highlightMat = m;
  objectRenderer = fields.ComponentRef<platform::ModelRenderer>("objectRenderer");
  fields.Get("defaultMesh", defaultMesh);
  fields.Get("highlightMesh", highlightMesh);
  fields.Get("highlightAlways", highlightAlways);
}

}  // namespace kelvard
