/*
 * Checks the hunting content under a data root and appends what it finds wrong to the caller's
 * fault list. CheckHunts builds one Checker, whose Run goes from the spot files to the trophies,
 * the hunt screen, the region maps, the decorations and at last the spots placed in scenes. The
 * passes read the raw JSON of each file through Load and look things up with FindComponent and
 * Fields, without unfolding templates. They share the fault list and the set of trophy ids. An
 * exception in one pass ends those after it, but the faults already recorded stay.
 */
#include "HuntChecks.h"

#include <array>
#include <exception>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "career/ConditionalSpawn.h"
#include "career/HuntFactory.h"
#include "career/HuntId.h"
#include "career/RegionId.h"
#include "platform/engine/Resources.h"
#include "platform/json/Json.h"

namespace fs = std::filesystem;

namespace kelvard::tools {
namespace {

// Serves twice: as the start of a spot's file name in Regions and, after "Regions/", as the start
// of the template path a scene names.
constexpr const char* kSpotPrefix = "HuntingSpot_";
// These names build file names, so "Home" leads to Regions/RegionMap_Home.json and
// Scenes/Home.json. A region added here also needs its prefix in RegionOf, or its hunts count as
// Home's.
constexpr std::array<const char*, 4> kRegions{"Home", "RuinedVillage", "ForeignStronghold", "Thickwood"};
// Recorded by no adventure: a decoration waiting for it would never change.
constexpr const char* kNeverRecorded = "HOME_RAIDED";

// Holds references to the caller's root and fault list, so it must not outlive the CheckHunts call
// that makes it.
class Checker {
 public:
  Checker(const fs::path& root, std::vector<ContentFault>& faults) : root_(root), faults_(faults) {}

  void Run() {
    CheckSpots();
    CheckTrophies();
    CheckHuntScreen();
    CheckMaps();
    CheckDecorationsEverywhere();
    CheckPlacedSpots();
  }

 private:
  // Names the file relative to the root with forward slashes, so the text is the same on each
  // platform. If no relative path can be formed, the path is given as it came.
  void Fault(const fs::path& file, std::string where, std::string message) {
    std::error_code ec;
    const fs::path relative = fs::relative(file, root_, ec);
    faults_.push_back({ec || relative.empty() ? file.string() : relative.generic_string(), std::move(where), std::move(message)});
  }

  // Gives nothing both for a file that can't be opened and for one that doesn't parse, so a caller
  // can't tell the two apart. Binary mode keeps the bytes as they are on disk.
  std::optional<platform::Json> Load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    try {
      return platform::json::Parse(text.str());
    } catch (const std::exception&) {
      return std::nullopt;  // the JSON check names broken files
    }
  }

  // The first component of the type wins. The pointer leads into the given object, which must stay
  // alive while the result is used.
  static const platform::Json* FindComponent(const platform::Json& object, std::string_view type) {
    const auto it = object.find("components");
    if (it == object.end() || !it->is_array()) return nullptr;
    for (const auto& c : *it) {
      if (c.is_object() && c.value("type", std::string()) == type) return &c;
    }
    return nullptr;
  }
  // Returns a copy, and an empty object for a null component or missing fields, so callers can
  // look up keys without testing first. An absent component therefore looks like one with no
  // fields; where that matters, the pointer must be tested as well.
  static platform::Json Fields(const platform::Json* component) {
    if (!component) return platform::Json::object();
    const auto it = component->find("fields");
    return it != component->end() && it->is_object() ? *it : platform::Json::object();
  }
  // Callers pass a null value for a missing field; it fails the string test, so unset, empty and
  // unknown names all end in the same fault.
  static bool ResourceExists(const platform::Json& value) {
    return value.is_string() && !value.get<std::string>().empty() && platform::Resources::Exists(value.get<std::string>());
  }
  // A path inside a template ("Menu/Title") names one of its objects.
  static bool HasChild(const platform::Json& object, std::string_view path) {
    // An empty path or "." means the object itself. This also ends the recursion for a trailing
    // slash: "Menu/" finds Menu and then asks it for "".
    if (path.empty() || path == ".") return true;
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const auto children = object.find("children");
    if (children == object.end() || !children->is_array()) return false;
    for (const auto& child : *children) {
      // The first child of that name decides, and a later sibling with the same name is not tried.
      // For "Menu/Title" the slash is at 4, so "Menu" is matched here and "Title" is looked for
      // inside it; with no slash left the match is complete.
      if (child.is_object() && child.value("name", std::string()) == first) {
        return slash == std::string_view::npos || HasChild(child, path.substr(slash + 1));
      }
    }
    return false;
  }
  // Checks that each key holds a path to an object inside the template. An unset key and a path
  // that leads nowhere get different messages.
  void RequireChildren(const fs::path& file, const platform::Json& root, const std::string& type,
                       const platform::Json& fields, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
      const auto it = fields.find(key);
      if (it == fields.end() || !it->is_string()) {
        Fault(file, type + "." + key, "must be set");
      } else if (!HasChild(root, it->get<std::string>())) {
        Fault(file, type + "." + key, "names no object \"" + it->get<std::string>() + "\" of the template");
      }
    }
  }

