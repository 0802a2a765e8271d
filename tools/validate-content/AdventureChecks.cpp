/*
 * Cross-checks the story content below the data root and appends what is wrong to the caller's
 * fault list, going on after a fault so that one run reports as much as it can. AdventureCheck
 * first reads templates, characters, entry points and adventures into containers keyed by id, and
 * checks the references between them afterwards, so a record may name another that is read later.
 * The game's own asset loaders turn the JSON into records, and the error lines they log meanwhile
 * are captured as faults. Screens and choices are indexed by pointer or place into the loaded
 * adventures, which therefore stay in memory for the whole run.
 */
#include "AdventureChecks.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <sstream>
#include <string>

#include "career/AdventureAsset.h"
#include "career/AdventureChoice.h"
#include "career/AdventureEntryPoint.h"
#include "career/AdventureEntrypointAsset.h"
#include "career/CharacterDataAsset.h"
#include "career/ContentReader.h"
#include "career/Region.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/json/Json.h"
#include "rules/Equipment.h"
#include "rules/Perk.h"
#include "rules/PerkCatalogue.h"

namespace fs = std::filesystem;

namespace kelvard::tools {
namespace {

// Looked up as an entry point id in CheckFixedContent. The fault texts there spell out 45 and 122
// as words, so a change to either constant has to be made in those texts too.
constexpr int kFirstAdventure = 45;
constexpr int kTournamentScreen = 122;
// Choice ids that the tournament's screen must carry. CheckFixedContent wants each to be a fight
// whose next screen is the tournament's screen again.
constexpr std::array<int, 3> kTournamentFights{AdventureChoice::EternalTournamentEasy,
                                               AdventureChoice::EternalTournamentMedium,
                                               AdventureChoice::EternalTournamentHard};

// Binary mode keeps the bytes as stored, which the PNG check needs. No value means the file could
// not be opened; an empty file gives an empty text instead, which then fails as JSON or as a
// picture.
std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The id in a file name "<prefix><id>.json"; none for any other name.
std::optional<int> IdInName(const fs::path& file, std::string_view prefix) {
  const std::string stem = file.stem().string();
  // A name that is the bare prefix is refused here too, hence "<=": "Character_" holds no id.
  if (stem.size() <= prefix.size() || stem.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string digits = stem.substr(prefix.size());
  // Nine digits at most keeps stoi inside an int: 999999999 fits, while ten digits could overflow
  // and throw. Signs and spaces fail the digit test. Leading zeros pass, so "007" gives 7.
  if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return std::nullopt;
  return std::stoi(digits);
}

// A folder that does not exist gives an empty list and no fault, so the Read methods simply have
// nothing to loop over. Subfolders are not entered.
std::vector<fs::path> JsonFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // Directory iteration has no fixed order. Sorting makes the faults come out alike on each run
  // and settles which of two records with the same id counts as the first.
  std::sort(files.begin(), files.end());
  return files;
}

// A region owns the ten slots that start at its offset: with an offset of 100, the ids 100 to 109
// pass and 110 does not, unless another region starts there.
bool IsMapSlot(int giverId) {
  for (const auto& [region, offset] : Region::entrypointOffsets()) {
    if (giverId >= offset && giverId < offset + 10) return true;
  }
  return false;
}

// Memories are upper-case words joined by "_".
bool IsMemoryForm(const std::string& memory) {
  // The empty test has to come first, since front() and back() need at least one character.
  if (memory.empty() || memory.front() == '_' || memory.back() == '_') return false;
  // The cast to unsigned char matters: isupper and isdigit are undefined for negative values,
  // which a plain char can hold for non-ASCII text.
  return std::all_of(memory.begin(), memory.end(),
                     [](unsigned char c) { return std::isupper(c) || std::isdigit(c) || c == '_'; });
}

// Lowers the first letter alone before the lookup: "King" becomes "king" and passes, "KING"
// becomes "kING" and fails. The empty token of a "[]" is refused before lower[0] is touched.
bool IsKnownToken(const std::string& token) {
  static const std::set<std::string> kTokens{"man", "he", "his", "him", "brother", "wife", "son", "king"};
  if (token.empty()) return false;
  std::string lower = token;
  lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  return kTokens.contains(lower) && token.substr(1) == lower.substr(1);
}

// Where a record was first met, kept so that the fault of a later duplicate can point back to it.
struct Place {
  std::string file;
  std::string where;
};

// The adventure is the id from the file name; CheckChoice compares it to refuse a jump into
// another story. The screen pointer looks into an asset owned by adventures_ and is valid as long
// as that map holds it.
struct ScreenInfo {
  int adventure = 0;
  Place place;
  const AdventureScreen* screen = nullptr;
};

// Holds the state of a single run. The containers are never cleared, so calling Run twice on one
// object would report the ids of the first pass as duplicates.
class AdventureCheck {
 public:
  // The fault list is the caller's and must outlive this object; new faults go behind those
  // already in it.
  AdventureCheck(fs::path root, std::vector<ContentFault>& faults) : root_(std::move(root)), faults_(faults) {}

