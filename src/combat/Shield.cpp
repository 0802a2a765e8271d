/*
 * Registers the shield marker with the engine's component registry, nothing more.
 */
#include "combat/Shield.h"

#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(Shield);

}  // namespace kelvard
