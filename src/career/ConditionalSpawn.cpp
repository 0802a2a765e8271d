/*
 * Places one object from a list of templates, chosen by conditions on the player, when the
 * home-loaded event fires. ApplyFields fills three parallel lists in which one index ties together
 * a template, a kind of condition and its value. While the component is enabled, the event runs
 * Spawn, which asks ChooseOption for an index and falls back to the default template when no
 * condition is met. The new object becomes a child of this one and is remembered in
 * objectInstance.
 */
#include "career/ConditionalSpawn.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "career/Adventure.h"
#include "career/Home.h"
#include "core/Player.h"
#include "core/StringSplit.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace kelvard {

KELVARD_COMPONENT(ConditionalSpawn);

namespace {

// The position of a name is the number cast to ConditionType, so the order here must match the
// enumerators.
constexpr std::array<const char*, 5> kTypeNames{"None", "Perk", "Tag", "Money", "Memory"};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for negative char values other than
           // EOF.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Accepts a JSON integer from 0 to 4 or a name in any letter case, so 3 and "money" both give
// Money. A number written as a string is compared with the names and refused.
std::optional<ConditionalSpawn::ConditionType> ConditionalSpawn::ParseConditionType(const platform::Json& value) {
  if (value.is_number_integer()) {
    const int number = value.get<int>();
    if (number >= 0 && number < static_cast<int>(kTypeNames.size())) return static_cast<ConditionType>(number);
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (EqualsIgnoreCase(text, kTypeNames[i])) return static_cast<ConditionType>(i);
  }
  return std::nullopt;
}

bool ConditionalSpawn::TestCondition(ConditionType type, const std::string& value) {
  switch (type) {
    case ConditionType::None:
      return false;
    case ConditionType::Perk:
      return Player::HasPerk(value);
    case ConditionType::Tag: {
      const auto tag = Adventure::ParseTag(value);
      if (!tag) {
        if (platform::Debug::isDebugBuild()) {
          platform::Debug::LogError(value + " is not a valid Adventure.Tag\nno tag has this name or number");
        }
        return false;
      }
      // The Nothing tag parses but never counts as met, so it can't select an option.
      return *tag != Adventure::Tag::Nothing && Player::HasTag(*tag);
    }
    case ConditionType::Money: {
      const auto amount = text::ParseInt(value);
      if (!amount) {
        if (platform::Debug::isDebugBuild()) platform::Debug::LogError("Can't parse " + value + " to int!");
        return false;
      }
      return Player::HasMoney(*amount);
    }
    case ConditionType::Memory:
      return Player::HasMemory(value);
  }
  return false;
}

int ConditionalSpawn::ChooseOption() const {
  // Only indices all three lists have: a short list never reads past its end.
  const std::size_t count = std::min({spawnOptions.size(), conditionTypes.size(), conditionValues.size()});
  // Runs from the last index down, so later entries take priority: if options 0 and 2 are both
  // met, 2 is returned. The result is -1 when none is met.
  for (std::size_t i = count; i-- > 0;) {
    if (TestCondition(conditionTypes[i], conditionValues[i])) return static_cast<int>(i);
  }
  return -1;
}

void ConditionalSpawn::Spawn() {
  // A length mismatch is only reported, and only in debug builds; spawning goes on with the
  // indices that the lists share.
  if (spawnOptions.size() != conditionTypes.size() || spawnOptions.size() != conditionValues.size()) {
    if (platform::Debug::isDebugBuild()) {
      platform::Debug::LogError("Arrays must be of same length!\nspawnoptions: " + std::to_string(spawnOptions.size()) +
                                " conditionTypes: " + std::to_string(conditionTypes.size()) +
                                " conditonValues: " + std::to_string(conditionValues.size()));
    }
  }
  const int option = ChooseOption();
  const platform::ObjectTemplate& chosen = option >= 0 ? spawnOptions[static_cast<std::size_t>(option)] : defaultSpawn;
  // A met option without a template, or no default, places nothing.
  if (!chosen.valid()) return;
  platform::GameObject* placed = chosen.Instantiate(transform().position(), transform().rotation());
  if (!placed) return;
  placed->transform().SetParent(&transform(), true);
  objectInstance = placed;
}

void ConditionalSpawn::OnEnable() {
  loadHome_ = platform::EventSubscription<>(Home::OnLoadHome, [this] { Spawn(); });
}

// Dropping the subscription keeps the event from calling Spawn on a disabled component.
void ConditionalSpawn::OnDisable() { loadHome_.Reset(); }

void ConditionalSpawn::ApplyFields(const platform::SceneFields& fields) {
  // Each list is replaced only when its field is present as an array; otherwise it keeps its
  // current contents.
  if (const auto* types = fields.Find("conditionTypes"); types && types->is_array()) {
    conditionTypes.clear();
    // An unreadable kind stays in its place as one that is never met, so the lists keep their pairing.
    for (const auto& entry : *types) conditionTypes.push_back(ParseConditionType(entry).value_or(ConditionType::None));
  }
  if (const auto* values = fields.Find("conditionValues"); values && values->is_array()) {
    conditionValues.clear();
    // Values that aren't strings are kept as their JSON text, so a plain 50 becomes "50", which
    // the Money test can parse.
    for (const auto& entry : *values) conditionValues.push_back(entry.is_string() ? entry.get<std::string>() : entry.dump());
  }
  if (const auto* options = fields.Find("spawnOptions"); options && options->is_array()) {
    spawnOptions.clear();
    for (const auto& entry : *options) {
      const std::string path = entry.is_string() ? entry.get<std::string>() : std::string();
      // A missing or unknown path still adds an empty template, because skipping it would shift
      // later options onto the wrong conditions.
      spawnOptions.push_back(!path.empty() && platform::Resources::Exists(path) ? platform::ObjectTemplate::FromResource(path)
                                                                               : platform::ObjectTemplate{});
    }
  }
  fields.GetTemplate("defaultSpawn", defaultSpawn);
}

}  // namespace kelvard
