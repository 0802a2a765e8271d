/*
 * Passes AudioListener to the component macro; its state is static, in the header.
 */
#include "platform/audio/AudioListener.h"

#include "platform/engine/ComponentRegistry.h"

namespace platform {

KELVARD_COMPONENT(AudioListener);

}  // namespace platform
