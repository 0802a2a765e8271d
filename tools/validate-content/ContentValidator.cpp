/*
 * Checks a game data folder and collects the faults found, in the order of the checks. Run points
 * the resource lookups at the folder and then calls the checks one after another, each guarded so
 * that an exception in one becomes a fault and the next still runs. The perk check comes first
 * because it installs the catalogue that later checks read. JSON files are walked twice: once for
 * syntax, scene structure, skins and sound clips, and once for references to textures, clips,
 * sounds, templates and models. Story content is left to CheckAdventures, which writes into the
 * same fault list.
 */
#include "ContentValidator.h"

#include "AdventureChecks.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

#include "core/CharacterData.h"
#include "core/StringSplit.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Resources.h"
#include "platform/gui/GUISkin.h"
#include "platform/json/Json.h"
#include "rules/ContentReferences.h"
#include "rules/Equipment.h"
#include "rules/EquipmentPersistentData.h"
#include "rules/EquipmentSelection.h"
#include "rules/HomeUpgrade.h"
#include "rules/Perk.h"
#include "rules/PerkCatalogue.h"

namespace fs = std::filesystem;

namespace kelvard::tools {

namespace {

// No value means the file could not be opened; an empty file gives an empty text. Callers rely on
// the difference to tell "cannot be read" from a parser's complaint.
std::optional<std::string> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Looks at the folder's direct entries only, and the extension includes its dot. A missing folder
// gives an empty list: CheckPerks makes that a fault, the other callers just have nothing to do.
std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
  }
  // Gives the faults the same order on each run, whatever order the file system lists the files
  // in.
  std::sort(files.begin(), files.end());
  return files;
}

// The gender tokens a description may carry, in either letter case of their first letter.
bool IsKnownToken(const std::string& token) {
  // AdventureChecks.cpp keeps the same list for story texts, so a new token has to be added in
  // both places.
  static const std::set<std::string> kTokens{"man", "he", "his", "him", "brother", "wife", "son", "king"};
  if (token.empty()) return false;
  std::string lower = token;
  lower[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[0])));
  return kTokens.contains(lower) && token.substr(1) == lower.substr(1);
}

}  // namespace

// Gives "file: message" or "file:where: message". Perk faults use the line number as their place,
// so they read like "Perks/a.txt:12: ...".
std::string ContentFault::ToString() const {
  return where.empty() ? file + ": " + message : file + ":" + where + ": " + message;
}

ContentValidator::ContentValidator(fs::path dataRoot) : root_(std::move(dataRoot)) {}

// Falls back to the full path when no relative one can be made, so a fault still names its file.
// The error_code form does not throw for file system errors, which matters as Fault is also called
// while an exception is being handled.
std::string ContentValidator::Relative(const fs::path& file) const {
  std::error_code ec;
  const fs::path relative = fs::relative(file, root_, ec);
  return ec || relative.empty() ? file.string() : relative.generic_string();
}

// Takes the full path and shortens it here, so callers pass the path they opened or the one that
// ought to exist.
void ContentValidator::Fault(const fs::path& file, std::string where, std::string message) {
  faults_.push_back(ContentFault{Relative(file), std::move(where), std::move(message)});
}

const std::vector<ContentFault>& ContentValidator::Run() {
  // Starting empty lets Run be called again. The returned reference is to the member list, so the
  // next call overwrites what an earlier caller still looks at.
  faults_.clear();
  filesChecked_ = 0;
  // Exists and the other lookups in the checks have to answer for this folder, so the root is set
  // before the first of them.
  platform::Resources::SetRoot(root_);
  platform::Resources::Refresh();
  // A value of a type no check expected must end as a fault of the data, never as a crash of the tool.
  const auto guarded = [this](const char* check, void (ContentValidator::*run)()) {
    try {
      (this->*run)();
    } catch (const std::exception& e) {
      // The fault is put on the root folder with the check's name as its place, since the file
      // being read is not known here. What the check found before it stopped stays in the list.
      Fault(root_, check, std::string("a value of an unexpected kind stopped this check: ") + e.what());
    }
  };
  // Must run first: it fills Perk's catalogue, which the perk references read directly and the
  // adventure checks use for their conditions.
  guarded("perks", &ContentValidator::CheckPerks);
  guarded("perk references", &ContentValidator::CheckPerkReferences);
  guarded("items", &ContentValidator::CheckItems);
  guarded("shop offers", &ContentValidator::CheckShopOffers);
  guarded("JSON files", &ContentValidator::CheckJsonFiles);
  guarded("asset references", &ContentValidator::CheckAssetReferences);
  guarded("adventures", &ContentValidator::CheckAdventureContent);
  return faults_;
}

