/*
 * Builds one opponent from a template's id and token name and the player's progress.
 * GetGenericCharacterData runs the steps in a fixed order: the words of the name set level, faith,
 * clan and other traits, then come perks, buildings, looks, name, age and weapon, and last the
 * choice of what is worn. Most steps draw from one shared generator called main, so each draw
 * shifts the ones after it. SetLevel instead seeds its own through GenerateKey, which also raises
 * the record's id. What the words decide for later steps travels in a Working.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "career/GenericOpponent.h"
#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Trace.h"
#include "rules/Equipment.h"
#include "rules/HomeUpgrade.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

using Difficulty = GenericOpponentData::Difficulty;

// A draw from a to b, both included.
int Draw(platform::Random& random, int a, int b) { return random.Range(a, b + 1); }

template <std::size_t N>
const char* Pick(platform::Random& random, const std::array<const char*, N>& table) {
  return table[static_cast<std::size_t>(random.Range(0, static_cast<int>(N)))];
}

bool Holds(const std::vector<std::string>& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

bool HasPerk(const CharacterData& record, std::string_view id) { return Holds(record.perks, id); }

// Takes out the first match only and does nothing when there is none, so callers need not check
// first.
void RemoveOne(std::vector<std::string>& list, std::string_view id) {
  const auto it = std::find(list.begin(), list.end(), id);
  if (it != list.end()) list.erase(it);
}

// Counts 0 victories when there is no local save or it has no total statistics.
int SavedVictories() {
  const auto save = SaveManager::LocalSave();
  return save && save->totalStats ? save->totalStats->victories : 0;
}

platform::Random Seeded(CharacterData& record, std::optional<int> victories) {
  const int key = GenericOpponent::GenerateKey(record, victories);
  // The key goes through 32 unsigned bits so that a negative one is not sign-extended: -1 seeds
  // with 4294967295, not with 64 set bits.
  return platform::Random(static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)));
}

// What the words of a token name leave for the later steps.
struct Working {
  // How richly the home is built. A difficulty word replaces the value; wildling, goodguy and
  // badguy shift it; SetHomeUpgrades turns it into a number of buildings.
  double buildingFactor = 0;
  // Used only when GetNickName gives no nickname.
  std::string fallbackNickname;
  // Perks the words ask for, kept back until the clan, faith and personality perks are in, so that
  // those three come first.
  std::vector<std::string> extraPerks;
  // When set, ChooseWeapon adds this weapon and makes no draw.
  std::optional<std::string> weapon;
  // Keeps ChooseAge from adding years to an opponent whose name says old or young.
  bool ageFixed = false;
};

struct WordRule {
  const char* word;
  Religion religion = Religion::None;
  Clan clan = Clan::None;
  Gender gender = Gender::Undefined;
};

void AddExtra(Working& w, const std::string& perk) { w.extraPerks.push_back(perk); }

// Applies one word to the record or to the Working. Words arrive in name order and a later one
// overwrites what an earlier one set, so "_hard_randomdiff" ends as easy or medium. ReadsWord
// lists the same words and has to change together with this chain.
void ReadWord(const std::string& word, CharacterData& record, Working& w, platform::Random& main,
              const GenericOpponent::PlayerProgress& progress) {
  const auto level = [&](Difficulty band) {
    // Assigned, not added: a shift made by an earlier word is lost, so difficulty words need to
    // stand before wildling, goodguy and badguy.
    w.buildingFactor = GenericOpponent::SetLevel(band, progress.tier, record, progress.victories);
  };
  if (word == "easy") {
    level(Difficulty::Easy);
    // One easy opponent in three is a step older; a later "young" sets this back to 0, and a later
    // "old" adds its 2 on top.
    if (Draw(main, 0, 2) == 0) ++record.aging;
  } else if (word == "medium") {
    level(Difficulty::Medium);
  } else if (word == "hard") {
    level(Difficulty::Hard);
  } else if (word == "randomdiff") {
    level(Draw(main, 0, 1) == 0 ? Difficulty::Easy : Difficulty::Medium);
  } else if (word == "random") {
    // Templates of the Random difficulty meet the player in any of the three bands.
    constexpr std::array<Difficulty, 3> bands{Difficulty::Easy, Difficulty::Medium, Difficulty::Hard};
    level(bands[static_cast<std::size_t>(Draw(main, 0, 2))]);
  } else if (word == "christian") {
    record.religion = Religion::Christian;
  } else if (word == "pagan") {
    record.religion = Religion::Pagan;
  } else if (word == "worldly") {
    record.religion = Religion::Worldly;
  } else if (word == "elk") {
    record.clan = Clan::Elk;
  } else if (word == "bear") {
    record.clan = Clan::Bear;
  } else if (word == "trader") {
    AddExtra(w, "trader");
  } else if (word == "eagle") {
    record.clan = Clan::Eagle;
  } else if (word == "clanless") {
    record.clan = Clan::Clanless;
  } else if (word == "thief") {
    AddExtra(w, "thief");
  } else if (word == "bandit") {
    AddExtra(w, "thief");
    w.fallbackNickname = "the Bandit";
    // A personality the name gave earlier stays; otherwise one of the four moods is drawn, each
    // equally likely.
    if (record.personality == Personality::None) {
      constexpr std::array<Personality, 4> moods{Personality::Loner, Personality::Impulsive, Personality::Selfish,
                                                 Personality::Moody};
      record.personality = moods[static_cast<std::size_t>(Draw(main, 0, 3))];
    }
  } else if (word == "hunter" || word == "warrior") {
    AddExtra(w, word);
  } else if (word == "wildling") {
    record.clan = Clan::Clanless;
    w.weapon = "sword_saex";
    // Takes 0.5 to 0.9 off the factor. A medium opponent has at most 0.65, so at most 0.15 is left
    // and often the result is negative, which means no extra buildings.
    w.buildingFactor -= 0.5 + 0.1 * Draw(main, 0, 4);
  } else if (word == "foreigner") {
    record.clan = Clan::Foreigner;
  } else if (word == "goodguy") {
    const int d = Draw(main, 0, 4);
    AddExtra(w, "friendly");
    // Adds 0 to 0.4. The friendly perk goes in as an extra and leaves the personality field alone,
    // so another personality word can still stand beside it.
    w.buildingFactor += 0.1 * d;
  } else if (word == "badguy") {
    const int d = Draw(main, 0, 4);
    // Overwrites a personality read before it, while one named later in the token name wins again.
    record.personality = Personality::Selfish;
    w.buildingFactor -= 0.1 * d;
  } else if (word == "old") {
    record.aging += 2;
    w.ageFixed = true;
  } else if (word == "young") {
    record.aging = 0;
    w.ageFixed = true;
  } else if (word == "male") {
    record.gender = Gender::Male;
  } else if (word == "female") {
    record.gender = Gender::Female;
  } else if (word == "randomgender") {
    // One in five is a woman.
    record.gender = Draw(main, 0, 4) == 0 ? Gender::Female : Gender::Male;
    if (GameVersion::ShouldDebug()) platform::Debug::Log("randomgender");
  } else if (word == "shaman") {
    AddExtra(w, "proud_in_the_old_ways");
    AddExtra(w, "shaman");
  } else {
    // Personality words are matched before the general perk look-up, so that they set the
    // personality field instead of adding an extra perk. A word that is neither is ignored.
    for (const auto& [personality, perk] : Perk::personalityPerks()) {
      if (perk == word) {
        record.personality = personality;
        return;
      }
    }
    if (Perk::Find(word)) AddExtra(w, word);
  }
}

// Clan members mostly take their clan's way; one in kClanWayOdds draws like anyone else.
constexpr int kClanWayOdds = 4;

// Gives exactly one personality perk. A known personality uses no draw, a clan's way uses one, and
// the open choice uses one more if the clan has a way.
void AddPersonalityPerk(CharacterData& record, platform::Random& main) {
  if (record.personality != Personality::None) {
    record.AddPerk(Perk::GetPersonalityPerk(record.personality));
    return;
  }
  const char* clanWay = nullptr;
  switch (record.clan) {
    case Clan::Elk: clanWay = "stable"; break;
    case Clan::Bear: clanWay = "conservative"; break;
    case Clan::Eagle: clanWay = "organized"; break;
    case Clan::Clanless: clanWay = "loner"; break;
    default: break;
  }
  if (clanWay && Draw(main, 0, kClanWayOdds - 1) != 0) {
    record.AddPerk(clanWay);
    return;
  }
  // The clan's own way is in this list too, so an Elk without a set personality is stable in 3/4 +
  // 1/4 * 1/10 = 77.5% of cases.
  constexpr std::array<const char*, 10> anyWay{"openminded", "conservative", "organized", "impulsive", "social",
                                               "loner",      "friendly",     "selfish",   "stable",    "moody"};
  record.AddPerk(anyWay[static_cast<std::size_t>(Draw(main, 1, 10) - 1)]);
}

// Gives at most one style, and only to a record of three perks or fewer; an extra perk from the
// words can already rule it out. It therefore has to run before FillPerks.
void AddFightingStyle(CharacterData& record, platform::Random& main) {
  constexpr std::array<std::pair<const char*, const char*>, 3> styles{
      {{"impulsive", "fighting_style_aggressive"},
       {"organized", "fighting_style_defensive"},
       {"stable", "fighting_style_balanced"}}};
  for (const auto& [way, style] : styles) {
    if (record.perks.size() > 3) return;
    // The draw comes before the perk test, so each pass uses one draw whether or not the perk is
    // held. Swapping the two would change every later choice for the same seed.
    if (Draw(main, 0, 2) == 0 && HasPerk(record, way)) {
      record.perks.emplace_back(style);
      return;
    }
  }
}

// Tops the perks up to level + 3 and leaves a longer list as it is. The count already held decides
// the tier of the next perk: at level 5 the target is 8, so from three perks it adds three of tier
// 1 (3, 4 and 5 held) and then two of tier 2 (6 and 7 held).
void FillPerks(CharacterData& record, platform::Random& main) {
  while (static_cast<int>(record.perks.size()) < record.level + 3) {
    const std::size_t held = record.perks.size();
    const int tier = held < 6 ? 1 : held < 10 ? 2 : held < 16 ? 3 : 4;
    auto candidates = Perk::GetOpponentPerkIdList(record, tier);
    // An exhausted tier falls back one tier, no further.
    if (candidates.empty()) candidates = Perk::GetOpponentPerkIdList(record, tier - 1);
    // Without this return the loop would not end, since the count could no longer grow; the record
    // then keeps fewer perks than its level asks for.
    if (candidates.empty()) return;
    record.perks.push_back(candidates[static_cast<std::size_t>(main.Range(0, static_cast<int>(candidates.size())))]);
  }
}

std::optional<std::string> FaithShield(const CharacterData& record) {
  // The ids the item catalogue gives the two painted shields.
  if (HasPerk(record, "christian")) return "basicShieldChristian";
  if (HasPerk(record, "pagan")) return "basicShieldPagan";
  return std::nullopt;
}

// The first match wins, so the order is a ranking: shields tied to a special perk, then the
// foreigner's, then the painted ones of warriors, and last the draws open by level. No value means
// no shield is added here.
std::optional<std::string> ChooseShield(const CharacterData& record, platform::Random& main) {
  const int level = record.level;
  if (HasPerk(record, "walks_with_the_dead")) return "shield_vortex";
  if (HasPerk(record, "echo_in_the_wind")) return "shield_sun";
  if (HasPerk(record, "lord_is_my_shield")) return "shield_cross";
  if (HasPerk(record, "elk_clan_champion")) return level >= 13 ? "shield_elk_2" : "shield_elk";
  if (HasPerk(record, "eagle_clan_champion")) return level >= 13 ? "shield_eagle_2" : "shield_eagle";
  if (HasPerk(record, "bear_clan_champion")) return level >= 13 ? "shield_bear_2" : "shield_bear";
  if (HasPerk(record, "last_of_a_lost_clan") && level >= 14) return "shield_lynx_2";
  if (record.clan == Clan::Foreigner && level >= 4) return "shield_dragon";
  if (HasPerk(record, "warrior")) {
    constexpr std::array<const char*, 6> painted{"shield_black_arrows", "shield_black_cross",
                                                 "shield_red_yellow",   "shield_red_yellow_swirl",
                                                 "shield_white_cross",  "shield_white_red"};
    return Pick(main, painted);
  }
  // Returns before any draw, so low levels leave the shared generator where it was.
  if (level < 3) return FaithShield(record);
  if (Draw(main, 0, 4) == 0) return "shield_stripes";
  if (level < 6) return FaithShield(record);
  // From level 6 on, 20% have stripes, 32% (0.8 * 0.4) this shield and 48% what their faith gives.
  if (Draw(main, 0, 9) <= 3) return "shield_x";
  return FaithShield(record);
}

// One opponent in three is dark-haired.
std::string ColourWord(platform::Random& main) { return Draw(main, 0, 2) == 0 ? "dark" : "blond"; }

// Five in six men get one of the beards; the sixth loses the small one instead. Women return
// before the draw. The colour is passed in so that beard and hair match.
void ChooseBeard(CharacterData& record, const std::string& colour, platform::Random& main) {
  if (record.gender != Gender::Male) return;
  constexpr std::array<const char*, 5> beards{"beard_big_", "beard_braided_", "beard_braided_mustache_",
                                              "beard_double_braided_", "beard_small_mustache_"};
  const int d = Draw(main, 0, 5);
  if (d < 5) {
    record.equipment.push_back(beards[static_cast<std::size_t>(d)] + colour);
  } else if (Holds(record.equipment, "beard_small_blond")) {
    RemoveOne(record.equipment, "beard_small_blond");
  } else {
    RemoveOne(record.equipment, "beard_small_dark");
  }
}

void ChooseHead(CharacterData& record, const std::string& colour, platform::Random& main) {
  // Men draw 0 to 9 and women 1 to 10. The shift keeps 0 from women, so they get neither the Roman
  // helmet nor the first hair style below, and it makes a ponytail likelier for them.
  const int a = Draw(main, 0, 9) + (record.gender == Gender::Female ? 1 : 0);
  const bool warrior = HasPerk(record, "warrior");
  std::optional<std::string> head;
  // Shaman and helmet rules come before the trader's hat and the free choice, so a warrior who
  // also trades wears the helmet if one applies. The two foreigner rules go from the higher level
  // down, otherwise level 3 would catch level 8 as well.
  if (HasPerk(record, "shaman")) {
    head = "hat_shaman";
  } else if (record.clan == Clan::Foreigner && warrior && record.level >= 8) {
    head = "helmet_eyeslits";
  } else if (record.clan == Clan::Foreigner && warrior && record.level >= 3) {
    head = "helmet_norman";
  } else if (record.clan != Clan::Clanless && warrior && a == 0 && record.level >= 11) {
    head = "helmet_roman";
  } else if (HasPerk(record, "trader")) {
    head = "hat_fur";
  } else if (a >= 5) {
    // The short hair goes first, because what follows is a hat, a ponytail or nothing. Men who
    // drew 8 or 9 get no head item at all.
    if (Holds(record.equipment, "hair_short_blond")) {
      RemoveOne(record.equipment, "hair_short_blond");
    } else {
      RemoveOne(record.equipment, "hair_short_dark");
    }
    if (a == 5) head = "hat_fur";
    else if (a == 6) head = "hat_hood";
    else if (a == 7) head = "hat_simple";
    else if (record.gender == Gender::Female) head = "hair_ponytail_" + colour;
  } else {
    constexpr std::array<const char*, 5> hair{"hair_long_", "hair_long_braided_", "hair_medium_",
                                              "hair_medium_braided_", "hair_ponytail_"};
    // Here the draw lies between 0 and 4, which keeps the index inside the table.
    head = hair[static_cast<std::size_t>(a)] + colour;
  }
  if (head) record.equipment.push_back(*head);
}

void ChooseOutfit(CharacterData& record) {
  constexpr std::array<std::pair<const char*, const char*>, 5> outfits{{{"warrior", "warrior_warrior"},
                                                                       {"trader", "warrior_trader"},
                                                                       {"thief", "warrior_bandit"},
                                                                       {"organized", "warrior_organized"},
                                                                       {"loner", "warrior_loner"}}};
  // The first perk that matches decides, so a warrior who is also a loner is dressed as a warrior.
  for (const auto& [perk, outfit] : outfits) {
    if (HasPerk(record, perk)) {
      record.availableSkins.emplace_back(outfit);
      break;
    }
  }
  // The texture comes from the front of the list, while the outfit was added at the back; a skin
  // the record already had would be the one shown.
  if (!record.availableSkins.empty() && !record.availableSkins.front().empty()) {
    record.SetTexture(record.availableSkins.front());
  }
}

void ChooseJewellery(CharacterData& record, int playerTier, platform::Random& main) {
  // Veterans of the later tiers meet opponents who wear their wealth more often.
  int odds = 0;
  if (playerTier == 2) odds = 3;
  if (playerTier >= 3) odds = 2;
  // At tier 1 nothing is drawn and nothing is worn.
  if (odds == 0) return;
  constexpr std::array<const char*, 4> necklaces{"necklace_dualaxe", "necklace_fangs", "necklace_knot",
                                                 "necklace_thor"};
  constexpr std::array<const char*, 3> bracelets{"bracelet_1", "bracelet_2", "bracelet_3"};
  // Necklace and bracelet are rolled apart: at tier 2 each has one chance in three and both
  // together one in nine; from tier 3 on it is one in two and one in four.
  if (Draw(main, 0, odds - 1) == 0) record.equipment.emplace_back(Pick(main, necklaces));
  if (Draw(main, 0, odds - 1) == 0) record.equipment.emplace_back(Pick(main, bracelets));
}

// Adds years by the opponent's own tier, not the player's, so the level has to be set before. At
// tier 1 nothing is added.
void ChooseAge(CharacterData& record, bool ageFixed, platform::Random& main) {
  if (!ageFixed) {
    const int tier = record.Tier();
    if (tier == 2) {
      const int d = Draw(main, 0, 14);
      record.aging += d <= 1 ? 2 : d <= 3 ? 1 : 0;
    } else if (tier == 3) {
      const int d = Draw(main, 0, 16);
      record.aging += d <= 1 ? 3 : d <= 3 ? 2 : d <= 6 ? 1 : 0;
    } else if (tier == 4) {
      const int d = Draw(main, 0, 23);
      // Of the 24 draws two add 4, two add 3, five add 2, four add 1 and eleven add nothing.
      record.aging += d <= 1 ? 4 : d <= 3 ? 3 : d <= 8 ? 2 : d <= 12 ? 1 : 0;
    }
  }
  // Applies to fixed ages too. An easy opponent already one step older who draws 4 here would
  // reach 5 and is held at 4.
  record.aging = std::clamp(record.aging, 0, 4);
}

// The sword only worldly heroes carry.
constexpr const char* kWorldlySword = "sword_skeptic";

// Adds at most one weapon. The draw has nine values and the upper ones add none: four in nine give
// a weapon from level 4 on, five in nine below that.
void ChooseWeapon(CharacterData& record, const std::optional<std::string>& override, platform::Random& main) {
  if (override) {
    record.equipment.push_back(*override);
    return;
  }
  const int a = Draw(main, 0, 8);
  const int level = record.level;
  const char* weapon = nullptr;
  // Tested before the level 8 table, which would otherwise give a spear for a draw of 0. It looks
  // at the religion field, not at the faith perk.
  if (level >= 13 && a == 0 && record.religion == Religion::Worldly) {
    weapon = kWorldlySword;
  } else if (level >= 8) {
    constexpr std::array<const char*, 4> fine{"spear_war", "axe_bearded", "sword_fang", "sword_hawk"};
    if (a <= 3) weapon = fine[static_cast<std::size_t>(a)];
  } else if (level >= 4) {
    if (a <= 1) weapon = "spear_war";
    else if (a == 2) weapon = "axe_bearded";
    else if (a == 3) weapon = "axe_crude";
  } else {
    if (a <= 2) weapon = "spear_hunting";
    else if (a <= 4) weapon = "axe_crude";
  }
  if (weapon) record.equipment.emplace_back(weapon);
}

// The clan's perk first and the faith's second, where the record has them.
void PutTraitsInFront(CharacterData& record) {
  // Clan goes in before faith, since inserting at 0 pushes the rest one place right. With
  // {christian, bear_clan, loner} the clan step gives {bear_clan, christian, loner}, and the faith
  // is then already in place. A perk the list lacks is added.
  const auto putAt = [&record](std::size_t index, const std::string& perk) {
    if (record.perks.size() > index && record.perks[index] == perk) return;
    // Moved, not copied: a perk held twice would count twice.
    RemoveOne(record.perks, perk);
    // The index is capped at the size, because removing the perk may have left the list shorter
    // than the place asked for.
    record.perks.insert(record.perks.begin() + static_cast<std::ptrdiff_t>(std::min(index, record.perks.size())), perk);
  };
  switch (record.clan) {
    case Clan::Bear: putAt(0, "bear_clan"); break;
    case Clan::Eagle: putAt(0, "eagle_clan"); break;
    case Clan::Elk: putAt(0, "elk_clan"); break;
    case Clan::Clanless: putAt(0, "clanless"); break;
    default: break;
  }
  switch (record.religion) {
    case Religion::Christian: putAt(1, "christian"); break;
    case Religion::Pagan: putAt(1, "pagan"); break;
    case Religion::Worldly: putAt(1, "worldly"); break;
    default: break;
  }
}

void AddPerkEquipment(CharacterData& record) {
  const std::vector<std::string> perks = record.perks;
  for (const auto& perk : perks) {
    if (perk.empty()) continue;
    const auto item = Equipment::GetPerkEquipment(perk);
    // An item already held is not added again, whether an earlier step or another perk brought it.
    if (item && !Holds(record.equipment, *item)) record.equipment.push_back(*item);
  }
}

}  // namespace

bool GenericOpponent::ReadsWord(const std::string& word) {
  // The array size must equal the number of words: a larger one would leave empty entries at the
  // end, and an empty word would then count as known.
  static constexpr std::array<std::string_view, 27> kWords{
      "easy",    "medium",  "hard",     "randomdiff", "random", "christian", "pagan",     "worldly",
      "elk",     "bear",    "trader",   "eagle",      "clanless", "thief",   "bandit",    "hunter",
      "warrior", "wildling", "foreigner", "goodguy",  "badguy", "old",       "young",     "male",
      "female",  "randomgender", "shaman"};
  if (std::find(kWords.begin(), kWords.end(), word) != kWords.end()) return true;
  for (const auto& entry : Perk::personalityPerks()) {
    if (entry.second == word) return true;
  }
  return Perk::Find(word) != nullptr;
}

// Without a current character the defaults of the struct stay, while the victories are still read
// from the save.
GenericOpponent::PlayerProgress GenericOpponent::PlayerProgress::Current() {
  PlayerProgress progress;
  if (const auto character = Player::GetCharacterData()) {
    progress.tier = character->Tier();
    progress.level = character->level;
  }
  progress.victories = SavedVictories();
  return progress;
}

int GenericOpponent::HashText(std::string_view text) {
  // Unsigned, since the multiplication is meant to wrap and overflow of a signed int would be
  // undefined.
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    // The cast gives the same hash on platforms where char is signed and where it is not.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

// Each call gives a new key because the id has moved on. With id 5, an empty generic key and 0
// victories it is 5 ^ 13 ^ 0 = 8, and the record then has id 6. A finished opponent therefore no
// longer carries its template's id.
int GenericOpponent::GenerateKey(CharacterData& record, std::optional<int> victories) {
  const int h = record.genericKey.empty() ? 13 : HashText(record.genericKey);
  const int key = record.id ^ h ^ (victories ? *victories : SavedVictories());
  // The id counts the keys taken; unsigned so a huge id wraps instead of overflowing.
  record.id = static_cast<int>(static_cast<std::uint32_t>(record.id) + 1u);
  return key;
}

// Draws from a generator of its own, so the shared one does not move, though the record's id does.
// The player's tier picks the row of the band's table and is first held between 1 and 4. The
// default case serves every band other than Easy and Hard.
double GenericOpponent::SetLevel(GenericOpponentData::Difficulty band, int playerTier, CharacterData& record,
                                 std::optional<int> victories) {
  platform::Random random = Seeded(record, victories);
  const int tier = std::clamp(playerTier, 1, 4);
  switch (band) {
    case Difficulty::Easy: {
      constexpr std::array<std::pair<int, int>, 4> levels{{{0, 0}, {2, 2}, {7, 8}, {10, 12}}};
      const auto [low, high] = levels[static_cast<std::size_t>(tier - 1)];
      // Bounds that are equal use no draw, so at those tiers the next draw from this generator is
      // its first. At tier 3 an easy opponent is level 7 or 8.
      record.level = low == high ? low : Draw(random, low, high);
      return 0.0;
    }
    case Difficulty::Hard: {
      constexpr std::array<std::pair<int, int>, 4> levels{{{3, 3}, {7, 8}, {12, 14}, {15, 24}}};
      const auto [low, high] = levels[static_cast<std::size_t>(tier - 1)];
      record.level = low == high ? low : Draw(random, low, high);
      // From 0.5 to 0.95.
      return 0.5 + 0.05 * Draw(random, 0, 9);
    }
    default: {
      constexpr std::array<std::pair<int, int>, 4> levels{{{1, 1}, {3, 5}, {6, 12}, {13, 19}}};
      const auto [low, high] = levels[static_cast<std::size_t>(tier - 1)];
      record.level = low == high ? low : Draw(random, low, high);
      // From -0.25 to 0.65; a draw of 2 gives -0.05, and a factor below zero means the default
      // buildings alone.
      return 0.1 * Draw(random, 0, 9) - 0.25;
    }
  }
}

void GenericOpponent::SetHomeUpgrades(CharacterData& record, double buildingFactor) {
  for (const Perk& building : HomeUpgrade::GetDefaultBuildings()) record.AddHomeUpgrade(building);
  std::vector<const Perk*> candidates = Perk::GetAvailableBuildingPerkList();
  // Buildings per unit of the factor, by the opponent's own tier.
  constexpr std::array<double, 4> perTier{8, 14, 18, 18};
  const double factor = perTier[static_cast<std::size_t>(std::clamp(record.Tier(), 1, 4) - 1)];
  // A factor of 0.7 at tier 3 is 0.7 * 18 = 12.6 and so 13 buildings; zero or less skips the loop.
  int count = platform::math::RoundToInt(buildingFactor * factor);
  // Passes repeat because IsAllowed judges the record as it stands, and a building just added may
  // let in one that was refused before. No draw is made: the order of the candidate list decides.
  while (count >= 1) {
    bool gave = false;
    for (auto it = candidates.begin(); it != candidates.end() && count > 0;) {
      const Perk& building = **it;
      // A building already owned leaves the list without using up the count.
      if (Holds(record.homeUpgradesIds(), building.id)) {
        it = candidates.erase(it);
      } else if (Perk::IsAllowed(building, record, false, false, false, true)) {
        record.AddHomeUpgrade(building);
        it = candidates.erase(it);
        --count;
        gave = true;
      } else {
        ++it;
      }
    }
    // A pass that gave nothing would repeat unchanged for ever, so the rest of the count is
    // dropped.
    if (!gave) break;
  }
}

std::shared_ptr<CharacterData> GenericOpponent::GetGenericCharacterData(const CharacterData& baseData) {
  return GetGenericCharacterData(baseData, PlayerProgress::Current());
}

std::shared_ptr<CharacterData> GenericOpponent::GetGenericCharacterData(const CharacterData& baseData,
                                                                        const PlayerProgress& progress) {
  auto record = std::make_shared<CharacterData>();
  CharacterData& r = *record;
  r.id = baseData.id;
  // Set before the first key is taken, because GenerateKey hashes it; an empty one would start
  // templates of different names from the same hash.
  r.genericKey = baseData.name;
  // From here on the order and number of draws are part of the result: one draw added or removed
  // in any step changes what follows for the same template and progress.
  platform::Random main = Seeded(r, progress.victories);

  Working w;
  // Stands only if no difficulty word follows, since SetLevel's result replaces it.
  w.buildingFactor = progress.tier;
  for (const auto& word : text::Split(baseData.name, "_", false)) ReadWord(word, r, w, main, progress);

  // Clan, faith and personality perks go in first and in this order; the reversal further down
  // relies on the first three places being theirs. What the words left open is drawn with equal
  // chances.
  if (r.clan != Clan::None) {
    r.AddPerk(Perk::GetClanPerk(r.clan));
  } else {
    constexpr std::array<const char*, 3> clans{"elk_clan", "bear_clan", "eagle_clan"};
    r.AddPerk(clans[static_cast<std::size_t>(Draw(main, 1, 3) - 1)]);
  }
  if (r.religion != Religion::None) {
    r.AddPerk(Perk::GetReligionPerk(r.religion));
  } else {
    constexpr std::array<const char*, 3> faiths{"christian", "pagan", "worldly"};
    r.AddPerk(faiths[static_cast<std::size_t>(Draw(main, 1, 3) - 1)]);
  }
  AddPersonalityPerk(r, main);
  for (const auto& perk : w.extraPerks) {
    // An extra may already be there: "goodguy" asks for friendly, which can also be the
    // personality perk.
    if (!HasPerk(r, perk)) r.AddPerk(perk);
  }
  AddFightingStyle(r, main);
  FillPerks(r, main);
  // Comes after FillPerks, so this perk is on top of the usual count and not one of it.
  if (r.level == 0 && progress.level == 1) r.AddPerk("weak_hearted");
  SetHomeUpgrades(r, w.buildingFactor);
  if (const auto shield = ChooseShield(r, main)) r.equipment.push_back(*shield);
  // Drawn once and handed to both steps below, so beard and hair have one colour.
  const std::string colour = ColourWord(main);
  ChooseBeard(r, colour, main);
  ChooseHead(r, colour, main);

  const std::string firstName = GetRandomGenericName(r, progress.victories);
  std::string nickname = GetNickName(r, progress.victories);
  // A bandit without a nickname of his own becomes his first name followed by "the Bandit".
  if (nickname.empty()) nickname = w.fallbackNickname;
  r.name = nickname.empty() ? firstName : firstName + " " + nickname;

  // Leaves the first three perks and turns the rest round, so the ones added last, from the higher
  // tiers, come first: of seven perks, places 3, 4, 5, 6 become 6, 5, 4, 3.
  if (r.perks.size() >= 7) std::reverse(r.perks.begin() + 3, r.perks.end());
  ChooseOutfit(r);
  ChooseJewellery(r, progress.tier, main);
  ChooseAge(r, w.ageFixed, main);
  ChooseWeapon(r, w.weapon, main);
  PutTraitsInFront(r);
  AddPerkEquipment(r);
  // Last of the equipment steps, since it chooses from what the record holds by now; an item added
  // later would not be considered.
  r.AutoSelectEquipment();

  if (platform::Trace::Enabled())
    platform::Trace::Line("opponent: " + r.name + " level " + std::to_string(r.level) + " " + r.genericKey);
  return record;
}

}  // namespace kelvard