  // The order counts. ReadCharacters compares its ids with templates_, so templates come first,
  // and the Check methods look up ids from all four readers, so they follow the last of these.
  void Run() {
    // When ContentValidator runs this, its CheckPerks has normally put the data folder's catalogue
    // in place already, and that one is used. Loading is for the case that no perks are there.
    if (Perk::perks().empty()) Perk::LoadPerks();
    ReadTemplates();
    ReadCharacters();
    ReadEntryPoints();
    ReadAdventures();
    // Both must be empty to stop here. With entry points but no adventures, or the reverse, the
    // checks go on and report the missing half.
    if (entryPoints_.empty() && adventures_.empty()) return;  // No stories shipped: nothing to tie together.
    CheckEntryPoints();
    CheckAdventures();
    CheckFixedContent();
  }

 private:
  // Expects a path already made relative to the root, as Relative returns it.
  void Fault(const std::string& file, std::string where, std::string message) {
    faults_.push_back(ContentFault{file, std::move(where), std::move(message)});
  }

  // Forward slashes on all platforms. The same text is handed to the loaders as the asset's name,
  // and WithLoaderFaults finds their log lines by it, so the two must not differ.
  std::string Relative(const fs::path& file) const { return fs::relative(file, root_).generic_string(); }

  // Reads a file's JSON; the loader's refusals of single fields become faults of that file.
  template <class Read>
  void WithLoaderFaults(const std::string& file, Read read) {
    // Listens to the log while read runs and takes error lines that begin with this file's name.
    // "A.json: screens[0].id: bad" becomes the place "screens[0].id" with the message "bad".
    const int token = platform::Debug::AddListener([&](platform::LogLevel level, std::string_view line) {
      if (level != platform::LogLevel::Error) return;
      const std::string prefix = file + ": ";
      if (line.substr(0, prefix.size()) != prefix) return;
      const std::string rest(line.substr(prefix.size()));
      const auto colon = rest.find(": ");
      // Without a second ": " the line names no field, so the whole rest is the message and the
      // place stays empty.
      if (colon == std::string::npos) {
        Fault(file, "", rest);
      } else {
        Fault(file, rest.substr(0, colon), rest.substr(colon + 2));
      }
    });
    read();
    platform::Debug::RemoveListener(token);
  }

  // Reports an unreadable file and broken JSON itself, so callers just skip the file when no value
  // comes back.
  std::optional<platform::Json> Parse(const fs::path& path) {
    const auto text = ReadFile(path);
    std::string error;
    auto json = text ? platform::json::TryParse(*text, &error) : std::nullopt;
    if (!json) Fault(Relative(path), "", text ? "not valid JSON: " + error : "cannot be read");
    return json;
  }

  void ReadTemplates() {
    const fs::path file = root_ / "Adventures" / "Characters" / "GenericCharacters.json";
    std::error_code ec;
    // A missing template file is no fault by itself: templates_ stays empty, and a fight must then
    // name a unique character.
    if (!fs::exists(file, ec)) return;
    const auto json = Parse(file);
    if (!json) return;
    // find is asked of an object only; for any other kind of JSON, list is end(), and the test
    // below turns both cases into the same fault.
    const auto list = json->is_object() ? json->find("genericOpponents") : json->end();
    if (!json->is_object() || list == json->end() || !list->is_array()) {
      Fault(Relative(file), "genericOpponents", "missing or not a list of templates");
      return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
      const auto& entry = (*list)[i];
      const std::string where = "genericOpponents[" + std::to_string(i) + "].id";
      if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_number_integer()) {
        Fault(Relative(file), where, "a template needs a whole-number id");
        continue;
      }
      const int id = entry["id"].get<int>();
      // insert tells in its second member whether the id was new. A repeated id is reported and
      // the set stays as it was.
      if (!templates_.insert(id).second) Fault(Relative(file), where, "template id " + std::to_string(id) + " is listed twice");
    }
  }

