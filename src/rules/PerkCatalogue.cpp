/*
 * Reads perk records from pipe-separated text and keeps them in file order with an index from id
 * to position. Parse cuts the text into lines, filters them by field count, hands the rest to
 * ParseFields and stores the result through Add. A bad line becomes an entry in the returned fault
 * list and reading goes on with the next one. Some faults are only warnings, and the record is
 * still stored.
 */
#include "rules/PerkCatalogue.h"

#include <string>
#include <utility>

#include "core/StringSplit.h"

namespace kelvard {

namespace {

// Turns a backslash followed by n into one line break. A backslash before another character, or at
// the very end, is copied unchanged.
std::string UnescapeLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

// The pointer refers into records_, so a later Add may invalidate it when the vector grows, and
// Clear does so too.
const Perk* PerkCatalogue::Find(const std::string& id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &records_[it->second];
}

bool PerkCatalogue::Add(Perk perk) {
  if (index_.contains(perk.id)) return false;
  // The size before the push is the new record's position. This must come before the move below,
  // which takes the id out of perk.
  index_.emplace(perk.id, records_.size());
  records_.push_back(std::move(perk));
  return true;
}

void PerkCatalogue::Clear() {
  records_.clear();
  index_.clear();
}

// Fills a local record and assigns out at the end, so a refused line leaves out untouched.
bool PerkCatalogue::ParseFields(const std::vector<std::string>& fields, Perk& out, std::string& error) {
  if (fields.size() < static_cast<std::size_t>(kFieldCount)) {
    error = "needs " + std::to_string(kFieldCount) + " fields";
    return false;
  }
  Perk perk;
  perk.id = fields[0];
  if (perk.id.empty()) {
    error = "empty perk id";
    return false;
  }
  const auto effect = ParseEffectType(fields[4]);
  if (!effect) {
    error = "unknown effect type \"" + fields[4] + "\"";
    return false;
  }
  const auto condition = ParseCondition(fields[5]);
  if (!condition) {
    error = "unknown condition \"" + fields[5] + "\"";
    return false;
  }
  // A category or tier that is not a number keeps the default of Perk here; Parse reports it and
  // still stores the record.
  if (auto category = text::ParseInt(fields[1])) perk.category = static_cast<Perk::Category>(*category);
  if (auto tier = text::ParseInt(fields[2])) {
    if (*tier < kLowestTier || *tier > kHighestTier) {
      error = "tier " + fields[2] + " is outside " + std::to_string(kLowestTier) + " to " + std::to_string(kHighestTier);
      return false;
    }
    perk.tier = *tier;
  }
  perk.name = fields[3];
  perk.effectType = *effect;
  perk.condition = *condition;
  perk.requiredPerks.clear();
  if (!fields[6].empty()) perk.requiredPerks.push_back(fields[6]);
  if (!fields[7].empty()) perk.requiredPerks.push_back(fields[7]);
  perk.description = UnescapeLineBreaks(fields[8]);
  perk.epicCost = text::ParseInt(fields[9]).value_or(0);
  perk.gameVersion = fields[10];
  // Takes the whole record, so it runs after the other fields are set.
  perk.strength = Perk::GetEffectStrength(perk);
  out = std::move(perk);
  return true;
}

std::vector<PerkCatalogueFault> PerkCatalogue::Parse(std::string_view text, const std::string& sourceName) {
  std::vector<PerkCatalogueFault> faults;
  auto report = [&](int line, std::string message) {
    faults.push_back(PerkCatalogueFault{sourceName, line, std::move(message)});
  };

  int lineNumber = 0;
  std::size_t start = 0;
  // A text ending in a line break gives one last empty line; setting start to size plus 1 then
  // ends the loop.
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() + 1 : end + 1;
    ++lineNumber;
    // Files saved with Windows line ends still read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with("//")) continue;

    std::vector<std::string> fields = text::Split(line, "|", false);
    if (fields.size() <= 4) continue;
    if (fields.size() != static_cast<std::size_t>(kFieldCount)) {
      report(lineNumber, "incorrect number of fields in " + sourceName + " " + std::to_string(fields.size()) +
                             " instead of " + std::to_string(kFieldCount));
      if (fields.size() < static_cast<std::size_t>(kFieldCount)) continue;
    }

    Perk perk;
    std::string error;
    if (!ParseFields(fields, perk, error)) {
      report(lineNumber, error);
      continue;
    }
    const int category = static_cast<int>(perk.category);
    if (!text::ParseInt(fields[1])) {
      report(lineNumber, "category \"" + fields[1] + "\" is not a number");
    } else if (category < 0 || category >= Perk::kCategoryCount) {
      report(lineNumber, "unknown category " + std::to_string(category));
    }
    if (!text::ParseInt(fields[2])) report(lineNumber, "tier \"" + fields[2] + "\" is not a number");
    if (!text::ParseInt(fields[9])) report(lineNumber, "epic cost \"" + fields[9] + "\" is not a number");

    // Copied because Add takes the perk by move, and the message still needs the id.
    const std::string id = perk.id;
    if (!Add(std::move(perk))) report(lineNumber, "duplicate perk id \"" + id + "\"");
  }
  return faults;
}

}  // namespace kelvard
