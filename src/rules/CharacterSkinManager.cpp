/*
 * Holds the fixed table of outfits and answers from it which outfit an id names, which ones a
 * character may choose, which are free and which material draws one. The table is built on first
 * use and never changes, so pointers into it stay good. For drawing, a character is first turned
 * into an outfit id, from its own texture or a default by clan and gender, and that id into a
 * material path that must exist in the resources.
 */
#include "rules/CharacterSkinManager.h"

#include <algorithm>
#include <cctype>

#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterSkinManager);

// An empty model marks an outfit for the default body. A perk outfit names its perk in the last
// column and leaves the amount at 0. Row order matters, since lookups take the first match and the
// lists of ids keep the table's order.
const std::vector<CharacterSkin>& CharacterSkinManager::skins() {
  using R = CharacterSkin::RequirementType;
  static const std::vector<CharacterSkin> table{
      {"warrior_plain", "", "Plain Outfit", "A reqular plain outfit that is favored by most men.", R::Money, 0, ""},
      {"brother_plain", "brother_test", "Brother's Outfit", "", R::Unallowed, 0, ""},
      {"warrior_loner", "", "Unkept Outfit", "A dirty and unkept outfit. Smells like it looks.", R::Money, 20, ""},
      {"warrior_organized", "", "Shiningly Clean Outfit", "Impeccably kept white outfit.", R::Money, 30, ""},
      {"warrior_warrior", "", "Warrior Outfit",
       "A plain but practical and sturdy outfit that men prefer when going to battle.", R::Money, 80, ""},
      {"warrior_bandit", "", "Bandit Outfit",
       "His demeanor betrays his intentions, but he is not ashamed of who he is.", R::Money, 30, ""},
      {"warrior_trader", "", "Trader Outfit",
       "An outfit suitable for long journeys while still looking tidy and well-kept.", R::Money, 50, ""},
      {"warrior_camo", "", "Camo Outfit", "An outfit to make you harder to see in the dark or in the woods.",
       R::EpicPoints, 25, ""},
      {"warrior_silverlight", "", "Dark Forest", "There is magic in the air.", R::EpicPoints, 50, ""},
      {"warrior_holytree", "", "Tree of Life", "The Tree of Life, to remind you of what's important.", R::EpicPoints,
       50, ""},
      {"warrior_crusader", "", "Crusader Outfit",
       "Bane of pagans and heretics, he is not ashamed to show his colors.", R::Perk, 0, "christian"},
      {"warrior_pagan_warpaint", "", "Pagan Warpaint",
       "Pagan outfit and a magical paintings to give protection in combat.", R::Perk, 0, "pagan"},
      {"warrior_lynx", "", "Lynx Outfit", "Outfit with Lynx gloves and secrets long thought lost.", R::Perk, 0,
       "last_of_a_lost_clan"},
      {"warrior_elk_fanatic", "", "Elk Clan Fanatic's Outfit", "Outfit worn by the Elk Clan fanatics on warpath.",
       R::Perk, 0, "elk_clan"},
      {"warrior_eagle_fanatic", "", "Eagle Clan Fanatic's Outfit",
       "Outfit worn by the Eagle Clan fanatics on warpath.", R::Perk, 0, "eagle_clan"},
      {"warrior_bear_fanatic", "", "Bear Clan Fanatic's Outfit", "Outfit worn by the Bear Clan fanatics on warpath.",
       R::Perk, 0, "bear_clan"},
      {"warrior_female_plain", "BasicWarriorFemale", "Plain Outfit", "A vary plain and basic outfit.", R::Money, 0, ""},
      {"warrior_female_ordinary", "BasicWarriorFemale", "Ordinary Outfit",
       "A reqular plain outfit that is favored by most women.", R::Money, 0, ""},
      {"warrior_female_trader", "BasicWarriorFemale", "Trader Outfit",
       "An outfit suitable for long journeys while still looking tidy and well-kept.", R::Money, 50, ""},
      {"warrior_female_silverlight", "BasicWarriorFemale", "Dark Forest", "There is magic in the air.",
       R::EpicPoints, 50, ""},
      {"warrior_female_bandit", "BasicWarriorFemale", "Bandit Outfit",
       "Her demeanor betrays her intentions, but she is not ashamed of who she is.", R::Money, 30, ""},
      {"warrior_female_loner", "BasicWarriorFemale", "Unkept Outfit",
       "A dirty and unkept outfit. Smells like it looks.", R::Money, 20, ""},
      {"warrior_female_pagan_warpaint", "BasicWarriorFemale", "Pagan Warpaint",
       "Pagan outfit and a magical paintings to give protection in combat.", R::Perk, 0, "proud_in_the_old_ways"},
      {"MonsterMan", "MonsterMan", "Monster Man", "", R::Unallowed, 0, ""},
      {"warrior_spring", "SpringWarrior", "Brightnessborn", "", R::Unallowed, 0, ""},
      {"warrior_ice", "IceWarrior", "Brightnessborn", "", R::Unallowed, 0, ""},
      {"Devil", "Devil", "The devil", "", R::Unallowed, 0, ""},
      {"Ghost", "Ghost", "Ghost", "", R::Unallowed, 0, ""},
      {"guardian_youth", "", "Guardian of Youth", "", R::Unallowed, 0, ""},
  };
  return table;
}

