#pragma once

#include "platform/engine/Event.h"
#include "platform/gui/Selectable.h"

namespace platform {

// A retained-UI button; its caption is the Text below it.
class Button : public Selectable {
 public:
  Event<> onClick;

  // Raises onClick when the button is interactable.
  void Click() override;
};

}  // namespace platform