  void ReadCharacters() {
    for (const fs::path& path : JsonFilesIn(root_ / "Adventures" / "Characters")) {
      // The template file shares this folder but has its own reader and no id in its name.
      if (path.filename() == "GenericCharacters.json") continue;
      const std::string file = Relative(path);
      const auto idInName = IdInName(path, "Character_");
      if (!idInName) {
        Fault(file, "", "a unique opponent's file is named Character_<id>.json");
        continue;
      }
      const auto json = Parse(path);
      if (!json) continue;
      std::shared_ptr<const CharacterDataAsset> asset;
      WithLoaderFaults(file, [&] { asset = CharacterDataAsset::FromAsset(*json, file); });
      if (!asset) continue;
      const CharacterData& c = asset->character;
      // A differing id is reported but does not drop the character: the id from the file name is
      // what goes into characters_, so choices naming that number do not bring up further faults.
      if (c.id != *idInName) {
        Fault(file, "character.id", "is " + std::to_string(c.id) + " but the file is that of " + std::to_string(*idInName));
      }
      if (templates_.contains(*idInName)) {
        Fault(file, "character.id", std::to_string(*idInName) + " is also a generic template's id; fights would never meet this character");
      }
      if (c.name.empty() || c.name.front() == '_') Fault(file, "character.name", "a unique opponent needs a name not beginning \"_\"");
      for (size_t i = 0; i < asset->homeUpgradeIds.size(); ++i) {
        // Buildings must be found by Perk::Get, while the character's own perks below go through
        // IsPerk, which accepts perks of items too.
        if (!Perk::Get(asset->homeUpgradeIds[i])) {
          Fault(file, "homeUpgradeIds[" + std::to_string(i) + "]", "building \"" + asset->homeUpgradeIds[i] + "\" is not a perk");
        }
      }
      for (size_t i = 0; i < c.perks.size(); ++i) {
        if (!IsPerk(c.perks[i])) Fault(file, "character.perks[" + std::to_string(i) + "]", "perk \"" + c.perks[i] + "\" is not in the catalogue");
      }
      // One loop serves both lists; comparing the pointer tells which field the fault names.
      for (const auto* list : {&c.equipment, &c.selectedEquipment}) {
        for (size_t i = 0; i < list->size(); ++i) {
          if (!IsItem((*list)[i])) {
            Fault(file, std::string("character.") + (list == &c.equipment ? "equipment" : "selectedEquipment") + "[" +
                            std::to_string(i) + "]",
                  "item \"" + (*list)[i] + "\" is not in the catalogue");
          }
        }
      }
      characters_.insert(*idInName);
    }
  }

  void ReadEntryPoints() {
    for (const fs::path& path : JsonFilesIn(root_ / "Adventures" / "Entrypoints")) {
      const std::string file = Relative(path);
      const auto idInName = IdInName(path, "Entrypoint_");
      if (!idInName) {
        Fault(file, "", "an entry point's file is named Entrypoint_<id>.json");
        continue;
      }
      const auto json = Parse(path);
      if (!json) continue;
      std::shared_ptr<const AdventureEntrypointAsset> asset;
      WithLoaderFaults(file, [&] { asset = AdventureEntrypointAsset::FromAsset(*json, file); });
      if (!asset) continue;
      const AdventureEntryPoint& e = asset->entrypoint;
      if (e.id != *idInName) {
        Fault(file, "entrypoint.id", "is " + std::to_string(e.id) + " but the file is that of " + std::to_string(*idInName));
        // Unlike a character, an entry point with a differing id is left out, so it cannot stand
        // in for another adventure. The adventure of the file's number is then reported as not
        // offered, unless another file offers it.
        continue;
      }
      // File names differ, yet ids can meet: "Entrypoint_07.json" and "Entrypoint_7.json" both
      // give 7. The first in sorted order, "07", stays and the other is reported. The record is
      // copied, so the asset itself may go.
      if (!entryPoints_.emplace(e.id, std::make_pair(file, e)).second) {
        Fault(file, "entrypoint.id", "entry point " + std::to_string(e.id) + " is defined twice");
      }
    }
  }

