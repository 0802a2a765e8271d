#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/Perk.h"

namespace kelvard {

// A fault found while reading a catalogue text.
struct PerkCatalogueFault {
  std::string source;  // the resource or file name
  int line = 0;        // 1-based
  std::string message;
};

// The perk catalogue: records keyed by id, kept in the order they were read.
class PerkCatalogue {
 public:
  static constexpr int kFieldCount = 11;
  // The tiers a perk can have; a line with another is refused.
  static constexpr int kLowestTier = 1;
  static constexpr int kHighestTier = 4;

  const Perk* Find(const std::string& id) const;
  bool Contains(const std::string& id) const { return Find(id) != nullptr; }
  // Adds the record; a second record with a known id is refused (false).
  bool Add(Perk perk);
  void Clear();

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  std::vector<Perk>::const_iterator begin() const { return records_.begin(); }
  std::vector<Perk>::const_iterator end() const { return records_.end(); }
  const std::vector<Perk>& records() const { return records_; }

  // Reads one catalogue text into this catalogue. Comment lines ("//") and
  // lines of four fields or fewer are skipped silently; a line with another
  // count than 11 that still has at least 5, an effect type or condition that
  // names no value and a repeated id are reported and the line is skipped,
  // except that a line with more than 11 fields is read from its first 11.
  // Returns the faults found (never throws).
  std::vector<PerkCatalogueFault> Parse(std::string_view text, const std::string& sourceName);

  // Builds the record of one line's fields (at least 11).
  static bool ParseFields(const std::vector<std::string>& fields, Perk& out, std::string& error);

 private:
  std::vector<Perk> records_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace kelvard
