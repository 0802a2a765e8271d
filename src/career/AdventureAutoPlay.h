#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "career/RegionId.h"
#include "platform/engine/Component.h"

namespace kelvard {

// The developer's self-playing life (debug builds): opens a named adventure
// once the game has started, and with auto-choose presses one button of each
// page by a draw from the gameplay stream; in a region with the overlay closed
// it starts a placed adventure or travels to a region that offers some.
// It plays the way a keen player does: a region that has just opened is
// visited first, stories come before roads, and a page is answered rather
// than put off whenever it offers an answer.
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
  // Of those, the ones a keen player draws from: a button that only puts the
  // page off ("I'll think about it...", the pre-fight "Back") is left out
  // while anything else is offered.
  static std::vector<std::string> PreferredCaptions(std::vector<std::string> captions);

  void Update() override;

 private:
  bool InRegionScene() const;
  bool OverlayOpen() const;
  void ActInRegion();
  void PressAButton();
  std::optional<RegionId> RegionNotYetVisited() const;
  int framesWaited_ = 0;
  std::set<RegionId> visited_;
};

}  // namespace kelvard