  void ReadAdventures() {
    for (const fs::path& path : JsonFilesIn(root_ / "Adventures" / "Adventures")) {
      const std::string file = Relative(path);
      const auto idInName = IdInName(path, "Adventure_");
      if (!idInName) {
        Fault(file, "", "an adventure's file is named Adventure_<id>.json");
        continue;
      }
      const auto json = Parse(path);
      if (!json) continue;
      std::shared_ptr<const AdventureAsset> asset;
      WithLoaderFaults(file, [&] { asset = AdventureAsset::FromAsset(*json, file); });
      if (!asset) continue;
      // Keyed by the number in the file name. The shared pointer keeps the asset alive, which the
      // screen pointers in screens_ depend on.
      adventures_.emplace(*idInName, std::make_pair(file, asset));
    }
    // Screen and choice ids are unique across every adventure.
    for (const auto& [adventureId, entry] : adventures_) {
      const auto& [file, asset] = entry;
      for (size_t s = 0; s < asset->screens.size(); ++s) {
        const AdventureScreen& screen = asset->screens[s];
        const std::string where = "screens[" + std::to_string(s) + "]";
        // Next-screen values of 0 or below mean that the adventure ends, so a screen with such an
        // id could not be led to.
        if (screen.id <= 0) Fault(file, where + ".id", "a screen needs an id above 0");
        // emplace keeps the first holder of an id and returns it, which gives the fault the
        // earlier place to name.
        if (const auto [it, added] = screens_.emplace(screen.id, ScreenInfo{adventureId, {file, where}, &screen}); !added) {
          Fault(file, where + ".id", "screen id " + std::to_string(screen.id) + " is already used in " + it->second.place.file +
                                         " at " + it->second.place.where);
        }
        for (size_t c = 0; c < screen.choices.size(); ++c) {
          const AdventureChoice& choice = screen.choices[c];
          const std::string at = where + ".choices[" + std::to_string(c) + "]";
          // References of 0 or below mean "no choice" to CheckChoiceRef, so a choice's own id has
          // to lie above that.
          if (choice.id <= 0) Fault(file, at + ".id", "a choice needs an id above 0");
          if (const auto [it, added] = choices_.emplace(choice.id, Place{file, at}); !added) {
            Fault(file, at + ".id", "choice id " + std::to_string(choice.id) + " is already used in " + it->second.file +
                                        " at " + it->second.where);
          }
        }
      }
    }
  }

  // Tries the catalogue, then the item table by item id, then the same without a leading "eq_",
  // and last the perk ids stored in the table's entries. So "eq_x" passes when "x" is an item with
  // a perk.
  bool IsPerk(const std::string& id) const {
    if (Perk::perks().Contains(id)) return true;
    if (Equipment::FindEquipmentPerk(id)) return true;
    if (id.rfind("eq_", 0) == 0 && Equipment::FindEquipmentPerk(id.substr(3))) return true;
    const auto& all = Equipment::equipmentPerks();
    return std::any_of(all.begin(), all.end(), [&](const auto& entry) { return entry.second.id == id; });
  }

  bool IsItem(const std::string& id) const {
    const auto& items = Equipment::itemIds();
    return std::find(items.begin(), items.end(), id) != items.end();
  }

  void CheckPerk(const std::string& file, const std::string& where, const std::string& id) {
    // An empty id means that no perk is asked for, and passes.
    if (!id.empty() && !IsPerk(id)) Fault(file, where, "perk \"" + id + "\" is not in the catalogue");
  }

  // Searches the choices of all adventures, so a story may depend on a choice made in another one.
  // Ids of 0 or below stand for no condition.
  void CheckChoiceRef(const std::string& file, const std::string& where, int id) {
    if (id > 0 && !choices_.contains(id)) Fault(file, where, "choice " + std::to_string(id) + " is in no adventure");
  }