void ContentValidator::CheckAdventureContent() { CheckAdventures(root_, faults_); }

void ContentValidator::CheckPerks() {
  // Gathers the perks of all files, so that requirements can reach from one file into another.
  PerkCatalogue catalogue;
  std::map<std::string, std::string> firstSeen;  // id -> "file:line" across files
  const auto files = FilesIn(root_ / "Perks", ".txt");
  if (files.empty()) Fault(root_ / "Perks", "", "no perk catalogue files");
  for (const fs::path& file : files) {
    ++filesChecked_;
    const auto text = ReadFile(file);
    if (!text) {
      Fault(file, "", "cannot be read");
      continue;
    }
    // Parsed into a catalogue of its own, so the loader's faults come with the line numbers of
    // this file alone.
    PerkCatalogue single;
    for (const auto& fault : single.Parse(*text, file.filename().string())) {
      Fault(file, std::to_string(fault.line), fault.message);
    }
    // Per-line checks the loader does not make.
    int lineNumber = 0;
    for (const std::string& line : text::Split(*text, "\n", false)) {
      // Counted before anything is skipped, so comments and short lines still take up a number.
      ++lineNumber;
      if (line.starts_with("//")) continue;
      const auto fields = text::Split(line, "|", false);
      // Fields up to index 9 are read below, so shorter lines must not get past this point;
      // kFieldCount has to stay at 10 or more for that.
      if (fields.size() < static_cast<std::size_t>(PerkCatalogue::kFieldCount)) continue;
      const std::string where = std::to_string(lineNumber);
      // A cost that ParseInt cannot read is passed over in this test; it looks for negative
      // numbers and nothing else.
      if (const auto cost = text::ParseInt(fields[9]); cost && *cost < 0) {
        Fault(file, where, "negative epic cost " + fields[9]);
      }
      if (fields[3].empty()) Fault(file, where, "perk \"" + fields[0] + "\" has no name");
      // Match 0 is the token with its brackets and group 1 the text between them: "[king]" gives
      // "king". "[]" matches with an empty group, which IsKnownToken refuses. Static, so the
      // pattern is compiled once.
      static const std::regex kToken(R"(\[([^\]]*)\])");
      for (auto it = std::sregex_iterator(fields[8].begin(), fields[8].end(), kToken); it != std::sregex_iterator();
           ++it) {
        if (!IsKnownToken((*it)[1].str())) {
          Fault(file, where, "unknown text token \"" + (*it)[0].str() + "\" in the description of \"" + fields[0] + "\"");
        }
      }
      // emplace leaves the first place of an id untouched and returns it when the id comes up
      // again.
      auto [seen, fresh] = firstSeen.emplace(fields[0], Relative(file) + ":" + where);
      // Only repeats from another file are reported here. If the id was first seen at
      // "Perks/a.txt:4", a second line of a.txt begins with the same "Perks/a.txt:" and stays
      // quiet, while one in b.txt is a fault.
      if (!fresh && seen->second.rfind(Relative(file) + ":", 0) != 0) {
        Fault(file, where, "duplicate perk id \"" + fields[0] + "\", first at " + seen->second);
      }
    }
    for (const Perk& perk : single) catalogue.Add(perk);
  }

  // Requirements resolve inside the catalogue.
  for (const Perk& perk : catalogue) {
    // Runs after the last file was merged; any earlier, a perk required from a later file would
    // look missing.
    for (const std::string& required : perk.requiredPerks) {
      if (!catalogue.Contains(required)) {
        Fault(root_ / "Perks", perk.id, "requires \"" + required + "\", which is not in the catalogue");
      }
    }
  }
  // Hands the catalogue over to the game's Perk class, where the following checks find it. The
  // local one is moved from, so nothing may use it after this.
  Perk::SetPerks(std::move(catalogue));
}

// Compares in both directions: the perks and buildings that the rules name must be in the
// catalogue, and the catalogue's buildings must have a slot in the rules.
void ContentValidator::CheckPerkReferences() {
  const PerkCatalogue& catalogue = Perk::perks();
  const fs::path perks = root_ / "Perks";
  // Shared by both loops below, so an id missing from the catalogue is reported once even if
  // several tables name it. The fault then tells the first of them.
  std::set<std::string> reported;
  for (const auto& ref : ContentReferences::PerkIds()) {
    if (!catalogue.Contains(ref.id) && reported.insert(ref.id).second) {
      Fault(perks, ref.id, "named by the " + ref.where + " but missing from the catalogue");
    }
  }
  for (const auto& ref : ContentReferences::BuildingIds()) {
    const Perk* perk = catalogue.Find(ref.id);
    // The category can be judged only for a perk that exists, hence the split: missing ids are
    // filtered by reported, a wrong category is not.
    if (!perk) {
      if (reported.insert(ref.id).second) {
        Fault(perks, ref.id, "named by the " + ref.where + " but missing from the catalogue");
      }
    } else if (perk->category != Perk::Category::Home) {
      Fault(perks, ref.id, "is a building of the " + ref.where + " but its category is " +
                               std::string(ToString(perk->category)) + ", not Home");
    }
  }
  for (const Perk& perk : catalogue) {
    // The reverse test. A Home perk that GetSlot does not know gives Undefined.
    if (perk.category == Perk::Category::Home && HomeUpgrade::GetSlot(perk.id) == HomeUpgrade::UpgradeSlot::Undefined) {
      Fault(perks, perk.id, "is a building without a building slot");
    }
  }
}