  // Works in both directions: each spot file must name a hunt, then each hunt must have been named
  // by a spot. A file whose id can't be resolved covers nothing, so its hunt is reported below
  // too.
  void CheckSpots() {
    std::set<HuntId> covered;
    const fs::path folder = root_ / "Regions";
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
      for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".json" || !stem.starts_with(kSpotPrefix)) continue;
        // The prefix is 12 characters long, so what follows it in the stem is the hunt name the
        // file claims. Coverage counts the id found inside the file, not this name.
        if (const auto id = CheckSpot(entry.path(), stem.substr(std::string_view(kSpotPrefix).size()))) covered.insert(*id);
      }
    }
    // Starts at 1 because index 0 is no hunt a spot may name: CheckSpot takes only numbers above 0
    // and refuses Undefined.
    for (std::size_t i = 1; i < kHuntIdNames.size(); ++i) {
      if (!covered.contains(static_cast<HuntId>(i))) {
        Fault(folder / (std::string(kSpotPrefix) + std::string(kHuntIdNames[i]) + ".json"), "",
              "the hunt " + std::string(kHuntIdNames[i]) + " has no hunting spot");
      }
    }
  }

  // Returns the hunt even when other faults were found, so a spot with a bad cost still covers its
  // hunt. Nothing is returned for an unreadable file, a missing component or an id that names no
  // hunt.
  std::optional<HuntId> CheckSpot(const fs::path& file, const std::string& named) {
    const auto spot = Load(file);
    if (!spot || !spot->is_object()) return std::nullopt;
    const platform::Json* component = FindComponent(*spot, "HuntingEntryPoint");
    if (!component) {
      Fault(file, "", "a hunting spot needs a HuntingEntryPoint");
      return std::nullopt;
    }
    const platform::Json fields = Fields(component);
    std::optional<HuntId> id;
    // The id may be written as a hunt's name or as its number. A number must lie from 1 to one
    // below the size of the name table, which keeps the cast within the known hunts.
    if (const auto it = fields.find("id"); it != fields.end()) {
      if (it->is_string()) id = ParseHuntId(it->get<std::string>());
      if (it->is_number_integer() && it->get<int>() > 0 && it->get<int>() < static_cast<int>(kHuntIdNames.size())) {
        id = static_cast<HuntId>(it->get<int>());
      }
    }
    if (!id || *id == HuntId::Undefined) {
      Fault(file, "HuntingEntryPoint.id", "names no hunt (" + (fields.contains("id") ? fields["id"].dump() : "missing") + ")");
      return std::nullopt;
    }
    if (ToString(*id) != named) Fault(file, "HuntingEntryPoint.id", "is " + std::string(ToString(*id)) + " but the file names " + named);
    // An absent amount passes; only a value that is present is judged. The costs and requirements
    // below work the same way, but with 0 as their lowest value.
    if (const auto it = fields.find("maxAmount"); it != fields.end() && (!it->is_number_integer() || it->get<int>() < 1)) {
      Fault(file, "HuntingEntryPoint.maxAmount", "must be a whole number of at least 1");
    }
    for (const char* key : {"costMoney", "requiredLevel", "requiredGlory"}) {
      if (const auto it = fields.find(key); it != fields.end() && (!it->is_number_integer() || it->get<int>() < 0)) {
        Fault(file, std::string("HuntingEntryPoint.") + key, "must be a whole number of at least 0");
      }
    }
    // The avatar walks only to places marked so, and stops at a solid collider.
    if (spot->value("tag", std::string()) != "AdventureSource") Fault(file, "tag", "a hunting spot must be tagged AdventureSource");
    const platform::Json collider = Fields(FindComponent(*spot, "BoxCollider"));
    // The component itself must be tested too: Fields gives an empty object for a missing
    // collider, and isTrigger would then read as false, which means solid.
    if (!FindComponent(*spot, "BoxCollider") || collider.value("isTrigger", false)) {
      Fault(file, "BoxCollider", "a hunting spot needs a solid box collider on its root");
    }
    // Every catch of its hunt has a trophy to show.
    for (const auto& outcome : HuntFactory::GetHunt(*id).rewards) trophyIds_.insert(outcome.baseReward.trophyId);
    return id;
  }

  // Gathers the trophy ids of all hunts in a set, so a trophy shared by several hunts is looked up
  // and reported once.
  void CheckTrophies() {
    for (std::size_t i = 0; i < kHuntIdNames.size(); ++i) {
      for (const auto& outcome : HuntFactory::GetHunt(static_cast<HuntId>(i)).rewards) trophyIds_.insert(outcome.baseReward.trophyId);
    }
    // Required whatever the hunts reward, since no reward needs to name it.
    trophyIds_.insert("default");
    for (const auto& id : trophyIds_) {
      if (!platform::Resources::Exists("trophies/" + id)) Fault(root_ / "trophies" / (id + ".json"), "", "the trophy " + id + " is missing");
    }
  }

  // Stops at the first missing piece, as the later checks read the fields of the HuntManager and
  // would only repeat the same fault for each key.
  void CheckHuntScreen() {
    const fs::path file = root_ / "Regions" / "HuntScreen.json";
    const auto screen = Load(file);
    if (!screen) {
      Fault(file, "", "the hunt screen template is missing");
      return;
    }
    const platform::Json* component = FindComponent(*screen, "HuntManager");
    if (!component) {
      Fault(file, "", "the hunt screen needs a HuntManager");
      return;
    }
    const platform::Json fields = Fields(component);
    RequireChildren(file, *screen, "HuntManager", fields,
                    {"cancelButton", "huntButton", "okButton", "titleText", "descriptionText", "huntCamera",
                     "rewardObjectsPosition", "okButtonPosition", "okButtonRestPosition", "menuObject"});
    if (!ResourceExists(fields.value("huntResultObjectPrefab", platform::Json()))) {
      Fault(file, "HuntManager.huntResultObjectPrefab", "must name a card template");
    }
  }

  // Each fault moves on to the next region instead of returning, so one missing map doesn't hide
  // the faults of the others.
  void CheckMaps() {
    for (const char* region : kRegions) {
      const fs::path file = root_ / "Regions" / (std::string("RegionMap_") + region + ".json");
      const auto map = Load(file);
      if (!map) {
        Fault(file, "", std::string("the map of ") + region + " is missing");
        continue;
      }
      const platform::Json* component = FindComponent(*map, "RegionMap");
      if (!component) {
        Fault(file, "", "a region map needs a RegionMap");
        continue;
      }
      const platform::Json fields = Fields(component);
      RequireChildren(file, *map, "RegionMap", fields, {"mapObject", "treasureIcon", "playerIcon"});
      if (!ResourceExists(fields.value("adventureIconPrefab", platform::Json()))) {
        Fault(file, "RegionMap.adventureIconPrefab", "must name an icon template");
      }
      // A map without a scale passes; a scale that is given must be a number above 0, so 0 itself
      // is a fault.
      if (const auto scale = fields.find("mapScale"); scale != fields.end() && (!scale->is_number() || scale->get<double>() <= 0)) {
        Fault(file, "RegionMap.mapScale", "must be above 0");
      }
      const platform::Json* treasure = FindComponent(*map, "ShowTreasure");
      const platform::Json treasureFields = Fields(treasure);
      // The component test comes first and a missing component yields the same fault as an empty
      // memory name, since both names are needed.
      if (!treasure || treasureFields.value("showMemory", std::string()).empty() ||
          treasureFields.value("dontShowMemory", std::string()).empty()) {
        Fault(file, "ShowTreasure", "needs its showMemory and dontShowMemory");
      }
    }
  }

  // Scenes and templates alike.
  void CheckDecorationsEverywhere() {
    std::error_code ec;
    // The walk is advanced with increment(ec) because a plain ++ would throw on a folder that
    // can't be read. Here an error ends the loop.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() != ".json") continue;
      const auto json = Load(it->path());
      if (json && json->is_object()) WalkDecorations(it->path(), *json, json->value("name", std::string()));
    }
  }

  // Descends through "objects" and "children" and builds the place for the fault from the names on
  // the way, with "?" for an unnamed child. Templates that a node names are not followed; they are
  // met as files of their own.
  void WalkDecorations(const fs::path& file, const platform::Json& node, const std::string& where) {
    if (const platform::Json* spawn = FindComponent(node, "ConditionalSpawn")) CheckDecoration(file, where, Fields(spawn));
    for (const char* key : {"objects", "children"}) {
      const auto it = node.find(key);
      if (it == node.end() || !it->is_array()) continue;
      for (const auto& child : *it) {
        if (child.is_object()) WalkDecorations(file, child, where + "/" + child.value("name", std::string("?")));
      }
    }
  }

  // The three lists are paired by index: entry i of each makes up one condition, its value and
  // what it spawns.
  void CheckDecoration(const fs::path& file, const std::string& where, const platform::Json& fields) {
    const std::string at = where + "/ConditionalSpawn";
    // A missing list counts as empty, so a decoration with none of the three passes the length
    // test as 0, 0, 0 and needs only its default.
    const auto list = [&](const char* key) {
      const auto it = fields.find(key);
      return it != fields.end() && it->is_array() ? *it : platform::Json::array();
    };
    const platform::Json types = list("conditionTypes");
    const platform::Json values = list("conditionValues");
    const platform::Json options = list("spawnOptions");
    if (types.size() != values.size() || types.size() != options.size()) {
      Fault(file, at, "conditionTypes, conditionValues and spawnOptions must be of the same length (" +
                          std::to_string(types.size()) + ", " + std::to_string(values.size()) + ", " +
                          std::to_string(options.size()) + ")");
    }
    if (!ResourceExists(fields.value("defaultSpawn", platform::Json()))) Fault(file, at + ".defaultSpawn", "must name a template");
    for (std::size_t i = 0; i < types.size(); ++i) {
      const auto type = ConditionalSpawn::ParseConditionType(types[i]);
      if (!type) Fault(file, at + ".conditionTypes[" + std::to_string(i) + "]", "is no condition kind (None, Perk, Tag, Money, Memory)");
      // The length fault above doesn't stop the check, so the index must be tested before the
      // value is read.
      if (type == ConditionalSpawn::ConditionType::Memory && i < values.size() && values[i] == kNeverRecorded) {
        Fault(file, at + ".conditionValues[" + std::to_string(i) + "]", std::string(kNeverRecorded) + " is never recorded");
      }
    }
    // Has a loop of its own because the options may be more or fewer than the condition types.
    for (std::size_t i = 0; i < options.size(); ++i) {
      if (!ResourceExists(options[i])) Fault(file, at + ".spawnOptions[" + std::to_string(i) + "]", "must name a template");
    }
  }

  // The region a hunt's name says it belongs to; the plain hunts are at home.
  static std::string RegionOf(std::string_view hunt) {
    for (const char* region : {"RuinedVillage", "ForeignStronghold", "Thickwood"}) {
      if (hunt.starts_with(region)) return region;
    }
    return "Home";
  }

  // Collects the template paths written in the scene itself, at any depth. The templates are not
  // opened, so a screen or spot nested inside another template is not seen here.
  static void CollectTemplates(const platform::Json& node, std::vector<std::string>& out) {
    if (const auto t = node.find("template"); t != node.end() && t->is_string()) out.push_back(t->get<std::string>());
    for (const char* key : {"objects", "children"}) {
      const auto it = node.find(key);
      if (it == node.end() || !it->is_array()) continue;
      for (const auto& child : *it) {
        if (child.is_object()) CollectTemplates(child, out);
      }
    }
  }

  // A spot stands in its own region's scene, and a scene with spots has the screen they open.
  void CheckPlacedSpots() {
    // Gives "Regions/HuntingSpot_", 20 characters; cutting them off a template path leaves the
    // hunt's name.
    const std::string prefix = std::string("Regions/") + kSpotPrefix;
    for (const char* region : kRegions) {
      const fs::path file = root_ / "Scenes" / (std::string(region) + ".json");
      const auto scene = Load(file);
      // A scene that can't be read is passed over without a fault in this pass.
      if (!scene || !scene->is_object()) continue;
      std::vector<std::string> templates;
      CollectTemplates(*scene, templates);
      bool spots = false, screen = false;
      for (const auto& path : templates) {
        if (path == "Regions/HuntScreen") screen = true;
        if (!path.starts_with(prefix)) continue;
        spots = true;
        const std::string hunt = path.substr(prefix.size());
        if (RegionOf(hunt) != region) Fault(file, path, "the hunt " + hunt + " belongs in " + RegionOf(hunt));
      }
      // Judged after the loop, since the screen may stand before or after the spots in the scene.
      if (spots && !screen) Fault(file, "", "has hunting spots but no Regions/HuntScreen");
    }
  }

  const fs::path& root_;
  std::vector<ContentFault>& faults_;
  // Filled by CheckSpot and CheckTrophies, and read at the end of CheckTrophies.
  std::set<std::string> trophyIds_;
};

}  // namespace

// The faults go straight into the caller's list, so those found before an exception are kept. The
// exception becomes one more fault, and the passes that had not run yet are skipped.
void CheckHunts(const fs::path& root, std::vector<ContentFault>& faults) {
  try {
    Checker(root, faults).Run();
  } catch (const std::exception& e) {
    faults.push_back({root.string(), "hunts", std::string("a value of an unexpected kind stopped this check: ") + e.what()});
  }
}

}  // namespace kelvard::tools