  void CheckMemory(const std::string& file, const std::string& where, const std::string& memory) {
    if (memory.empty()) return;
    if (!IsMemoryForm(memory)) {
      Fault(file, where, "memory \"" + memory + "\" is not upper-case words joined by \"_\"");
      return;
    }
    // MapCount gives a value just for memories it takes as map counts; the others pass on their
    // form alone. The form was tested first, so a memory gets one fault at most.
    if (const auto n = AdventureEntryPoint::MapCount(memory); n && *n < 1) {
      Fault(file, where, "\"" + memory + "\" counts no map pieces; it needs a number of 1 or more at its end");
    }
  }

  void CheckEntryPoints() {
    for (const auto& [id, entry] : entryPoints_) {
      const auto& [file, e] = entry;
      if (e.weight < 1) Fault(file, "entrypoint.weight", "is " + std::to_string(e.weight) + "; an offered adventure needs a weight of 1 or more");
      if (e.adventureName.empty()) Fault(file, "entrypoint.adventureName", "an offered adventure needs a name for its marker");
      // The marker file is looked for only when the slot itself is valid. A giverId of 103 needs
      // "EntryPoints/entrypoint_103.json".
      if (!IsMapSlot(e.giverId)) {
        Fault(file, "entrypoint.giverId", std::to_string(e.giverId) + " is no map slot (0-9, 100-109, 200-209, 300-309)");
      } else if (!fs::exists(root_ / "EntryPoints" / ("entrypoint_" + std::to_string(e.giverId) + ".json"))) {
        Fault(file, "entrypoint.giverId", "marker \"EntryPoints/entrypoint_" + std::to_string(e.giverId) + "\" is not in the data");
      }
      // Entry point and adventure belong together by having the same id, so the key of one map is
      // looked up in the other.
      const auto adventure = adventures_.find(id);
      if (adventure == adventures_.end()) {
        Fault(file, "entrypoint.id", "adventure \"Adventures/Adventures/Adventure_" + std::to_string(id) + "\" is not in the data");
      } else if (!adventure->second.second->GetScreen(e.screenId)) {
        Fault(file, "entrypoint.screenId", "screen " + std::to_string(e.screenId) + " is not in adventure " + std::to_string(id));
      }
      // A maxLevel of 0 or below sets no upper bound. Levels 5 to 3 are reported, 5 to 5 passes.
      if (e.maxLevel > 0 && e.minLevel > e.maxLevel) {
        Fault(file, "entrypoint.maxLevel", "below minLevel " + std::to_string(e.minLevel) + "; never offered");
      }
      CheckPerk(file, "entrypoint.requirementPerk", e.requirementPerk);
      CheckPerk(file, "entrypoint.exclusionPerk", e.exclusionPerk);
      CheckChoiceRef(file, "entrypoint.requirementChoice", e.requirementChoice);
      CheckChoiceRef(file, "entrypoint.exclusionChoice", e.exclusionChoice);
      CheckMemory(file, "entrypoint.requirementMemory", e.requirementMemory);
      CheckMemory(file, "entrypoint.exclusionMemory", e.exclusionMemory);
    }
    // The other direction: an adventure without an entry point of its id is reported as never
    // offered.
    for (const auto& [id, entry] : adventures_) {
      if (!entryPoints_.contains(id)) Fault(entry.first, "", "no entry point offers adventure " + std::to_string(id));
    }
  }

  void CheckText(const std::string& file, const std::string& where, const std::string& text) {
    // The search goes on one character after the "[", not after the "]", so a nested bracket is
    // looked at too: "[he [his]" yields the unknown token "he [his" and then the known "his".
    for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
      const size_t close = text.find(']', open);
      if (close == std::string::npos) {
        Fault(file, where, "a \"[\" without its \"]\"");
        return;
      }
      const std::string token = text.substr(open + 1, close - open - 1);
      if (!IsKnownToken(token)) Fault(file, where, "unknown gender token \"[" + token + "]\"");
    }
  }

