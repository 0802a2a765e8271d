#pragma once

// The platform's analytics as far as the purchase path reports to it: sales
// with their price and receipt, and custom events. Debug builds keep each one
// as a line of analytics.jsonl in the user data folder; release builds send
// nothing anywhere.

#include <string>
#include <utility>
#include <vector>

namespace platform {

class Analytics {
 public:
  struct Event {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
  };

  static void CustomEvent(const Event& event);
  // The receipt is recorded by its hash only: the file is no copy of it.
  static void Transaction(const std::string& productId, double price, const std::string& currency,
                          const std::string& receipt);

  // What was recorded during the run, in order, one JSON text each.
  static std::vector<std::string> Recorded();
  static void Clear();
};

}  // namespace platform
