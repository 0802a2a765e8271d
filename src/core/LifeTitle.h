#pragma once

#include <string>
#include <utility>

namespace kelvard {

// The title and glory that name a finished life. Not part of the saved game:
// after a load a career has no title.
struct LifeTitle {
  std::string title;
  int glory = 0;

  LifeTitle() = default;
  LifeTitle(std::string title_, int glory_) : title(std::move(title_)), glory(glory_) {}

  bool operator==(const LifeTitle&) const = default;
};

}  // namespace kelvard
