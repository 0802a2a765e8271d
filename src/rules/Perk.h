#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Clan.h"
#include "core/Personality.h"
#include "core/Religion.h"

#include "career/Adventure.h"

namespace kelvard {

class CharacterData;
class IWarrior;
class PerkCatalogue;

using TagList = std::vector<Adventure::Tag>;

// One trait, skill, clan or faith mark, item effect, building or age of a
// character. The catalogue keeps the shipped records; everyone else works on
// copies from Perk::Get, which also carry the per-fight activity flags.
class Perk {
 public:
  enum class EffectType : int {
    None = 0,
    Advance = 1,
    DeathGlory = 2,
    CombatGlory = 3,
    Damage = 4,
    Defense = 5,
    DefenseRecovery = 6,
    Dominance = 7,
    Health = 8,
    Retreat = 9,
    ShieldDefense = 10,
    Speed = 11,
    Stamina = 12,
    StaminaRecovery = 13,
    AllGlory = 14,
    Money = 15,
    Charisma = 16,
    OpponentPreview = 17,
    NegativeHealth = 18,
    TitleGlory = 19,
  };
  static constexpr int kEffectTypeCount = 20;

  enum class Condition : int {
    NonCombat = 0,
    Always = 1,
    AttackFast = 2,
    AttackPower = 3,
    AttackCarefulFast = 4,
    AttackCarefulPower = 5,
    ShieldBash = 6,
    Guard = 7,
    VsAttackFast = 8,
    VsAttackPower = 9,
    VsAttackCarefulFast = 10,
    VsAttackCarefulPower = 11,
    VsShieldBash = 12,
    VsOtherClan = 13,
    VsSameClan = 14,
    VsElkClan = 15,
    VsBearClan = 16,
    VsEagleClan = 17,
    VsClanless = 18,
    VsChristian = 19,
    VsPagan = 20,
    VsWarrior = 21,
    VsNonWarrior = 22,
    Losing = 23,
    Winning = 24,
    LowDefense = 25,
    Broken = 26,
    OpponentLowDefense = 27,
    OpponentBroken = 28,
    Tired = 29,
    Exhausted = 30,
    OpponentTired = 31,
    OpponentExhausted = 32,
    NotTired = 33,
    Wounded = 34,
    OpponentWounded = 35,
    NotWounded = 36,
    OpponentNotWounded = 37,
    First15Seconds = 38,
    RandomIntervals = 39,
    Same3Attacks = 40,
    Opponent3SameAttacks = 41,
    VsStronger = 42,
    VsWeaker = 43,
    VsSameLevel = 44,
    OnDeath = 45,
    OnGloriousDeath = 46,
    NeitherWinning = 47,
    ForClanElk = 48,
    ForClanEagle = 49,
    ForClanBear = 50,
    ForClanless = 51,
    ForCompassion = 52,
    ForFamily = 53,
    ForGlory = 54,
    ForHonor = 55,
    ForPower = 56,
    ForPride = 57,
    ForRomance = 58,
    ForSpite = 59,
    ForSurvival = 60,
    ForWealth = 61,
    ForChristianity = 62,
    ForPaganism = 63,
    ForWorldly = 64,
    VsDarkness = 65,
    VsReligious = 66,
    VsSword = 67,
    VsSpear = 68,
    VsAxe = 69,
    VsMace = 70,
    VsBrightness = 71,
    VsFaster = 72,
    VsYoung = 73,
    VsGuard = 74,
    VsMajorClan = 75,
    AgeOld = 76,
  };
  static constexpr int kConditionCount = 77;

  enum class Category : int {
    Undefined = 0,
    Clan = 1,
    Religion = 2,
    Personality = 3,
    Occupation = 4,
    CombatSkill = 5,
    Epic = 6,
    Adventure = 7,
    Opponent = 8,
    Equipment = 9,
    Home = 10,
    Age = 11,
  };
  static constexpr int kCategoryCount = 12;

  enum class PerkActiveStatus : int { InActive = 0, Active = 1, Conditional = 2 };
  enum class EffectTextFormat : int { Full = 0, NoEffectType = 1, NoCondition = 2 };

  // Handlers of PerkActivationChanged: (perk, the fighter that owns it).
  using ActivationHandler = std::function<void(const Perk&, const IWarrior&)>;

  // A notice without results whose handler list is swapped in atomically, so
  // adding and removing never takes a lock.
  class ActivationEvent {
   public:
    int Add(ActivationHandler handler);
    void Remove(int token);
    void Raise(const Perk& perk, const IWarrior& fighter) const;
    bool empty() const;
    std::size_t size() const;
    void Clear();

   private:
    using List = std::vector<std::pair<int, ActivationHandler>>;
    std::atomic<std::shared_ptr<const List>> handlers_{std::make_shared<const List>()};
    std::atomic<int> nextToken_{1};
  };

  // Record fields; their names are also the keys of any saved form.
  std::string id = "0";
  std::string name = "Undefined";
  int tier = 1;
  std::vector<std::string> requiredPerks;
  EffectType effectType = EffectType::None;
  Condition condition = Condition::NonCombat;
  Category category = Category::Undefined;
  std::string description;
  std::string gameVersion;
  float strength = 1.0f;
  bool isActive = false;
  bool isActiveBeforeCombat = false;
  int epicCost = 0;
  bool allowedForCombat = false;

  Perk() = default;
  Perk(std::string id, Category category, std::string name, int tier, EffectType effectType, Condition condition,
       const std::string& firstRequirement, const std::string& secondRequirement, std::string description, int epicCost);
  // Item perks.
  Perk(std::string id, Category category, std::string name, int tier, EffectType effectType, Condition condition,
       std::string description);
  // The age pseudo-perk.
  Perk(std::string id, Category category, std::string name, std::string description);