void ContentValidator::CheckItems() {
  const fs::path folder = root_ / "Equipment";
  std::set<std::string> modelIds;
  for (const fs::path& file : FilesIn(folder, ".json")) {
    ++filesChecked_;
    const auto text = ReadFile(file);
    std::string error;
    // The same error text serves TryParse and ParseModel; each use is reported before the next
    // file starts with a new one.
    const auto json = text ? platform::json::TryParse(*text, &error) : std::nullopt;
    if (!json) {
      Fault(file, "", text ? "not valid JSON: " + error : "cannot be read");
      continue;
    }
    const auto model = Equipment::ParseModel(*json, &error);
    if (!model) {
      Fault(file, "components", error);
      continue;
    }
    const std::string stem = file.stem().string();
    // The file name has to equal the id because CheckAssetReferences takes the item's id from the
    // file name alone.
    if (model->id != stem) Fault(file, "id", "\"" + model->id + "\" differs from the file name \"" + stem + "\"");
    // Recorded even if the tests around it find faults, so the references further down do not also
    // call the item missing.
    modelIds.insert(model->id);
    if (!Equipment::FindEquipmentPerk(model->id)) Fault(file, "id", "\"" + model->id + "\" is not in the item table");
    const Equipment::Slot wordSlot = Equipment::GetSlot(model->id);
    // GetSlot works from the id alone. Undefined means that the id tells no slot, so there is
    // nothing to compare with the record.
    if (wordSlot != Equipment::Slot::Undefined && wordSlot != model->slot) {
      Fault(file, "slot", std::string(ToString(model->slot)) + " differs from " + std::string(ToString(wordSlot)) +
                              ", the slot its id names");
    }
    if (model->slot == Equipment::Slot::Undefined) Fault(file, "slot", "an item must occupy a slot");
  }
  std::set<std::string> reported;
  for (const auto& ref : ContentReferences::ItemIds()) {
    // The test for a missing record comes first, so reported holds missing ids only and each is
    // named once, with the first table that refers to it.
    if (!modelIds.contains(ref.id) && reported.insert(ref.id).second) {
      // Names the file that would hold the record, although it does not exist, so the reader sees
      // where it belongs.
      Fault(folder / (ref.id + ".json"), "", "item \"" + ref.id + "\" of the " + ref.where + " has no model record");
    }
  }
}

void ContentValidator::CheckShopOffers() {
  // Every conditional offer is shown: unlock what the shop waits for, and go
  // through each clan and faith.
  for (const char* id : {"mace_dark", "sword_red_antler", "sword_broadbite", "spear_adder", "sword_of_fire",
                         "sword_of_ice", "shield_lynx_2", "shield_brightness", "beard_father", "bracelet_light"}) {
    // Has to happen before GetEquipment is asked below, or the offers that wait for these items
    // would not come up for checking.
    EquipmentPersistentData::Unlock(id);
  }
  std::set<std::string> reported;
  // The casts below turn the counters into clans and religions, so both enumerations must run from
  // 0 without gaps up to their counts.
  for (int clan = 0; clan < kClanCount; ++clan) {
    for (int religion = 0; religion < kReligionCount; ++religion) {
      CharacterData character;
      character.clan = static_cast<Clan>(clan);
      character.religion = static_cast<Religion>(religion);
      for (int slot = 0; slot < Equipment::kSlotCount; ++slot) {
        for (const auto& entry : EquipmentSelection::GetEquipment(static_cast<Equipment::Slot>(slot), character)) {
          // An item is judged the first time it is offered; the many later combinations of clan,
          // religion and slot that offer it again are skipped.
          if (!reported.insert(entry.id).second) continue;
          if (!Equipment::FindEquipmentPerk(entry.id)) {
            Fault(root_ / "Equipment", entry.id, "offered in the shop but not in the item table");
          }
          if (!entry.itemModel) Fault(root_ / "Equipment", entry.id, "offered in the shop but has no model record");
        }
      }
    }
  }
}

