/*
 * Decides whether a control may be used, from its own flag and the canvas groups' effect, and
 * reads its caption, which is empty when no Text is found.
 */
#include "platform/gui/Selectable.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Text.h"

namespace platform {

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::EffectOn(gameObject()).interactable; }

std::string Selectable::Caption() const {
  const Text* t = gameObject().GetComponentInChildren<Text>();
  return t ? t->ShownText() : std::string();
}

void Selectable::ApplyFields(const SceneFields& fields) { fields.Get("interactable", interactable); }

}  // namespace platform
