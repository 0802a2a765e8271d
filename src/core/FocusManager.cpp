/*
 * Passes focus changes on to GameStats, dropping repeated reports of the same state.
 */
#include "core/FocusManager.h"

#include "core/GameStats.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(FocusManager);

void FocusManager::OnApplicationFocus(bool focus) {
  // focused_ starts false, so a loss reported before the first gain is ignored.
  if (focus && !focused_) {
    focused_ = true;
    GameStats::OnGainFocus();
  } else if (!focus && focused_) {
    focused_ = false;
    GameStats::OnLoseFocus();
  }
}

}  // namespace kelvard
