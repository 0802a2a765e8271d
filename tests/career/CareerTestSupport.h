#pragma once

// A data root for the career screens' tests: the shipped catalogues, skins and
// pictures, and an empty "GameLoader" scene, so that finishing the splash
// (which saves need) loads nothing of the real game.

#include <filesystem>

#include "core/CoreTestSupport.h"
#include "platform/os/Dispatcher.h"

namespace kelvard::test {

inline void FillCareerDataRoot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  for (const char* folder : {"Perks", "Equipment", "GuiSkins", "Adventures", "Textures", "GameServices"}) {
    const fs::path from = ShippedDataRoot() / folder;
    if (fs::exists(from)) fs::copy(from, root / folder, fs::copy_options::recursive);
  }
  WriteScene(root, "GameLoader", 1);
}

// Runs the main-thread queue each frame, as the game does (the purchase
// and game services answer through it).
inline void PumpDispatcher(TestEngine& engine) {
  engine.engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate, [] { platform::MainThreadDispatcher::RunPending(); });
}

}  // namespace kelvard::test
