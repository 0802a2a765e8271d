/*
 * Folds the enabled groups from an object up through its ancestors into one effect.
 */
#include "platform/gui/CanvasGroup.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(CanvasGroup);

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& object) {
  Effect e;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    e.alpha *= g->alpha;
    e.interactable = e.interactable && g->interactable;
    e.blocksRaycasts = e.blocksRaycasts && g->blocksRaycasts;
    // Tested after this group is folded in: 0.5 inside 0.5 gives 0.25, but stays 0.5 when the
    // inner group ignores its parents.
    if (g->ignoreParentGroups) break;
  }
  return e;
}

void CanvasGroup::ApplyFields(const SceneFields& fields) {
  fields.Get("alpha", alpha);
  fields.Get("interactable", interactable);
  fields.Get("blocksRaycasts", blocksRaycasts);
  fields.Get("ignoreParentGroups", ignoreParentGroups);
}

}  // namespace platform