void ContentValidator::CheckJsonFiles() {
  std::error_code ec;
  // Both the start and each step report errors through ec rather than by throwing, and the loop
  // ends at the first one.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    const fs::path& file = it->path();
    // Only files directly in Equipment are left out; CheckItems has counted and parsed them, and a
    // second visit would count and report them twice.
    if (file.parent_path() == root_ / "Equipment") continue;  // checked with the items
    ++filesChecked_;
    const auto text = ReadFile(file);
    std::string error;
    if (!text) {
      Fault(file, "", "cannot be read");
      continue;
    }
    // Asked only whether the text parses. The checks below parse it again for themselves and can
    // count on valid JSON.
    if (!platform::json::TryParse(*text, &error)) {
      Fault(file, "", "not valid JSON: " + error);
      continue;
    }
    // The guard is per file, so a value of a wrong kind ends the checks of this file and the walk
    // goes on with the next.
    try {
      if (file.parent_path() == root_ / "Scenes") CheckScene(file, *text);
      CheckSoundClips(file, *text);
      if (file.parent_path() == root_ / "GuiSkins") {
        // The skin is thrown away. Building it makes the game's own reader raise what it objects
        // to, which the handlers below turn into faults.
        platform::GUISkin::FromJson(platform::json::Parse(*text), file.stem().string());
      }
    } catch (const platform::JsonError& e) {
      Fault(file, "", e.what());
    } catch (const std::exception& e) {
      // A value of a kind no check expected (a number where a name goes) is this file's fault.
      Fault(file, "", std::string("a value of an unexpected kind: ") + e.what());
    }
  }
}

void ContentValidator::CheckScene(const fs::path& file, const std::string& text) {
  const platform::Json scene = platform::json::Parse(text);
  if (!scene.is_object()) {
    Fault(file, "", "a scene must be an object");
    return;
  }
  // A missing name does not stop the check, but a missing object list does, as there would be
  // nothing to walk.
  if (!scene.contains("name") || !scene["name"].is_string()) Fault(file, "name", "missing or not a text");
  if (!scene.contains("objects") || !scene["objects"].is_array()) {
    Fault(file, "objects", "missing or not a list");
    return;
  }
  // Held in a std::function so that the lambda can call itself for children. The path grows by one
  // name per level, such as "objects/Arena/Door", with "?" for an object without a name.
  std::function<void(const platform::Json&, const std::string&)> checkObject = [&](const platform::Json& object,
                                                                                     const std::string& path) {
    if (!object.is_object()) {
      Fault(file, path, "an object must be a JSON object");
      return;
    }
    const std::string name = object.value("name", std::string());
    const std::string here = path + "/" + (name.empty() ? "?" : name);
    // An object made from a template may go without a name of its own.
    if (name.empty() && !object.contains("template")) Fault(file, here, "object without a name");
    if (auto t = object.find("template"); t != object.end()) {
      // The string test guards the get after it. dump prints the value in JSON form, so the fault
      // can show a number or a list that stands where a path belongs.
      if (!t->is_string() || !platform::Resources::Exists(t->get<std::string>())) {
        Fault(file, here, "template " + t->dump() + " names no data file");
      }
    }
    if (auto components = object.find("components"); components != object.end()) {
      if (!components->is_array()) {
        Fault(file, here + "/components", "not a list");
      } else {
        for (const auto& component : *components) {
          // A component that is not an object gets an empty type here and is reported like one
          // whose type is missing.
          const std::string type = component.is_object() ? component.value("type", std::string()) : std::string();
          if (type.empty()) {
            Fault(file, here + "/components", "component without a type");
          } else if (!platform::ComponentRegistry::Has(type)) {
            Fault(file, here + "/components", "unknown component type \"" + type + "\"");
          }
        }
      }
    }
    if (auto children = object.find("children"); children != object.end() && children->is_array()) {
      for (const auto& child : *children) checkObject(child, here);
    }
  };
  for (const auto& object : scene["objects"]) checkObject(object, "objects");
  // Follows the structure check, so CheckSceneNames can pass over malformed parts in silence: they
  // have their faults already.
  CheckSceneNames(file, scene);
}