  // ---- catalogue ---------------------------------------------------------
  // The catalogue, loaded from the "Perks" resources on first use.
  static const PerkCatalogue& perks();
  static void SetPerks(PerkCatalogue catalogue);
  static void LoadPerks();
  static PerkCatalogue GetPerksFromDisk();
  // A fresh copy of the catalogue record; none for an empty or unknown id.
  static std::optional<Perk> Get(const std::string& perkId);
  // The catalogue's own record, for reading only; null when unknown.
  static const Perk* Find(const std::string& perkId);

  std::string GetDescription(const CharacterData* character = nullptr) const;
  void SetDescription(std::string text) { description = std::move(text); }

  // ---- strengths and texts -----------------------------------------------
  static const std::map<EffectType, float>& effectTypeFactors();
  static const std::map<Condition, int>& effectConditionFactors();
  static float GetEffectTypeFactor(EffectType effectType);
  static int GetConditionFactor(Condition condition);
  // The condition's text suffix (with its leading blank), empty when none.
  static const std::string& GetConditionText(Condition condition);

  static float GetEffectStrength(EffectType effectType, Condition condition, int tier);
  static float GetEffectStrength(const Perk& perk);
  static float GetEffectStrengthNormalized(EffectType effectType, Condition condition, int tier);
  static float GetEffectStrengthNormalized(const Perk& perk);
  static bool IsCombatEffect(EffectType effectType);

  static std::string GetEffectText(EffectType effectType, Condition condition, int tier,
                                   EffectTextFormat format = EffectTextFormat::Full);
  static std::string GetEffectText(const Perk& perk, EffectTextFormat format = EffectTextFormat::Full);
  static std::string GetEffectText(const std::string& perkId);
  static std::string GetPercentileStrenghtText(EffectType effectType, Condition condition, int tier);
  static std::string GetEffectTypeTitle(EffectType effectType);

  static float GetMaximumEffectStrength(EffectType effectType, const std::vector<Perk>& perkList);
  static float GetMaximumEffectStrength(EffectType effectType, const std::vector<std::string>& perkIds);
  static float GetMaximumEffectStrength(EffectType effectType, const CharacterData& character);
  static int GetAlwaysLevel(const CharacterData& data, const CharacterData* opponent, EffectType effectType,
                            const TagList* tags);
  static float GetAlwaysBonus(const CharacterData& data, const CharacterData* opponent, EffectType effectType,
                              const TagList* tags);
  static float GetConditionalLevel(const CharacterData& data, EffectType effectType, const CharacterData* opponent,
                                   const TagList* tags);

  // ---- fixed perk maps, in their listed order -----------------------------
  static const std::vector<std::pair<Clan, std::string>>& clanPerks();
  static const std::array<std::string, 4>& playerClanPerks();
  // None maps to the empty id.
  static const std::vector<std::pair<Religion, std::string>>& religionPerks();
  static const std::vector<std::pair<Personality, std::string>>& personalityPerks();
  static std::string GetClanPerk(Clan clan);
  static std::string GetReligionPerk(Religion religion);
  static std::string GetPersonalityPerk(Personality personality);
  // True for an id that a clan, a religion or a personality grants.
  static bool IsTraitPerk(const std::string& perkId);

  // ---- activity ------------------------------------------------------------
  static ActivationEvent PerkActivationChanged;

  static PerkActiveStatus PerkActivityBeforeCombat(Condition condition, const CharacterData& character,
                                                   const CharacterData* opponent, const TagList* tags);
  static bool IsActiveBeforeCombat(Condition condition, const CharacterData& character,
                                   const CharacterData* opponent, const TagList* tags);
  static bool IsActiveBeforeCombat(const Perk& perk, const CharacterData& character, const CharacterData* opponent,
                                   const TagList* tags);
  static PerkActiveStatus PerkStatusForOpponent(const CharacterData* opponent, bool met);
  static PerkActiveStatus PerkStatusForTag(const TagList* tags, Adventure::Tag tag);
  // The motivation tag a For... condition waits for; none for other conditions.
  static std::optional<Adventure::Tag> GetMotivationTag(Condition condition);

  void InitForCombat(const IWarrior& fighter, const IWarrior& opponent, const TagList* tags);
  void Update(const IWarrior* fighter, const IWarrior* opponent);
  bool IsActiveDuringCombat(const IWarrior& fighter, const IWarrior& opponent) const;
  // The computer opponent's question about a concrete situation.
  bool IsActiveSituation(const IWarrior& fighter, const IWarrior& opponent) const;

  // ---- choice lists ----------------------------------------------------------
  static bool IsAllowed(const Perk& perk, const CharacterData& character, bool allowEpic, bool allowAdventure,
                        bool allowOpponent, bool allowHome);
  static bool IsAllowed(const Perk& perk, const CharacterData& character);
  // Catalogue records, for reading; give a character Perk::Get copies.
  static std::vector<const Perk*> GetPerkList(const CharacterData& character, bool ordered = true);
  static std::vector<const Perk*> GetAvailableBuildingPerkList(const CharacterData& character);
  static std::vector<const Perk*> GetAvailableBuildingPerkList();
  static std::vector<std::string> GetOpponentPerkIdList(const CharacterData& character, int tier);
};

std::string_view ToString(Perk::EffectType value);
std::string_view ToString(Perk::Condition value);
std::string_view ToString(Perk::Category value);
// Names compare without letter case; a decimal number names the value with that number.
std::optional<Perk::EffectType> ParseEffectType(std::string_view text);
std::optional<Perk::Condition> ParseCondition(std::string_view text);
std::optional<Perk::Category> ParseCategory(std::string_view text);

}  // namespace kelvard
