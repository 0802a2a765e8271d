/*
 * Checks the templates that generic opponents are generated from and appends each problem to the
 * caller's fault list. A file that is absent or won't parse ends the check early; after that,
 * faults accumulate, so one run reports as many as it can. The perk catalogue has to be loaded
 * before the loop over the templates, which looks up forced perks in it.
 */
#include "GenericCharacterChecks.h"

#include <map>
#include <string>

#include "career/GenericCharactersAsset.h"
#include "career/GenericOpponent.h"
#include "core/StringSplit.h"
#include "platform/engine/Resources.h"
#include "rules/Perk.h"

namespace kelvard::tools {
namespace {

// Both ends are inclusive, so 9001 and 9100 pass while 9000 and 9101 are faults.
constexpr int kFirstId = 9001;
// Templates keep below the unique characters, which start at 9101.
constexpr int kLastId = 9100;
constexpr int kLeastTemplates = 24;

}  // namespace

void CheckGenericCharacters(const std::filesystem::path& root, std::vector<ContentFault>& faults) {
  const std::string file = std::string(GenericCharactersAsset::kResourcePath) + ".json";
  const auto fault = [&](std::string where, std::string message) {
    faults.push_back({file, std::move(where), std::move(message)});
  };
  // The asset is found through platform::Resources; root serves only to look for the Adventures
  // folder. Without that folder a missing file is no fault.
  const auto resolved = platform::Resources::Resolve(GenericCharactersAsset::kResourcePath);
  if (!resolved) {
    if (std::filesystem::exists(root / "Adventures")) fault("", "missing: fights against generic opponents need it");
    return;
  }
  const auto document = platform::Resources::LoadJson(GenericCharactersAsset::kResourcePath);
  if (!document) {
    fault("", "not valid JSON");
    return;
  }
  Perk::LoadPerks();  // the catalogue of the data being checked
  std::vector<std::string> readFaults;
  const auto asset = GenericCharactersAsset::FromJson(*document, &readFaults);
  for (auto& f : readFaults) fault("genericOpponents", std::move(f));
  if (static_cast<int>(asset.genericOpponents.size()) < kLeastTemplates) {
    fault("genericOpponents", "only " + std::to_string(asset.genericOpponents.size()) + " templates, at least " +
                                  std::to_string(kLeastTemplates) + " wanted");
  }
  std::map<int, std::size_t> ids;
  std::map<std::string, int> names;
  for (std::size_t i = 0; i < asset.genericOpponents.size(); ++i) {
    const GenericOpponentData& t = asset.genericOpponents[i];
    const std::string where = "genericOpponents[" + std::to_string(i) + "] (id " + std::to_string(t.id) + ")";
    if (t.id < kFirstId || t.id > kLastId) {
      fault(where, "id outside the templates' range " + std::to_string(kFirstId) + "-" + std::to_string(kLastId));
    }
    // emplace keeps the first entry, so if templates 0, 2 and 5 share an id, 2 and 5 both point
    // back to 0.
    if (const auto [it, fresh] = ids.emplace(t.id, i); !fresh) {
      fault(where, "id also used by genericOpponents[" + std::to_string(it->second) + "]");
    }
    const std::string name = t.GetDummyName();
    // Templates count as the same when their dummy names match, even if their ids differ.
    if (const auto [it, fresh] = names.emplace(name, t.id); !fresh) {
      fault(where, "the same template as id " + std::to_string(it->second) + " (" + name + ")");
    }
    for (const auto& perk : t.forcedPerks) {
      if (!Perk::Find(perk)) fault(where + ".forcedPerks", "unknown perk \"" + perk + "\"");
    }
    for (const auto& word : t.special) {
      // Each part between underscores is checked alone, so "a_b" can give two faults.
      for (const auto& part : text::Split(word, "_", true)) {
        if (!GenericOpponent::ReadsWord(part)) {
          fault(where + ".special", "\"" + part + "\" is no word the generator reads");
        }
      }
    }
  }
}

}  // namespace kelvard::tools