namespace {

// Resource folders whose paths a scene names directly (a missing picture is
// allowed: the screens draw without it).
constexpr std::array<std::string_view, 3> kResourceFolders{"Materials/", "Animations/", "Props/"};

// Fields that name objects of the same scene by path, per component type.
const std::map<std::string, std::vector<std::string>, std::less<>>& ObjectFields() {
  // A field may hold one path or a list of paths; CheckComponentValues reads both forms. An absent
  // field is no fault by this table, as that is the business of RequiredLists.
  static const std::map<std::string, std::vector<std::string>, std::less<>> fields{
      {"MainMenuCamera", {"firstPosition", "positions"}},
      {"CameraHighlightPosition", {"animationParent"}},
      {"TouchToMouseEvent", {"cam"}},
      {"ActivationForwarder", {"target"}},
      {"TimedDestruction", {"target"}},
      {"TransformArray", {"array"}},
  };
  return fields;
}

// Lists the game cannot use empty.
const std::map<std::string, std::vector<std::string>, std::less<>>& RequiredLists() {
  // TransformArray's array stands in both tables: it must have entries, and the paths in it must
  // name objects.
  static const std::map<std::string, std::vector<std::string>, std::less<>> lists{
      {"QualityMaterialChanger", {"materials"}},
      {"TransformArray", {"array"}},
  };
  return lists;
}

// The object at a path of names from the scene's roots ("Viewpoints/Harbour").
bool SceneHasObject(const platform::Json& scene, std::string_view path) {
  // Descends one name per round. For "Viewpoints/Harbour" the slash is at 10, so "Viewpoints" is
  // sought among the roots, then start becomes 11 and "Harbour" is sought among its children. With
  // no slash left, finding the name is the answer.
  const platform::Json* level = scene.contains("objects") ? &scene["objects"] : nullptr;
  size_t start = 0;
  while (level && level->is_array()) {
    const size_t slash = path.find('/', start);
    const std::string_view name = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    const platform::Json* found = nullptr;
    for (const auto& o : *level) {
      if (o.is_object() && o.value("name", std::string()) == name) {
        // Takes the first object of that name on this level; later siblings with the same name are
        // not searched.
        found = &o;
        break;
      }
    }
    if (!found) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
    level = found->contains("children") ? &(*found)["children"] : nullptr;
  }
  // Reached when names remain in the path but the object found has no list of children, or the
  // scene has no list of objects.
  return false;
}

}  // namespace

void ContentValidator::CheckSceneNames(const fs::path& file, const platform::Json& scene) {
  // The scene goes along whole to each component, because the paths in its fields start at the
  // scene's roots and not at the object that holds them.
  std::function<void(const platform::Json&, const std::string&)> walk = [&](const platform::Json& object,
                                                                            const std::string& path) {
    if (!object.is_object()) return;
    const std::string here = path + "/" + object.value("name", std::string("?"));
    if (auto components = object.find("components"); components != object.end() && components->is_array()) {
      for (const auto& component : *components) {
        if (component.is_object()) CheckComponentValues(file, here, component, scene);
      }
    }
    if (auto children = object.find("children"); children != object.end() && children->is_array()) {
      for (const auto& child : *children) walk(child, here);
    }
  };
  if (scene.contains("objects") && scene["objects"].is_array()) {
    for (const auto& object : scene["objects"]) walk(object, "objects");
  }
}

