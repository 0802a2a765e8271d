#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Marks a shield item model.
class Shield : public platform::Component {};

}  // namespace kelvard
