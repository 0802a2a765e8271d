#pragma once

#include <string>
#include <vector>

namespace kelvard {

// The perk and item ids the game's code and fixed tables name, each with
// where it is named, so the shipped content can be checked against them.
class ContentReferences {
 public:
  struct Reference {
    std::string id;
    std::string where;
  };

  // Perk ids that must be in the perk catalogue.
  static std::vector<Reference> PerkIds();
  // Building ids, which must be catalogue perks of category Home.
  static std::vector<Reference> BuildingIds();
  // Item ids that must have an item perk and a model record.
  static std::vector<Reference> ItemIds();
};

}  // namespace kelvard