void ContentValidator::CheckComponentValues(const fs::path& file, const std::string& where,
                                            const platform::Json& component, const platform::Json& scene) {
  const std::string type = component.value("type", std::string());
  const auto fieldsIt = component.find("fields");
  if (fieldsIt == component.end() || !fieldsIt->is_object()) {
    // Without a fields object no value can be checked, but a component that needs a filled list is
    // at fault for just that reason.
    if (RequiredLists().contains(type)) Fault(file, where + "/" + type, "needs its list(s) filled");
    return;
  }
  const platform::Json& fields = *fieldsIt;
  const std::string at = where + "/" + type;
  // Resource paths must name data files.
  const auto checkPath = [&](const std::string& key, const std::string& value) {
    for (std::string_view folder : kResourceFolders) {
      // Texts that begin with none of the folders are taken as ordinary values, not paths, and are
      // not looked up.
      if (value.starts_with(folder) && !platform::Resources::Exists(value)) {
        Fault(file, at + "." + key, "names \"" + value + "\", which is no data file");
      }
    }
  };
  // Goes through the component's fields whatever its type. Texts are checked directly or one list
  // deep; nested objects are not entered.
  for (const auto& [key, value] : fields.items()) {
    if (value.is_string()) checkPath(key, value.get<std::string>());
    if (value.is_array()) {
      for (const auto& entry : value) {
        if (entry.is_string()) checkPath(key, entry.get<std::string>());
      }
    }
  }
  // Objects named by path must be in the scene.
  if (const auto it = ObjectFields().find(type); it != ObjectFields().end()) {
    for (const auto& key : it->second) {
      const auto value = fields.find(key);
      if (value == fields.end()) continue;
      std::vector<std::string> paths;
      if (value->is_string()) paths.push_back(value->get<std::string>());
      if (value->is_array()) {
        for (const auto& entry : *value) {
          if (entry.is_string()) paths.push_back(entry.get<std::string>());
        }
      }
      for (const auto& path : paths) {
        // A lone "." is accepted without a search of the scene.
        if (path != "." && !SceneHasObject(scene, path)) Fault(file, at + "." + key, "names no object \"" + path + "\"");
      }
    }
  }
  // Lists the game needs filled.
  if (const auto it = RequiredLists().find(type); it != RequiredLists().end()) {
    for (const auto& key : it->second) {
      const auto value = fields.find(key);
      // An absent field, a value that is no list and an empty list all come down to the same
      // fault.
      if (value == fields.end() || !value->is_array() || value->empty()) Fault(file, at + "." + key, "must not be empty");
    }
  }
  // Camera bounds run from the lower to the higher value.
  const auto ordered = [&](const char* lowKey, const char* highKey) {
    const auto low = fields.find(lowKey);
    const auto high = fields.find(highKey);
    // A component without both bounds is not compared, so ordered can be called with keys that
    // most component types do not have.
    if (low == fields.end() || high == fields.end()) return;
    if (low->is_number() && high->is_number() && low->get<double>() > high->get<double>()) {
      Fault(file, at, std::string(lowKey) + " is above " + highKey);
    }
    // Bounds given as lists are compared axis by axis: [0, 5, 0] against [10, 3, 0] is reported on
    // axis 1, and equal values pass. Lists of different lengths are not compared.
    if (low->is_array() && high->is_array() && low->size() == high->size()) {
      for (size_t i = 0; i < low->size(); ++i) {
        if ((*low)[i].is_number() && (*high)[i].is_number() && (*low)[i].get<double>() > (*high)[i].get<double>()) {
          Fault(file, at, std::string(lowKey) + " is above " + highKey + " on axis " + std::to_string(i));
        }
      }
    }
  };
  ordered("minPos", "maxPos");
  ordered("minHeight", "maxHeight");
  ordered("minQuality", "maxQuality");
  ordered("minZoom", "maxZoom");
}

// Every clip a sound component names is a file under Sounds/, and the sound
// manager's variant lists hold at least one clip (an empty one would be a
// sound that never plays).
void ContentValidator::CheckSoundClips(const fs::path& file, const std::string& text) {
  // single lists the fields that hold one clip name, lists those that hold several. The first may
  // be absent or must name a clip; the second, when present, must have an entry.
  struct ClipFields {
    const char* type;
    std::vector<const char*> single;
    std::vector<const char*> lists;
  };
  // Only component types and fields named here are checked, so a new sound field has to be entered
  // in this table to be covered.
  static const std::vector<ClipFields> kClipFields{
      {"SoundManager",
       {"click", "clickBig", "breakSound", "wound", "activate", "deactivate", "payMoney", "getMoney", "payEpic",
        "getEpic", "levelup", "reward"},
       {"bangLow", "bangMedium", "bangHard", "step", "attack", "swordClang"}},
      {"AmbientMusic",
       {"menuMusic", "funeralMusic", "ambientBasic", "ambientEagle", "ambientElk", "ambientBear", "ambientClanless",
        "combatIntro", "combatOutroWin"},
       {}},
      {"AudioSource", {"clip"}, {}},
  };
  const auto checkClip = [&](const std::string& where, const platform::Json& clip) {
    // The kind is tested before get_ref, which may be used on a text only. The empty name is
    // refused here, so ResolveClip is not asked about it.
    if (!clip.is_string() || clip.get_ref<const std::string&>().empty()) {
      Fault(file, where, "a clip must be a clip name");
    } else if (!platform::AudioDevice::ResolveClip(clip.get<std::string>())) {
      Fault(file, where, "clip \"" + clip.get<std::string>() + "\" has no file under Sounds/");
    }
  };
  std::function<void(const platform::Json&, const std::string&)> walk = [&](const platform::Json& node,
                                                                            const std::string& path) {
    if (node.is_array()) {
      // List entries keep the path of the list's owner; the objects among them add their own
      // names.
      for (const auto& item : node) walk(item, path);
      return;
    }
    if (!node.is_object()) return;
    const std::string here = path + "/" + node.value("name", std::string("?"));
    if (auto components = node.find("components"); components != node.end() && components->is_array()) {
      for (const auto& component : *components) {
        if (!component.is_object()) continue;
        const std::string type = component.value("type", std::string());
        const auto fields = component.find("fields");
        for (const ClipFields& known : kClipFields) {
          // The fields iterator is dereferenced last, after the type matches and the member is
          // known to exist.
          if (type != known.type || fields == component.end() || !fields->is_object()) continue;
          for (const char* key : known.single) {
            if (auto v = fields->find(key); v != fields->end()) checkClip(here + "/" + type + "/" + key, *v);
          }
          for (const char* key : known.lists) {
            const auto v = fields->find(key);
            if (v == fields->end()) continue;
            if (!v->is_array() || v->empty()) {
              Fault(file, here + "/" + type + "/" + key, "needs a list of at least one clip");
              continue;
            }
            for (const auto& clip : *v) checkClip(here + "/" + type + "/" + key, clip);
          }
        }
      }
    }
    // A scene keeps its roots in "objects" and an object its parts in "children". Following both
    // lets the same walk serve scene files and object files; other JSON without these members
    // yields nothing.
    for (const char* nested : {"objects", "children"}) {
      if (auto list = node.find(nested); list != node.end()) walk(*list, here);
    }
  };
  const platform::Json root = platform::json::Parse(text);
  walk(root, "");
}

}  // namespace kelvard::tools

