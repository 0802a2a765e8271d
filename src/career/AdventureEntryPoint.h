#pragma once

#include <string>

#include "career/Adventure.h"
#include "core/Gender.h"

namespace kelvard {

// The offer of one adventure on one map slot. The id is also the adventure's
// id: its screens live in the adventure asset of that id.
struct AdventureEntryPoint {
  int id = 0;
  std::string adventureName;
  int weight = 0;
  int screenId = 0;
  // Region offset plus the slot index in the region scene.
  int giverId = 0;
  std::string requirementPerk;
  Adventure::Tag requirementTag = Adventure::Tag::Nothing;
  int requirementChoice = 0;
  std::string requirementMemory;
  int requirementMoney = 0;
  Gender genderSpecific = Gender::Undefined;
  std::string exclusionPerk;
  Adventure::Tag exclusionTag = Adventure::Tag::Nothing;
  int exclusionChoice = 0;
  std::string exclusionMemory;
  int minLevel = 0;
  int maxLevel = 0;
  bool repeatable = false;

  // Whether the current character and career may be offered this adventure.
  bool RequirementsMet() const;
};

}  // namespace kelvard
