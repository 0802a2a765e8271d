#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace kelvard {

// The developer's self-playing life (debug builds): opens a named adventure
// once the game has started, and with auto-choose presses one button of each
// page by a draw from the gameplay stream; in a region with the overlay closed
// it starts a placed adventure or travels to a region that offers some.
class AdventureAutoPlay : public platform::Component {
 public:
  static constexpr int kFramesBetweenActions = 12;

  // The adventure to open once a region scene is up (the resume wins when it opens one).
  std::optional<int> adventureId;
  bool autoChoose = false;

  // Made on its own persistent object; nullptr when nothing is asked of it.
  static AdventureAutoPlay* Install(std::optional<int> adventureId, bool autoChoose);

  // The captions that a draw may press in the last GUI pass.
  static std::vector<std::string> PressableCaptions();

  void Update() override;

 private:
  bool InRegionScene() const;
  bool OverlayOpen() const;
  void ActInRegion();
  void PressAButton();
  int framesWaited_ = 0;
};

}  // namespace kelvard
