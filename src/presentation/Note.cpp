#include "presentation/Note.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace kelvard {

KELVARD_COMPONENT(Note);

// There is no scene editor in the running game, so a note always goes.
void Note::Awake() { platform::GameObject::Destroy(*this); }

void Note::ApplyFields(const platform::SceneFields& fields) { fields.Get("text", text); }

}  // namespace kelvard