namespace kelvard::tools {

namespace {

// A model name pattern of the model files: '*' stands for any run of characters.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // Without a star the two must be equal. Otherwise the text before the first star must begin the
  // name, and the rest of the pattern, which may hold more stars, is matched by recursion.
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  const std::string_view head = pattern.substr(0, star);
  if (!name.starts_with(head)) return false;
  std::string_view rest = pattern.substr(star + 1);
  // Tries each length the star could stand for. "rock_*_a" against "rock_12_a" has the head
  // "rock_" and tests "_a" against "12_a", "2_a" and then "_a", which fits. The "<=" lets the star
  // stand for nothing or run to the end, as "tree*" does with "tree".
  for (std::size_t at = head.size(); at <= name.size(); ++at) {
    if (MatchesPattern(rest, name.substr(at))) return true;
  }
  return false;
}

// exact holds names, aliases and the built-in shapes, patterns the "match" texts. A name counts as
// known if it is in the first or fits one of the second.
struct ModelNames {
  std::set<std::string> exact;
  std::vector<std::string> patterns;
  bool Has(const std::string& name) const {
    return exact.contains(name) ||
           std::ranges::any_of(patterns, [&](const std::string& p) { return MatchesPattern(p, name); });
  }
};

// The kind of data file a field's text names, from its prefix or its key.
enum class AssetKind { None, Texture, Clip, Sound, Template };

// The prefix of the value decides before the key does, so a text beginning with "Textures/" is a
// texture even under a key ending in "Template". None means that the text is not taken as a
// reference and goes unchecked.
AssetKind KindOf(const std::string& key, const std::string& value) {
  if (value.starts_with("Textures/")) return AssetKind::Texture;
  if (value.starts_with("Animations/")) return AssetKind::Clip;
  if (value.starts_with("Sounds/")) return AssetKind::Sound;
  if (key.ends_with("Template") || key == "template") return AssetKind::Template;
  return AssetKind::None;
}

const char* KindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Texture: return "texture";
    case AssetKind::Clip: return "clip";
    case AssetKind::Sound: return "sound";
    case AssetKind::Template: return "template";
    // Breaks to the general word below, so the switch names all kinds and a value comes back in
    // any case.
    case AssetKind::None: break;
  }
  return "file";
}

}  // namespace

