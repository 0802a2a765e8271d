#pragma once

#include <string>

namespace kelvard {

// Which of the five older slot files was written last. Its state lives in the
// plain settings store; the index key's presence says that slot files exist.
class SaveSlotCycler {
 public:
  static constexpr const char* saveId = "save";
  static constexpr const char* kCurrentSlotIndexKey = "SaveSlotCycler_currentSlotIndex";
  static constexpr const char* kRemovedKey = "SaveSlotCycler_Removed";
  static constexpr int kSlotCount = 5;

  static void Init();
  static int CurrentSlotIndex();
  // Stores the index wrapped into 0..4: below 0 becomes 4, above 4 becomes 0.
  static void SetCurrentSlotIndex(int index);
  static bool HasSaveSlot();
  static std::string GetCurrentSaveSlot();
  static void NextSlot();
  static void PreviousSlot();
  static std::string GetNextSaveSlot();
  static std::string GetPreviousSlot();
  // Forgets the slots for good: the index key goes, the removed flag is set.
  static void Clear(bool permanently = true);
  // Reads the stored index again on next use (a new run, tests).
  static void Reset() { initDone = false; }

 private:
  static void EnsureInit();

  static inline int currentSlotIndex = 0;
  static inline bool initDone = false;
};

}  // namespace kelvard
