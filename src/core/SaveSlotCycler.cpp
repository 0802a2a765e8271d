/*
 * Keeps the number of the current save slot in PlayerSettings and turns it into names such as
 * "save-3". The index is read on first use and then held in static members, and
 * SetCurrentSlotIndex writes each change back at once. The stepping methods go through that
 * setter, while HasSaveSlot and Clear work on the settings keys directly.
 */
#include "core/SaveSlotCycler.h"

#include "platform/engine/Log.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {
namespace {

// This is no modulo: whatever lies past one end lands on the other. Stepping on from 4 gives 5 and
// so 0, but 7 also gives 0 and -3 gives 4.
int Wrapped(int index) {
  if (index < 0) return SaveSlotCycler::kSlotCount - 1;
  if (index >= SaveSlotCycler::kSlotCount) return 0;
  return index;
}

}  // namespace

void SaveSlotCycler::Init() {
  currentSlotIndex = Wrapped(platform::PlayerSettings::GetInt(kCurrentSlotIndexKey, 0));
  initDone = true;
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("SaveSlotCycler init done, loaded " + std::to_string(currentSlotIndex) +
                         " as current save slot.");
  }
}

void SaveSlotCycler::EnsureInit() {
  if (!initDone) Init();
}

int SaveSlotCycler::CurrentSlotIndex() {
  EnsureInit();
  return currentSlotIndex;
}

void SaveSlotCycler::SetCurrentSlotIndex(int index) {
  EnsureInit();
  currentSlotIndex = Wrapped(index);
  platform::PlayerSettings::SetInt(kCurrentSlotIndexKey, currentSlotIndex);
}

bool SaveSlotCycler::HasSaveSlot() {
  using platform::PlayerSettings;
  const int removed = PlayerSettings::GetInt(kRemovedKey, 0);
  const bool hasIndex = PlayerSettings::HasKey(kCurrentSlotIndexKey);
  platform::Debug::Log(std::string("SaveSlotCycler.HasSaveSlot=") + (hasIndex ? "True" : "False") +
                       " removed=" + std::to_string(removed));
  return removed != 1 && hasIndex;
}

std::string SaveSlotCycler::GetCurrentSaveSlot() { return std::string(saveId) + "-" + std::to_string(CurrentSlotIndex()); }

void SaveSlotCycler::NextSlot() { SetCurrentSlotIndex(CurrentSlotIndex() + 1); }

void SaveSlotCycler::PreviousSlot() { SetCurrentSlotIndex(CurrentSlotIndex() - 1); }

std::string SaveSlotCycler::GetNextSaveSlot() {
  NextSlot();
  return GetCurrentSaveSlot();
}

std::string SaveSlotCycler::GetPreviousSlot() {
  PreviousSlot();
  return GetCurrentSaveSlot();
}

void SaveSlotCycler::Clear(bool /*permanently*/) {
  using platform::PlayerSettings;
  if (!PlayerSettings::HasKey(kCurrentSlotIndexKey)) return;
  platform::Debug::Log("SaveSlotCycler.Clear()");
  PlayerSettings::DeleteKey(kCurrentSlotIndexKey);
  // Nothing in this class resets the flag, so HasSaveSlot stays false even after
  // SetCurrentSlotIndex stores the index key again.
  PlayerSettings::SetInt(kRemovedKey, 1);
}

}  // namespace kelvard