  void CheckPicture(const std::string& file, const std::string& where, const std::string& imageId) {
    // An empty imageId means the screen has no picture.
    if (imageId.empty()) return;
    const fs::path picture = root_ / "Textures" / "AdventureScreens" / (imageId + ".png");
    const auto bytes = ReadFile(picture);
    int w = 0, h = 0;
    if (!bytes) {
      Fault(file, where, "picture \"AdventureScreens/" + imageId + "\" is not in the data");
    } else if (!platform::Texture::ReadPngSize(*bytes, w, h)) {
      Fault(file, where, "\"Textures/AdventureScreens/" + imageId + ".png\" is not a PNG picture");
    }
  }

  void CheckChoice(int adventureId, const std::string& file, const std::string& at, const AdventureChoice& c) {
    if (c.text.find('[') != std::string::npos || c.text.find(']') != std::string::npos) {
      Fault(file, at + ".text", "a choice text is shown as written: no \"[\" ... \"]\" token");
    }
    if (c.text.empty()) Fault(file, at + ".text", "a choice needs a text for its button");
    if (c.nextScreenId > 0) {
      // Screen ids are shared by all adventures, so finding the id is not enough; the screen must
      // also belong to this adventure.
      const auto next = screens_.find(c.nextScreenId);
      if (next == screens_.end() || next->second.adventure != adventureId) {
        Fault(file, at + ".nextScreenId", "screen " + std::to_string(c.nextScreenId) + " is not in adventure " + std::to_string(adventureId));
      }
    }
    // A characterId above 0 makes the choice a fight, and either kind of opponent will do. One
    // fighting-place tag among the choice's tags is enough for the test after this.
    if (c.characterId > 0 && !templates_.contains(c.characterId) && !characters_.contains(c.characterId)) {
      Fault(file, at + ".characterId", "opponent " + std::to_string(c.characterId) + " is neither a generic template nor a unique character");
    }
    if (c.characterId > 0 && std::none_of(c.tags.begin(), c.tags.end(), Adventure::IsFightingPlace)) {
      Fault(file, at + ".tags", "a fight needs a fighting-place tag (Combat...)");
    }
    if (!c.rewardEquipmentId.empty() && !IsItem(c.rewardEquipmentId)) {
      Fault(file, at + ".rewardEquipmentId", "item \"" + c.rewardEquipmentId + "\" is not in the catalogue");
    }
    // A text of nothing but spaces counts as no required item, just like an empty one.
    if (!c.requiredEquipment.empty() && c.requiredEquipment.find_first_not_of(' ') != std::string::npos &&
        !IsItem(c.requiredEquipment)) {
      Fault(file, at + ".requiredEquipment", "item \"" + c.requiredEquipment + "\" is not in the catalogue");
    }
    if (c.costMoney < 0 || c.rewardMoney < 0 || c.glory < 0) Fault(file, at, "costs, silver and glory are never below 0");
    CheckPerk(file, at + ".requirementPerk", c.requirementPerk);
    CheckPerk(file, at + ".exclusionPerk", c.exclusionPerk);
    CheckChoiceRef(file, at + ".requirementChoice", c.requirementChoice);
    CheckChoiceRef(file, at + ".exclusionChoice", c.exclusionChoice);
    CheckMemory(file, at + ".requirementMemory", c.requirementMemory);
    CheckMemory(file, at + ".exclusionMemory", c.exclusionMemory);
    CheckMemory(file, at + ".memory", c.memory);
  }

  void CheckAdventures() {
    for (const auto& [adventureId, entry] : adventures_) {
      const auto& [file, asset] = entry;
      for (size_t s = 0; s < asset->screens.size(); ++s) {
        const AdventureScreen& screen = asset->screens[s];
        const std::string where = "screens[" + std::to_string(s) + "]";
        CheckText(file, where + ".title", screen.title);
        CheckText(file, where + ".text", screen.text);
        CheckPicture(file, where + ".imageId", screen.imageId);
        for (size_t c = 0; c < screen.choices.size(); ++c) {
          CheckChoice(adventureId, file, where + ".choices[" + std::to_string(c) + "]", screen.choices[c]);
        }
      }
      const auto e = entryPoints_.find(adventureId);
      // Paths are walked only from a first screen that exists. Otherwise CheckEntryPoints has
      // already reported the cause, and a walk from nowhere would call the screens unreachable as
      // well.
      if (e != entryPoints_.end() && asset->GetScreen(e->second.second.screenId)) CheckPaths(adventureId, file, *asset, e->second.second.screenId);
    }
  }