void ContentValidator::CheckAssetReferences() {
  ModelNames models;
  // The bare shapes every renderer draws without a model file.
  models.exact.insert({"box", "cube", "sphere", "capsule", "cylinder", "plane", "quad", "cone"});
  // Kept for a second pass: a part may name a model from a file that is read later, so the names
  // must be complete before parts are checked.
  std::vector<std::pair<fs::path, platform::Json>> modelFiles;
  for (const fs::path& file : FilesIn(root_ / "Models", ".json")) {
    const auto text = ReadFile(file);
    auto json = text ? platform::json::TryParse(*text) : std::nullopt;
    if (!json || !json->is_object()) continue;  // reported with the JSON files
    // A file holds either a "models" list or one model as its root object; the latter is wrapped
    // in a list of one so that the loops below handle both.
    const platform::Json list = json->contains("models") ? (*json)["models"] : platform::Json::array({*json});
    for (const auto& model : list) {
      if (!model.is_object()) continue;
      // A model without a name goes by its file name, here and in the fault texts below.
      models.exact.insert(model.value("name", file.stem().string()));
      for (const char* key : {"aliases", "match"}) {
        if (auto names = model.find(key); names != model.end() && names->is_array()) {
          for (const auto& n : *names) {
            if (!n.is_string()) continue;
            // Aliases are taken literally, even with a star in them; the entries of "match" are
            // patterns.
            if (std::string(key) == "aliases") models.exact.insert(n.get<std::string>());
            else models.patterns.push_back(n.get<std::string>());
          }
        }
      }
    }
    modelFiles.emplace_back(file, std::move(list));
  }

  const auto checkFile = [&](const fs::path& file, const std::string& where, AssetKind kind, const std::string& path) {
    // Sounds may be named without their ending: "Sounds/hit" is found as "Sounds/hit.wav", or else
    // under the name as written. The other kinds are looked up just as written.
    const bool found = kind == AssetKind::Sound
                           ? platform::Resources::Exists(path + ".wav") || platform::Resources::Exists(path)
                           : platform::Resources::Exists(path);
    if (!found) Fault(file, where, std::string(KindName(kind)) + " \"" + path + "\" is not in the data");
  };

  // Model parts: their textures and the models they are built from.
  for (const auto& [file, list] : modelFiles) {
    for (const auto& model : list) {
      const std::string name = model.is_object() ? model.value("name", file.stem().string()) : std::string();
      if (!model.is_object() || !model.contains("parts") || !model["parts"].is_array()) continue;
      for (const auto& part : model["parts"]) {
        if (!part.is_object()) continue;
        if (auto t = part.find("texture"); t != part.end() && t->is_string() && !t->get<std::string>().empty()) {
          std::string path = t->get<std::string>();
          // Parts may leave out the folder: "wood.png" is looked up as "Textures/wood.png".
          if (!path.starts_with("Textures/")) path = "Textures/" + path;
          checkFile(file, name + "/texture", AssetKind::Texture, path);
        }
        // Has accepts the built-in shapes and pattern matches as well, so a part can be a plain
        // "box".
        if (auto m = part.find("model"); m != part.end() && m->is_string() && !models.Has(m->get<std::string>())) {
          Fault(file, name + "/model", "model \"" + m->get<std::string>() + "\" is not in the data");
        }
      }
    }
  }

  // Scenes and object templates: every field that names a data file or a model.
  std::function<void(const fs::path&, const platform::Json&, const std::string&, const std::string&)> walk =
      [&](const fs::path& file, const platform::Json& value, const std::string& key, const std::string& where) {
        // Visits the whole JSON tree. Objects extend the path by their name, or by their type if
        // they have none, and pass each member on with its key.
        if (value.is_object()) {
          // Objects by their name, components by their type: "Arena/Combat/Combat/defenseTexture".
          // A field may be called "type" or "name" too ("type": 1 of a camera viewpoint): only texts name things.
          const auto text = [&](const char* member) {
            const auto it = value.find(member);
            return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
          };
          const std::string ownName = text("name");
          const std::string name = ownName.empty() ? text("type") : ownName;
          const std::string here = name.empty() ? where : (where.empty() ? name : where + "/" + name);
          for (auto it = value.begin(); it != value.end(); ++it) walk(file, it.value(), it.key(), here);
        } else if (value.is_array()) {
          // Entries of a list keep the list's key, so the texts in a "model" list are each checked
          // as model names.
          for (const auto& item : value) walk(file, item, key, where);
        } else if (value.is_string()) {
          const std::string text = value.get<std::string>();
          if (text.empty()) return;
          const std::string at = where + "/" + key;
          // The key "model" is tested before KindOf, because model names are looked up among the
          // collected names and not as files.
          if (key == "model") {
            if (!models.Has(text)) Fault(file, at, "model \"" + text + "\" is not in the data");
          } else if (const AssetKind kind = KindOf(key, text); kind != AssetKind::None) {
            checkFile(file, at, kind, text);
          }
        }
      };
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& file = it->path();
    if (!it->is_regular_file() || file.extension() != ".json") continue;
    // The first folder of the relative path: "Scenes/arena.json" gives "Scenes". A file directly
    // in the root has no slash, so its whole name is taken and matches none of the folders below.
    const std::string top = Relative(file).substr(0, Relative(file).find('/'));
    // Item records, models, clips and skins hold no references to other files.
    if (top == "Equipment" || top == "Models" || top == "Animations" || top == "GuiSkins") continue;
    const auto text = ReadFile(file);
    const auto json = text ? platform::json::TryParse(*text) : std::nullopt;
    // CheckJsonFiles has already reported files that cannot be read or parsed, so they are passed
    // over here.
    if (!json) continue;
    try {
      walk(file, *json, "", "");
    } catch (const std::exception& e) {
      Fault(file, "", std::string("a value of an unexpected kind: ") + e.what());
    }
  }

  // The item table: every item is drawn by the model of its id.
  for (const fs::path& file : FilesIn(root_ / "Equipment", ".json")) {
    const std::string id = file.stem().string();
    // Has is asked, not just the exact names, so an alias or a pattern in the model files can
    // serve an item too.
    if (!models.Has(id)) Fault(file, "id", "item \"" + id + "\" has no model to draw it with");
  }
}

}  // namespace kelvard::tools
