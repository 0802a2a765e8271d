#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace kelvard {

// The developer option --open (debug builds): once loading has finished, in
// the --scene scene when one was asked for, opens the store at a page or the
// game services' achievements or leaderboards, the news panel or the promo code panel, once.
class DeveloperOpen : public platform::Component {
 public:
  std::string what;

  static DeveloperOpen* Install(const std::string& what);
  void Update() override;

 private:
  int readyFrames_ = 0;
};

}  // namespace kelvard
