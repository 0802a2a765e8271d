#pragma once

namespace kelvard {

// The store screen's pages; openers pass Main, EpicPoints, SilverCoins or EpicPointsToSilverCoins.
class StoreInstanceManager {
 public:
  enum class Page : int { Main = 0, EpicPoints = 1, SilverCoins = 2, EpicPointsToSilverCoins = 3, Confirmation = 4, Processing = 5 };
};

}  // namespace kelvard
