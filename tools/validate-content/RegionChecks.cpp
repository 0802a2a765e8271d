/*
 * Checks the region scenes as the game would see them, with templates unfolded and objects placed
 * in the world. For each region a RegionScene loads the file and builds a tree of Nodes; the Check
 * functions then search that tree by path or by component and record faults through the scene.
 * Ground is tested by casting the fall check's ray against box colliders. Two results outlive the
 * single scenes: the slot count of each region and the set of hunts that have a spot. The hunts
 * without a spot and the giver ids of the adventures can therefore be judged only after the last
 * scene.
 */
#include "RegionChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "career/HuntId.h"
#include "career/Region.h"
#include "career/RegionId.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/json/Json.h"
#include "rules/HomeUpgrade.h"

namespace fs = std::filesystem;

namespace kelvard::tools {

namespace {

using platform::Json;
using platform::Quaternion;
using platform::Vector3;

// The number of adventure slots a region scene must hold. HomeUpgrade has a kSlotCount of its own,
// used in CheckFarm, which counts something else.
constexpr int kSlotCount = 10;
// The fall check looks for ground from 1 unit above the avatar down to 19 below, on these layers.
constexpr int kFirstWalkableLayer = 3;
// Both ends are included. The fault messages spell out "layers 3 to 30" as text, so they must
// change together with these two values.
constexpr int kLastWalkableLayer = 30;
// Starting above the point lets an object that stands exactly on a surface, or sinks a little into
// it, still find that surface.
constexpr float kGroundRayStart = 1.0f;
constexpr float kGroundRayLength = 20.0f;
constexpr std::string_view kAdventureSourceTag = "AdventureSource";
// Never recorded by any adventure: a decoration waiting for it would never change.
constexpr std::string_view kNeverRecordedMemory = "HOME_RAIDED";

// One object of a region scene with its templates unfolded, placed in the world.
struct Node {
  std::string name;
  // The same form that RegionScene::Find takes, so a path from a fault can be looked up again.
  std::string path;  // by names from the scene's roots
  std::string tag;
  // An object that gives no layer stays on 0, which is below the walkable layers, so it never
  // counts as ground.
  int layer = 0;
  // Position, rotation and scale are in world space: Build has already combined them with the
  // parent's.
  Vector3 position;
  Quaternion rotation;
  Vector3 scale{1, 1, 1};
  // Points into the JSON documents the RegionScene keeps, so a Node must not be used after its
  // scene is gone. Components of a template come before those the object adds itself.
  std::vector<const Json*> components;
  // Not owned; the parent owns this node through its children. Null marks a root object.
  const Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;
};

// Gives nothing unless the value is an array of exactly three numbers. Callers then keep what they
// had, such as a template's value or a default.
std::optional<Vector3> ReadVector(const Json& spec, const char* key) {
  const auto it = spec.find(key);
  if (it == spec.end() || !it->is_array() || it->size() != 3) return std::nullopt;
  for (const auto& v : *it) {
    if (!v.is_number()) return std::nullopt;
  }
  return Vector3{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

Vector3 Multiply(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
// Flipping the sign of the vector part gives the inverse only for a quaternion of length 1, which
// rotations have.
Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

// A type that is missing or not a string becomes an empty string, which matches none of the
// component names asked for here.
std::string TypeOf(const Json& component) {
  const auto it = component.find("type");
  return it != component.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns a reference, so the component must outlive its use. The shared static empty object gives
// the reference something lasting to point to when there are no fields.
const Json& FieldsOf(const Json& component) {
  static const Json kEmpty = Json::object();
  const auto it = component.find("fields");
  return it != component.end() && it->is_object() ? *it : kEmpty;
}

// Missing, not a string and empty all look the same to the caller.
std::string TextField(const Json& fields, const char* key) {
  const auto it = fields.find(key);
  return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Owns the JSON documents and the tree of Nodes that points into them. Load must have returned
// true before the scene is searched; otherwise there are no roots and the searches find nothing.
class RegionScene {
 public:
  RegionScene(const fs::path& file, std::string name, std::vector<ContentFault>& faults, std::string relative)
      : file_(file), name_(std::move(name)), faults_(faults), relative_(std::move(relative)) {}

  // A missing file is a fault here, while a file that is not a proper scene only returns false.
  // Either way the caller skips the remaining checks for the region.
  bool Load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      Fault("", "the region scene is missing");
      return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto json = platform::json::TryParse(text.str());
    if (!json || !json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
      return false;  // the JSON and scene checks report it
    }
    // The document is stored before the tree is built because the Nodes keep pointers into it.
    // Build adds templates to the same deque during the loop, which leaves references to earlier
    // entries valid.
    kept_.push_back(std::move(*json));
    for (const auto& object : kept_.back()["objects"]) {
      if (auto node = Build(object, nullptr, false)) roots_.push_back(std::move(node));
    }
    return true;
  }

  void Fault(std::string where, std::string message) {
    faults_.push_back(ContentFault{relative_, std::move(where), std::move(message)});
  }

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }

  // Follows the path one name at a time, starting from the scene's roots. For "A/B" the first
  // slash is at 1, so "A" is looked up among the roots, start moves to 2 and "B" is looked up
  // among A's children. The first node of a name wins, and later ones of that name are not tried.
  const Node* Find(std::string_view path) const {
    const std::vector<std::unique_ptr<Node>>* level = &roots_;
    const Node* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
      const std::size_t slash = path.find('/', start);
      const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
      found = nullptr;
      for (const auto& node : *level) {
        if (node->name == part) {
          found = node.get();
          break;
        }
      }
      if (!found || slash == std::string_view::npos) return found;
      level = &found->children;
      start = slash + 1;
    }
    return found;
  }

  // Visits a node before its children and takes siblings in their stored order, so a check that
  // keeps the first match gets the same one on each run. The walk can't be stopped early.
  void ForEach(const std::function<void(const Node&)>& visit) const {
    std::function<void(const Node&)> walk = [&](const Node& node) {
      visit(node);
      for (const auto& child : node.children) walk(*child);
    };
    for (const auto& root : roots_) walk(*root);
  }

 private:
  // Builds one object and, through recursion, its children. The steps depend on their order:
  // template values, then the object's own values, then the world placement, and only then the
  // children, which read their parent's path and placement.
  std::unique_ptr<Node> Build(const Json& spec, const Node* parent, bool insideTemplate) {
    if (!spec.is_object()) return nullptr;
    auto node = std::make_unique<Node>();
    node->parent = parent;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    // Writes only what the given JSON sets, so calling it for the template and then for the object
    // lets the object override single values. Components are the exception: they are added to the
    // list, not replaced.
    const auto take = [&](const Json& from) {
      if (auto n = from.find("name"); n != from.end() && n->is_string()) node->name = n->get<std::string>();
      if (auto t = from.find("tag"); t != from.end() && t->is_string()) node->tag = t->get<std::string>();
      if (auto l = from.find("layer"); l != from.end()) {
        // A negative result for a layer name is raised to 0, so it becomes a layer that is not
        // walkable.
        if (l->is_string()) node->layer = std::max(0, platform::LayerMask::NameToLayer(l->get<std::string>()));
        if (l->is_number_integer()) node->layer = l->get<int>();
      }
      if (auto p = ReadVector(from, "position")) position = *p;
      if (auto r = ReadVector(from, "rotation")) rotation = Quaternion::Euler(*r);
      if (auto s = ReadVector(from, "scale")) scale = *s;
      if (auto c = from.find("components"); c != from.end() && c->is_array()) {
        for (const auto& component : *c) {
          if (component.is_object()) node->components.push_back(&component);
        }
      }
    };
    const Json* templ = nullptr;
    if (auto t = spec.find("template"); t != spec.end() && t->is_string()) {
      const std::string path = t->get<std::string>();
      auto loaded = platform::Resources::Exists(path) ? platform::Resources::LoadJson(path) : std::nullopt;
      if (loaded && loaded->is_object()) {
        // Kept for the life of the scene, since the components of this template are referred to by
        // pointer. The address taken next stays valid because a deque doesn't move its elements
        // when more are added at the end.
        kept_.push_back(std::move(*loaded));
        templ = &kept_.back();
      } else if (insideTemplate) {
        // A template the scene names itself is reported by the scene check.
        Fault("", "a template inside a placed template names \"" + path + "\", which is not in the data");
      }
    }
    if (templ) take(*templ);
    // Must come after the template. A template with scale 2 placed by an object with scale 3 ends
    // up at 3, not 6, as the object's value replaces the template's.
    take(spec);
    if (parent) {
      node->path = parent->path + "/" + node->name;
      // Scales the local position, turns it, then moves it by the parent. With a parent at x 10,
      // scale 2 and no rotation, a child at local x 1 lands at 10 + 2 * 1 = 12.
      node->position = parent->position + parent->rotation * Multiply(parent->scale, position);
      node->rotation = parent->rotation * rotation;
      node->scale = Multiply(parent->scale, scale);
    } else {
      node->path = node->name;
      node->position = position;
      node->rotation = rotation;
      node->scale = scale;
    }
    // The flag says whether the children come from a template's file. It decides who reports a
    // template name that doesn't resolve: this check does so only for names inside templates.
    const auto addChildren = [&](const Json& from, bool fromTemplate) {
      if (auto c = from.find("children"); c != from.end() && c->is_array()) {
        for (const auto& child : *c) {
          if (auto built = Build(child, node.get(), fromTemplate)) node->children.push_back(std::move(built));
        }
      }
    };
    // The template's children come first, so Find prefers them over children of the same name that
    // the object adds.
    if (templ) addChildren(*templ, true);
    addChildren(spec, insideTemplate);
    return node;
  }

  fs::path file_;
  std::string name_;
  std::vector<ContentFault>& faults_;
  std::string relative_;
  // A deque and not a vector: Nodes and the running Build calls hold pointers into these
  // documents, and a growing vector would move them.
  std::deque<Json> kept_;
  std::vector<std::unique_ptr<Node>> roots_;
};

// With several components of one type the first is returned, so one from the template comes before
// one the object adds.
const Json* FindComponent(const Node& node, std::string_view type) {
  for (const Json* component : node.components) {
    if (TypeOf(*component) == type) return component;
  }
  return nullptr;
}

bool IsCollider(std::string_view type) {
  return type == "BoxCollider" || type == "SphereCollider" || type == "CapsuleCollider" || type == "CharacterController";
}

// Looks at the node's own components only, not at its children. A collider counts as solid unless
// isTrigger is the boolean true, so a missing flag means solid.
bool HasSolidCollider(const Node& node) {
  return std::ranges::any_of(node.components, [](const Json* c) {
    const Json& fields = FieldsOf(*c);
    const auto trigger = fields.find("isTrigger");
    return IsCollider(TypeOf(*c)) && !(trigger != fields.end() && trigger->is_boolean() && trigger->get<bool>());
  });
}

// The avatar's own layer may lie within the range and is left out, so that the Player layer never
// counts as ground.
bool IsWalkableLayer(int layer) {
  return layer >= kFirstWalkableLayer && layer <= kLastWalkableLayer && layer != platform::LayerMask::NameToLayer("Player");
}

// Whether the fall check's ray from above the point meets this box.
bool RayHitsBox(const Node& node, const Json& box, Vector3 point) {
  const Json& fields = FieldsOf(box);
  // A box that gives no size is taken as a unit cube, and one without a center as centred on its
  // object.
  const Vector3 size = ReadVector(fields, "size").value_or(Vector3{1, 1, 1});
  const Vector3 center = ReadVector(fields, "center").value_or(Vector3{});
  const Quaternion inverse = Inverse(node.rotation);
  // Divides by the scale, so it may be called only after the zero test below.
  const auto local = [&](Vector3 v) {
    return Vector3{v.x / node.scale.x, v.y / node.scale.y, v.z / node.scale.z};
  };
  if (node.scale.x == 0 || node.scale.y == 0 || node.scale.z == 0) return false;
  // Carries the ray's start into the box's own space by undoing the object's position, rotation
  // and scale in turn. Taking off the center lets the box lie evenly around 0, from -half to half
  // on each axis.
  const Vector3 origin = local(inverse * (point + Vector3{0, kGroundRayStart, 0} - node.position)) - center;
  // Deliberately not brought back to length 1: divided by the same scale as the origin, it keeps
  // distances along the ray in world units. With scale y 2 the direction is -0.5, and the limit of
  // 20 still means 20 units in the world.
  const Vector3 direction = local(inverse * Vector3{0, -1, 0});
  const std::array<float, 3> o{origin.x, origin.y, origin.z};
  const std::array<float, 3> d{direction.x, direction.y, direction.z};
  const std::array<float, 3> half{std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2};
  // The stretch of the ray still inside the box, narrowed axis by axis. Starting at 0 means a ray
  // that begins inside the box also hits.
  float near = 0.0f;
  float far = kGroundRayLength;
  for (int axis = 0; axis < 3; ++axis) {
    // The ray runs along this axis's faces, so dividing by the direction would be useless. It can
    // hit only if its start already lies between the faces, the edges included.
    if (std::abs(d[axis]) < 1e-6f) {
      if (o[axis] < -half[axis] || o[axis] > half[axis]) return false;
      continue;
    }
    // Distances at which the ray crosses the two faces. Take a unit box at y -1 with scale y 2,
    // its top at 0, and a point at y 0: the origin is (1 + 1) / 2 = 1 and the direction -0.5, so
    // t0 is 3 and t1 is 1. After the swap the ray enters at 1, the distance from its start at y 1
    // down to the top.
    float t0 = (-half[axis] - o[axis]) / d[axis];
    float t1 = (half[axis] - o[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    // No common stretch is left, so the ray leaves one pair of faces before it enters another, or
    // meets the box beyond its length.
    if (near > far) return false;
  }
  return true;
}

bool HasGroundUnder(const RegionScene& scene, Vector3 point) {
  bool found = false;
  scene.ForEach([&](const Node& node) {
    // ForEach can't be stopped, so once ground is found the remaining nodes are passed over here.
    if (found || !IsWalkableLayer(node.layer)) return;
    for (const Json* component : node.components) {
      const Json& fields = FieldsOf(*component);
      const auto trigger = fields.find("isTrigger");
      // Only box colliders that are not triggers count as ground; spheres and capsules are skipped
      // even on a walkable layer.
      if (TypeOf(*component) != "BoxCollider" || (trigger != fields.end() && trigger->is_boolean() && trigger->get<bool>())) {
        continue;
      }
      if (RayHitsBox(node, *component, point)) found = true;
    }
  });
  return found;
}

// The region a hunt's name places it in: the regions' own hunts carry their name, the plain ones are at home.
RegionId RegionOfHunt(std::string_view hunt) {
  // Home is not in the list because it is the answer for a name that starts with none of these
  // three.
  for (const RegionId region : {RegionId::RuinedVillage, RegionId::ForeignStronghold, RegionId::Thickwood}) {
    if (hunt.starts_with(ToString(region))) return region;
  }
  return RegionId::Home;
}

// The path itself is judged before it is looked up, so one that IsSafePath refuses never reaches
// Exists.
bool ResolvesAsTemplate(const std::string& path) {
  return !path.empty() && platform::Resources::IsSafePath(path) && platform::Resources::Exists(path);
}

// Counts the objects with a Home component over the whole tree, so none and several are both
// reported. Each one found is also tested for a parent, whatever the count.
void CheckRoot(RegionScene& scene) {
  std::vector<const Node*> homes;
  scene.ForEach([&](const Node& node) {
    if (FindComponent(node, "Home")) homes.push_back(&node);
  });
  if (homes.size() != 1) {
    scene.Fault("Home", "needs exactly one region root (an object with a Home component), found " +
                            std::to_string(homes.size()));
  }
  for (const Node* home : homes) {
    if (home->parent) scene.Fault(home->path, "the region root must be a root object, not a child");
  }
}

std::optional<Vector3> CheckSpawnPoint(RegionScene& scene) {
  const Node* spawn = nullptr;
  // The name used when no Home component gives a playerSpawnPos. An empty value there also leaves
  // this name in place.
  std::string named = "PlayerSpawn";
  scene.ForEach([&](const Node& node) {
    if (const Json* home = FindComponent(node, "Home")) {
      if (const std::string path = TextField(FieldsOf(*home), "playerSpawnPos"); !path.empty()) named = path;
    }
  });
  spawn = scene.Find(named);
  if (!spawn) {
    scene.Fault("Home/playerSpawnPos", "has no spawn point: no object \"" + named + "\"");
    return std::nullopt;
  }
  // Standing over nothing is a fault of its own; the position is still returned.
  if (!HasGroundUnder(scene, spawn->position)) {
    scene.Fault(spawn->path, "the spawn point has no walkable ground under it (a collider on layers 3 to 30)");
  }
  return spawn->position;
}

// Returns the length of the slot list, not the number of good slots, because CheckGiverIds tests
// slot numbers against this range. Without a list the result is 0.
int CheckSlots(RegionScene& scene) {
  const Node* slots = scene.Find("AdventureEntryPointSlots");
  const Json* array = slots ? FindComponent(*slots, "TransformArray") : nullptr;
  if (!array) {
    scene.Fault("AdventureEntryPointSlots", "needs a root object \"AdventureEntryPointSlots\" with a TransformArray");
    return 0;
  }
  const Json& fields = FieldsOf(*array);
  const auto list = fields.find("array");
  const int count = list != fields.end() && list->is_array() ? static_cast<int>(list->size()) : 0;
  if (count != kSlotCount) {
    scene.Fault("AdventureEntryPointSlots", "holds " + std::to_string(count) + " adventure slots, not " +
                                                std::to_string(kSlotCount));
  }
  std::set<const Node*> seen;
  for (int i = 0; i < count; ++i) {
    // The list can be read here without a further test: the count is above 0 only if it exists and
    // is an array.
    const Json& entry = (*list)[static_cast<std::size_t>(i)];
    const std::string where = "AdventureEntryPointSlots/array[" + std::to_string(i) + "]";
    const Node* slot = entry.is_string() ? scene.Find(entry.get<std::string>()) : nullptr;
    if (!slot) {
      scene.Fault(where, "slot " + std::to_string(i) + " names no object " + entry.dump());
      continue;
    }
    // Compares the nodes found, not the text. A repeated slot is reported and then still tested
    // for ground.
    if (!seen.insert(slot).second) scene.Fault(where, "slot " + std::to_string(i) + " repeats \"" + slot->path + "\"");
    if (!HasGroundUnder(scene, slot->position)) {
      scene.Fault(where, "slot " + std::to_string(i) + " (" + slot->path +
                             ") has no walkable ground under it (a collider on layers 3 to 30)");
    }
  }
  return count;
}

// The avatar walks only to solid colliders tagged "AdventureSource": portals,
// hunting spots and the customisation spot must carry one on their own object.
void CheckDestinations(RegionScene& scene) {
  scene.ForEach([&](const Node& node) {
    for (const char* type : {"RegionEntry", "HuntingEntryPoint", "CustomizationSpot"}) {
      // An object may carry more than one of these components; it is judged once for each.
      if (!FindComponent(node, type)) continue;
      if (node.tag != kAdventureSourceTag) {
        scene.Fault(node.path, std::string("a place the avatar walks to (") + type + ") must be tagged \"AdventureSource\"");
      }
      // Ground is tested only when a solid collider is there, so a place without one gets a single
      // fault for the two.
      if (!HasSolidCollider(node)) {
        scene.Fault(node.path, std::string("a place the avatar walks to (") + type + ") needs a solid collider");
      } else if (!HasGroundUnder(scene, node.position)) {
        scene.Fault(node.path, std::string("a place the avatar walks to (") + type + ") stands over no walkable ground");
      }
    }
  });
}

// Works on the unfolded scene, so a decoration inside a placed template is checked too and
// reported with its path in this scene.
void CheckDecorations(RegionScene& scene) {
  // A kind may be given by one of these names or by a number from 0 to 4.
  static const std::set<std::string, std::less<>> kKinds{"None", "Perk", "Tag", "Money", "Memory"};
  scene.ForEach([&](const Node& node) {
    const Json* spawn = FindComponent(node, "ConditionalSpawn");
    if (!spawn) return;
    const Json& fields = FieldsOf(*spawn);
    const auto list = [&](const char* key) -> std::vector<Json> {
      const auto it = fields.find(key);
      return it != fields.end() && it->is_array() ? std::vector<Json>(it->begin(), it->end()) : std::vector<Json>{};
    };
    const auto kinds = list("conditionTypes");
    const auto values = list("conditionValues");
    const auto options = list("spawnOptions");
    const std::string where = node.path + "/ConditionalSpawn";
    // A difference in length is reported but doesn't end the check, so the loops below each keep
    // to the length of their own list.
    if (kinds.size() != values.size() || kinds.size() != options.size()) {
      scene.Fault(where, "conditionTypes, conditionValues and spawnOptions differ in length (" +
                             std::to_string(kinds.size()) + ", " + std::to_string(values.size()) + ", " +
                             std::to_string(options.size()) + ")");
    }
    const std::string fallback = TextField(fields, "defaultSpawn");
    if (fallback.empty()) {
      scene.Fault(where, "needs a defaultSpawn, placed when no condition holds");
    } else if (!ResolvesAsTemplate(fallback)) {
      scene.Fault(where, "defaultSpawn \"" + fallback + "\" is not in the data");
    }
    for (std::size_t i = 0; i < options.size(); ++i) {
      // An option that is not a string becomes empty, which ResolvesAsTemplate refuses; the
      // message still shows the value as written.
      const std::string option = options[i].is_string() ? options[i].get<std::string>() : std::string();
      if (!ResolvesAsTemplate(option)) scene.Fault(where, "spawnOptions[" + std::to_string(i) + "] " + options[i].dump() + " is not in the data");
    }
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      const bool named = kinds[i].is_string() && kKinds.contains(kinds[i].get<std::string>());
      const bool numbered = kinds[i].is_number_integer() && kinds[i].get<int>() >= 0 && kinds[i].get<int>() <= 4;
      if (!named && !numbered) {
        scene.Fault(where, "conditionTypes[" + std::to_string(i) + "] " + kinds[i].dump() + " is no condition kind");
        // The rest of the loop needs a kind that is a known name or number; reading another kind
        // of value as an int would throw and end the whole region check.
        continue;
      }
      const bool memory = named ? kinds[i].get<std::string>() == "Memory" : kinds[i].get<int>() == 4;
      // The values list may be shorter than the kinds, so the index is tested first.
      if (memory && i < values.size() && values[i].is_string() && values[i].get<std::string>() == kNeverRecordedMemory) {
        scene.Fault(where, "waits for the memory \"" + std::string(kNeverRecordedMemory) + "\", which no adventure records");
      }
    }
  });
}

// Adds the hunts it finds to the set shared by all scenes, which CheckRegionScenes later compares
// with the full list of hunts.
void CheckHunts(RegionScene& scene, RegionId region, std::set<HuntId>& placed) {
  bool anySpot = false;
  bool hasScreen = false;
  scene.ForEach([&](const Node& node) {
    if (FindComponent(node, "HuntManager")) hasScreen = true;
    const Json* spot = FindComponent(node, "HuntingEntryPoint");
    if (!spot) return;
    anySpot = true;
    const auto id = FieldsOf(*spot).find("id");
    std::optional<HuntId> hunt;
    if (id != FieldsOf(*spot).end() && id->is_string()) hunt = ParseHuntId(id->get<std::string>());
    // A numeric id must be above 0 and within the name table before it is cast to a HuntId.
    if (id != FieldsOf(*spot).end() && id->is_number_integer() && id->get<int>() > 0 &&
        id->get<int>() < static_cast<int>(kHuntIdNames.size())) {
      hunt = static_cast<HuntId>(id->get<int>());
    }
    if (!hunt || *hunt == HuntId::Undefined) {
      scene.Fault(node.path + "/HuntingEntryPoint", "id " + (id == FieldsOf(*spot).end() ? std::string("(none)") : id->dump()) +
                                                        " is no hunt");
      // Leaves only the visit of this node; the walk goes on with the next one.
      return;
    }
    // Done before the region is compared, so a spot in the wrong region gives that one fault and
    // its hunt isn't also reported as having no spot.
    placed.insert(*hunt);
    if (RegionOfHunt(ToString(*hunt)) != region) {
      scene.Fault(node.path + "/HuntingEntryPoint", "the hunt " + std::string(ToString(*hunt)) + " belongs in " +
                                                        std::string(ToString(RegionOfHunt(ToString(*hunt)))));
    }
  });
  // Waits for the end of the walk, since the screen may come after the spots.
  if (anySpot && !hasScreen) scene.Fault("", "has hunting spots but no hunt screen (a HuntManager)");
}

// The farm stands each building of the character on its slot's anchor, from the model "Buildings/" + id.
void CheckFarm(RegionScene& scene) {
  const Node* farm = nullptr;
  scene.ForEach([&](const Node& node) {
    // Keeps the first HomeUpgrade the walk meets; others are not looked at.
    if (!farm && FindComponent(node, "HomeUpgrade")) farm = &node;
  });
  if (!farm) {
    scene.Fault("HomeUpgrade", "the home needs a HomeUpgrade to stand its buildings on");
    return;
  }
  const Json& fields = FieldsOf(*FindComponent(*farm, "HomeUpgrade"));
  // Starts at 1, passing over the slot with value 0. The field's name is "anchor" followed by the
  // slot's name, so renaming a slot changes the field this expects.
  for (int i = 1; i < HomeUpgrade::kSlotCount; ++i) {
    const std::string key = "anchor" + std::string(ToString(static_cast<HomeUpgrade::UpgradeSlot>(i)));
    const std::string path = TextField(fields, key.c_str());
    // The anchor is looked up from the scene's roots, so the field must hold the full path and not
    // one relative to the farm.
    if (path.empty() || !scene.Find(path)) {
      scene.Fault(farm->path + "/HomeUpgrade/" + key, "names no anchor object" + (path.empty() ? std::string() : " \"" + path + "\""));
    }
  }
  for (const std::string& id : HomeUpgrade::buildingIds()) {
    if (!platform::Resources::Exists("Buildings/" + id)) {
      scene.Fault(farm->path + "/HomeUpgrade", "the building \"" + id + "\" has no model \"Buildings/" + id + "\"");
    }
  }
}

// Matches each adventure's giver to a slot of the region its id belongs to. It needs the counts of
// all scenes, so it must run after them.
void CheckGiverIds(const fs::path& root, const std::map<RegionId, int>& slotCounts, std::vector<ContentFault>& faults) {
  const fs::path folder = root / "Adventures" / "Entrypoints";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  }
  // A directory is listed in no fixed order; sorting keeps the faults in the same order from run
  // to run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string relative = fs::relative(file, root, ec).generic_string();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto json = platform::json::TryParse(text.str());
    if (!json || !json->is_object() || !json->contains("entrypoint") || !(*json)["entrypoint"].is_object()) continue;
    const Json& record = (*json)["entrypoint"];
    // Tells three cases apart: a missing key gives 0, a whole number gives itself, and any other
    // kind gives nothing, so the record is skipped.
    const auto number = [&](const char* key) -> std::optional<int> {
      const auto it = record.find(key);
      if (it == record.end()) return 0;  // the record's default
      return it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
    };
    const auto id = number("id");
    const auto giverId = number("giverId");
    if (!id || !giverId) continue;  // reported by the content checks
    // The region follows from the adventure's own id, and the giver must then belong to that same
    // region.
    const RegionId region = Region::GetEntrypointRegion(*id);
    if (region == RegionId::Undefined) {
      faults.push_back({relative, "entrypoint/id", "id " + std::to_string(*id) + " lies in no region's range"});
      continue;
    }
    const int offset = Region::GetEntrypointOffset(region);
    // Turns the giver's number into an index within its region. If the offset were 20 with 10
    // slots, giver 25 would be slot 5, while giver 30 would be slot 10 and out of range.
    const int slot = *giverId - offset;
    const auto counted = slotCounts.find(region);
    // A region whose scene didn't load has no count and is taken to have 0 slots, so each giver in
    // it is reported.
    const int slots = counted == slotCounts.end() ? 0 : counted->second;
    if (slot < 0 || slot >= slots) {
      faults.push_back({relative, "entrypoint/giverId",
                        "giverId " + std::to_string(*giverId) + " names no adventure slot of " +
                            std::string(ToString(region)) + " (its slots are " + std::to_string(offset) + " to " +
                            std::to_string(offset + std::max(slots, 1) - 1) + ")"});
      continue;
    }
    // The marker carries the giver's full number, not its index within the region.
    const std::string marker = "EntryPoints/entrypoint_" + std::to_string(*giverId);
    if (!platform::Resources::Exists(marker)) {
      faults.push_back({relative, "entrypoint/giverId",
                        "giverId " + std::to_string(*giverId) + " has no marker template \"" + marker + "\""});
    }
  }
}

// Runs the checks scene by scene, then the two that need all scenes together. Each scene lives for
// one turn of the loop, so only the slot counts and the placed hunts are carried on.
void CheckRegionScenes(const fs::path& root, std::vector<ContentFault>& faults) {
  std::map<RegionId, int> slotCounts;
  std::set<HuntId> placed;
  for (const RegionId region : {RegionId::Home, RegionId::RuinedVillage, RegionId::ForeignStronghold, RegionId::Thickwood}) {
    const std::string name(ToString(region));
    RegionScene scene(root / "Scenes" / (name + ".json"), name, faults, "Scenes/" + name + ".json");
    // A scene that can't be loaded leaves no slot count and places no hunts, so the checks after
    // the loop report those as missing too.
    if (!scene.Load()) continue;
    CheckRoot(scene);
    CheckSpawnPoint(scene);
    slotCounts[region] = CheckSlots(scene);
    CheckDestinations(scene);
    CheckDecorations(scene);
    CheckHunts(scene, region, placed);
    if (region == RegionId::Home) CheckFarm(scene);
  }
  // Starts at 1 because CheckHunts never puts Undefined into the set.
  for (std::size_t i = 1; i < kHuntIdNames.size(); ++i) {
    if (!placed.contains(static_cast<HuntId>(i))) {
      faults.push_back({"Scenes", std::string(kHuntIdNames[i]),
                        "no region scene has a hunting spot for this hunt (it belongs in " +
                            std::string(ToString(RegionOfHunt(kHuntIdNames[i]))) + ")"});
    }
  }
  CheckGiverIds(root, slotCounts, faults);
}

}  // namespace

// An exception stops the remaining regions and the giver check as well, but the faults found up to
// then are already in the caller's list.
void CheckRegions(const fs::path& root, std::vector<ContentFault>& faults) {
  // A value of a kind no check expected is the data's fault, never the tool's stop.
  try {
    CheckRegionScenes(root, faults);
  } catch (const std::exception& e) {
    faults.push_back({"Scenes", "region scenes", std::string("a value of an unexpected kind stopped this check: ") + e.what()});
  }
}

}  // namespace kelvard::tools