  // Every screen is reachable from the first, and some path ends the adventure.
  void CheckPaths(int adventureId, const std::string& file, const AdventureAsset& asset, int firstScreen) {
    // Breadth-first walk. A screen is marked when it is queued, so loops end: with 1 leading to 2
    // and 2 back to 1, both are visited once, the queue runs dry and canEnd stays false. Choices
    // are followed whatever their requirements.
    std::set<int> reached{firstScreen};
    std::queue<int> next;
    next.push(firstScreen);
    bool canEnd = false;
    while (!next.empty()) {
      const AdventureScreen* screen = asset.GetScreen(next.front());
      next.pop();
      if (!screen) continue;
      // The tournament's page has a way out of its own, drawn by the overlay.
      if (screen->choices.empty() || screen->id == kTournamentScreen) canEnd = true;
      for (const AdventureChoice& c : screen->choices) {
        if (c.nextScreenId <= 0 || !asset.GetScreen(c.nextScreenId)) {
          // A next screen of 0 or below is an ending. A positive id that is not in this adventure
          // is neither an ending nor a path; CheckChoice has reported it.
          canEnd = canEnd || c.nextScreenId <= 0;
          continue;
        }
        if (reached.insert(c.nextScreenId).second) next.push(c.nextScreenId);
      }
    }
    for (size_t s = 0; s < asset.screens.size(); ++s) {
      if (!reached.contains(asset.screens[s].id)) {
        Fault(file, "screens[" + std::to_string(s) + "].id",
              "screen " + std::to_string(asset.screens[s].id) + " cannot be reached from the first screen " + std::to_string(firstScreen));
      }
    }
    if (!canEnd) Fault(file, "", "adventure " + std::to_string(adventureId) + " cannot end: every path leads to another screen");
  }

  void CheckFixedContent() {
    const fs::path entryFolder = root_ / "Adventures" / "Entrypoints";
    const auto first = entryPoints_.find(kFirstAdventure);
    if (first == entryPoints_.end()) {
      // Without entry point 45 there is no giver to test, so its region is looked at only when it
      // was found.
      Fault(Relative(entryFolder), "", "the first adventure of every life, entry point 45, is missing");
    } else if (Region::GetEntrypointRegion(first->second.second.giverId) != RegionId::Home) {
      Fault(first->second.first, "entrypoint.giverId", "the first adventure is offered in Home (slots 0-9)");
    }
    const auto tournament = screens_.find(kTournamentScreen);
    if (tournament == screens_.end()) {
      Fault(Relative(root_ / "Adventures" / "Adventures"), "", "the tournament's screen 122 is missing");
      return;
    }
    const AdventureScreen& screen = *tournament->second.screen;
    // Each fight is looked for among this screen's own choices. One that exists must be a fight
    // and lead back to the screen, so both conditions share a fault.
    for (const int fight : kTournamentFights) {
      const auto it = std::find_if(screen.choices.begin(), screen.choices.end(), [&](const AdventureChoice& c) { return c.id == fight; });
      if (it == screen.choices.end()) {
        Fault(tournament->second.place.file, tournament->second.place.where + ".choices",
              "the tournament's screen needs its fight " + std::to_string(fight));
      } else if (!it->isFight() || it->nextScreenId != kTournamentScreen) {
        Fault(tournament->second.place.file, tournament->second.place.where + ".choices",
              "tournament choice " + std::to_string(fight) + " is a fight leading back to screen 122");
      }
    }
  }

  fs::path root_;
  std::vector<ContentFault>& faults_;
  std::set<int> templates_;
  std::set<int> characters_;
  // The key is both the record's id and the number in its file name; ReadEntryPoints lets no other
  // record in.
  std::map<int, std::pair<std::string, AdventureEntryPoint>> entryPoints_;
  std::map<int, std::pair<std::string, std::shared_ptr<const AdventureAsset>>> adventures_;
  std::map<int, ScreenInfo> screens_;
  std::map<int, Place> choices_;
};

}  // namespace

// Builds a new AdventureCheck for each call, so no ids carry over from an earlier one.
void CheckAdventures(const fs::path& root, std::vector<ContentFault>& faults) { AdventureCheck(root, faults).Run(); }

}  // namespace kelvard::tools