const CharacterSkin* CharacterSkinManager::GetSkin(const std::string& id) {
  const auto& table = skins();
  auto it = std::find_if(table.begin(), table.end(), [&](const CharacterSkin& s) { return s.id == id; });
  return it == table.end() ? nullptr : &*it;
}

// With an empty id the first outfit made for the model is returned: BasicWarriorFemale alone gives
// warrior_female_plain. With an id both must match, so warrior_plain together with MonsterMan
// gives null.
const CharacterSkin* CharacterSkinManager::GetSkin(const std::string& id, const std::string& model) {
  const auto& table = skins();
  auto it = std::find_if(table.begin(), table.end(), [&](const CharacterSkin& s) {
    return id.empty() ? s.model == model : (s.model == model && s.id == id);
  });
  return it == table.end() ? nullptr : &*it;
}

std::vector<std::string> CharacterSkinManager::GetAvailableSkinIds(const CharacterData& character) {
  // The lower-case copy serves only the test for the default body, so BasicWarrior and an empty
  // model both get the outfits that name no model. Outfits that do name one are compared with the
  // model as written, letter case included.
  std::string model = character.model;
  std::transform(model.begin(), model.end(), model.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool defaultModel = model.empty() || model == "basicwarrior";
  std::vector<std::string> ids;
  for (const CharacterSkin& skin : skins()) {
    // Unallowed outfits are not offered even when the model fits, as with MonsterMan on a
    // MonsterMan figure. Money and EpicPoints outfits are listed whatever they cost; only a perk
    // requirement is tested here.
    if (skin.requirementType == CharacterSkin::RequirementType::Unallowed) continue;
    if (skin.requirementType == CharacterSkin::RequirementType::Perk &&
        std::find(character.perks.begin(), character.perks.end(), skin.requirementId) == character.perks.end()) {
      continue;
    }
    const bool fits = skin.model.empty() ? defaultModel : skin.model == character.model;
    if (fits) ids.push_back(skin.id);
  }
  return ids;
}

std::optional<std::string> CharacterSkinManager::GetMaterial(const std::string& skinId) {
  if (skinId.empty()) return std::nullopt;
  const std::string path = "Materials/" + skinId;
  // A row in the outfit table does not prove that its material is there, so the resources are
  // asked and the caller gets none instead of a path that leads nowhere.
  if (!platform::Resources::IsSafePath(path) || !platform::Resources::Exists(path)) return std::nullopt;
  return path;
}

// The character's own texture wins. After that clan is tested before gender, so a woman of the
// Brightness without a texture wears warrior_spring, not warrior_female_ordinary. The result is
// never empty.
std::string CharacterSkinManager::GetSkinIdFor(const CharacterData& character) {
  std::string id = character.Texture();
  if (!id.empty()) return id;
  if (character.clan == Clan::Brightness) return "warrior_spring";
  if (character.clan == Clan::Darkness) return "MonsterMan";
  if (character.gender == Gender::Female) return "warrior_female_ordinary";
  return "warrior_plain";
}

std::optional<std::string> CharacterSkinManager::GetMaterial(const CharacterData& character) {
  return GetMaterial(GetSkinIdFor(character));
}

Perk CharacterSkinManager::GetSkinDataAsPerk(const std::string& skinId) {
  const CharacterSkin* skin = GetSkin(skinId);
  if (!skin) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogError("Skin " + skinId + " not found!");
    // The plain outfit stands in for an unknown id, so its row has to stay in the table or the
    // lines below would use a null pointer. The perk still carries the id that was asked for, with
    // the plain outfit's name and description.
    skin = GetSkin("warrior_plain");
  }
  Perk perk(skinId, Perk::Category::Undefined, skin->name, 1, Perk::EffectType::None, Perk::Condition::Always,
            std::string(), std::string(), skin->description, 0);
  perk.strength = 1.0f;
  perk.isActive = true;
  return perk;
}

std::vector<std::string> CharacterSkinManager::GetFreeSkins() {
  std::vector<std::string> ids;
  // Fetched once and handed to each test, so all outfits are judged against the same character;
  // without one the list is empty.
  const auto character = Player::GetCharacterData();
  if (!character) return ids;
  for (const CharacterSkin& skin : skins()) {
    if (skin.IsAvailableFree(*character)) ids.push_back(skin.id);
  }
  return ids;
}

}  // namespace kelvard
