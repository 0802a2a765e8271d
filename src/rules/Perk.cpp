/*
 * Turns perk records into numbers, texts and activity states for characters and fights. Records
 * come from one shared catalogue, read from disk on first use, and the other functions look them
 * up there by id. A perk's strength is its tier times an effect factor and a condition factor, and
 * texts, sums and bonuses are built on that product. Activity is judged in two stages: before the
 * fight from character records and tags, giving active, inactive or conditional, and then during
 * the fight for what stayed conditional. InitForCombat must run before Update, because it sets the
 * flags Update relies on. The choice lists at the end filter the same catalogue for one character.
 */
#include "rules/Perk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cctype>
#include <string_view>
#include <utility>

#include "combat/Combat.h"
#include "core/StringSplit.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "combat/IWarrior.h"
#include "career/TokenReplacer.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/TotalStats.h"
#include "rules/Aging.h"
#include "rules/HomeUpgrade.h"
#include "rules/PerkCatalogue.h"
#include "rules/UnlockManager.h"

namespace kelvard {

namespace {

// Indexed by the numeric value of the effect type, so the order here must follow the enum.
// ToString prints these words and ParseEffectType accepts them, so a changed spelling also changes
// which input text is understood.
constexpr std::array<std::string_view, Perk::kEffectTypeCount> kEffectTypeNames{
    "None",      "Advance",       "DeathGlory", "CombatGlory",     "Damage",   "Defense",         "DefenseRecovery",
    "Dominance", "Health",        "Retreat",    "ShieldDefense",   "Speed",    "Stamina",         "StaminaRecovery",
    "AllGlory",  "Money",         "Charisma",   "OpponentPreview", "NegativeHealth", "TitleGlory"};

// The position in this list is the condition's number, shared with kConditionInfo below. A new
// condition needs an entry at the same position in both, or names, factors and suffixes drift
// apart.
constexpr std::array<std::string_view, Perk::kConditionCount> kConditionNames{
    "NonCombat",          "Always",            "AttackFast",         "AttackPower",        "AttackCarefulFast",
    "AttackCarefulPower", "ShieldBash",        "Guard",              "VsAttackFast",       "VsAttackPower",
    "VsAttackCarefulFast", "VsAttackCarefulPower", "VsShieldBash",   "VsOtherClan",        "VsSameClan",
    "VsElkClan",          "VsBearClan",        "VsEagleClan",        "VsClanless",         "VsChristian",
    "VsPagan",            "VsWarrior",         "VsNonWarrior",       "Losing",             "Winning",
    "LowDefense",         "Broken",            "OpponentLowDefense", "OpponentBroken",     "Tired",
    "Exhausted",          "OpponentTired",     "OpponentExhausted",  "NotTired",           "Wounded",
    "OpponentWounded",    "NotWounded",        "OpponentNotWounded", "First15Seconds",     "RandomIntervals",
    "Same3Attacks",       "Opponent3SameAttacks", "VsStronger",      "VsWeaker",           "VsSameLevel",
    "OnDeath",            "OnGloriousDeath",   "NeitherWinning",     "ForClanElk",         "ForClanEagle",
    "ForClanBear",        "ForClanless",       "ForCompassion",      "ForFamily",          "ForGlory",
    "ForHonor",           "ForPower",          "ForPride",           "ForRomance",         "ForSpite",
    "ForSurvival",        "ForWealth",         "ForChristianity",    "ForPaganism",        "ForWorldly",
    "VsDarkness",         "VsReligious",       "VsSword",            "VsSpear",            "VsAxe",
    "VsMace",             "VsBrightness",      "VsFaster",           "VsYoung",            "VsGuard",
    "VsMajorClan",        "AgeOld"};

// Listed in enum order like the tables above. The category numbers matter beyond naming:
// GetPerkList sorts by them when tier and requirement count are equal.
constexpr std::array<std::string_view, Perk::kCategoryCount> kCategoryNames{
    "Undefined", "Clan", "Religion", "Personality", "Occupation", "CombatSkill",
    "Epic",      "Adventure", "Opponent", "Equipment", "Home", "Age"};

// Factor and text suffix of each condition, by number.
struct ConditionInfo {
  // Multiplies the tier, so the same tier is worth more under a condition with a higher factor:
  // tier 2 gives 2 steps with Always (1) but 8 when Broken (4).
  int factor;
  // Appended directly to the effect text, which is why each non-empty suffix starts with a space.
  // An empty suffix leaves the text without any mention of the condition.
  const char* suffix;
};
// Read by position, with the condition's number as index. NonCombat and Always carry factor 1 and
// no suffix, so their perks show the plain effect.
constexpr std::array<ConditionInfo, Perk::kConditionCount> kConditionInfo{{
    {1, ""},
    {1, ""},
    {2, " to Fast attack"},
    {2, " to Power attack"},
    {2, " to Careful attack"},
    {2, " to Careful Power attack"},
    {3, " to Shield Bash"},
    {3, " while blocking"},
    {3, " VS Fast attack"},
    {3, " VS Power attack"},
    {3, " VS Careful attack"},
    {3, " VS Careful Power attack"},
    {3, " VS Shield Bash"},
    {2, " VS other major clans"},
    {4, " VS own clan"},
    {4, " VS Elk Clan"},
    {4, " VS Bear Clan"},
    {4, " VS Eagle Clan"},
    {3, " VS Clanless"},
    {3, " VS Christian"},
    {3, " VS Pagan"},
    {3, " VS Warrior"},
    {2, " VS all but Warriors"},
    {3, " when losing"},
    {3, " when winning"},
    {2, " when Defense low"},
    {4, " when Defense broken"},
    {2, " when opponent's Defense low"},
    {4, " when opponent's Defense broken"},
    {2, " when tired"},
    {4, " when exhausted"},
    {2, " when opponent tired"},
    {4, " when opponent exhausted"},
    {2, " when not tired"},
    {3, " when wounded"},
    {3, " when opponent is wounded"},
    {2, " when not wounded"},
    {2, " when opponent is not wounded"},
    {2, " for first 15 seconds"},
    {4, " at random intervals"},
    {2, " when using same attack at least 3 times in a row"},
    {4, " when opponent uses same attack at least 3 times in a row"},
    {3, " VS opponents of higher level"},
    {2, " VS opponents of lower level"},
    {5, " VS opponents of same level"},
    {5, " on death"},
    {3, " on Glorious death"},
    {2, " when neither is winning"},
    {2, " when fighting for the Elk Clan"},
    {2, " when fighting for the Eagle Clan"},
    {2, " when fighting for the Bear Clan"},
    {2, " when fighting for the clanless"},
    {3, " when fighting for Compassion"},
    {2, " when fighting for Family"},
    {1, " when fighting for Glory"},
    {2, " when fighting for Honor"},
    {2, " when fighting for Power"},
    {2, " when fighting for Pride"},
    {3, " when fighting for Romance"},
    {2, " when fighting for Spite"},
    {1, ""},
    {2, " when fighting for Wealth"},
    {2, " when fighting for Christianity"},
    {2, " when fighting for the Old Ways"},
    {2, " when fighting for worldliness"},
    {4, " against Darkness"},
    {2, " against Christians and Pagans"},
    {2, " against swords"},
    {2, " against spears"},
    {3, " against axes"},
    {3, " against maces"},
    {4, " against Brightness"},
    {3, " when opponent is faster"},
    {2, " when opponent is Young"},
    {3, " when opponent blocking"},
    {2, " VS members of the major clans"},
    {2, " after reaching Old Age"},
}};

// What one tier step is worth before the condition factor applies. Effects shown as percentages
// use fractions here: 0.02 for Speed means 2% per step, while 1.0 for Damage means one whole
// point.
constexpr std::array<float, Perk::kEffectTypeCount> kEffectTypeFactors{
    0.0f,  // None
    1.0f,  // Advance
    0.05f, // DeathGlory
    0.1f,  // CombatGlory
    1.0f,  // Damage
    1.0f,  // Defense
    0.1f,  // DefenseRecovery
    1.0f,  // Dominance
    1.0f,  // Health
    1.0f,  // Retreat
    2.0f,  // ShieldDefense
    0.02f, // Speed
    1.0f,  // Stamina
    0.05f, // StaminaRecovery
    0.05f, // AllGlory
    0.5f,  // Money
    1.0f,  // Charisma
    1.0f,  // OpponentPreview
    1.0f,  // NegativeHealth
    0.5f,  // TitleGlory
};

// The size check comes first because std::equal takes only the end of a, and a shorter b would be
// read past its end.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast to unsigned char is required: std::tolower has undefined behaviour for
           // negative values, which a plain char can hold for non-ASCII bytes.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Accepts either the number or the name of an enum value. For effect types, "3" and "combatglory"
// both give CombatGlory. Empty text, an unknown name or a number outside the table gives nullopt,
// so the caller must handle a missing value.
template <class E, std::size_t N>
std::optional<E> ParseEnum(std::string_view text, const std::array<std::string_view, N>& names) {
  if (text.empty()) return std::nullopt;
  if (auto number = text::ParseInt(text)) {
    // The range check guards the cast, since the result is later used as a table index. Text that
    // parses as a number is settled here and is not tried as a name.
    if (*number >= 0 && static_cast<std::size_t>(*number) < N) return static_cast<E>(*number);
    return std::nullopt;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (EqualsIgnoreCase(text, names[i])) return static_cast<E>(i);
  }
  return std::nullopt;
}

// The bounds check lets ToString take an enum value cast from any integer. "Unknown" is not an
// entry in the name tables, so that output cannot be parsed back.
template <std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int value) {
  if (value < 0 || static_cast<std::size_t>(value) >= N) return "Unknown";
  return names[static_cast<std::size_t>(value)];
}

// Whole strengths print without a decimal point; others in their shortest form.
std::string FormatNumber(float value) {
  // A value that survives the trip through long long has no fraction, so 3.0 prints as "3".
  // Anything else, such as 1.5, goes on to to_chars for its shortest round-trip form.
  if (value == static_cast<float>(static_cast<long long>(value))) return std::to_string(static_cast<long long>(value));
  std::array<char, 32> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  // Falls back to the fixed six-decimal form of std::to_string if the buffer could not take the
  // number.
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer.data(), end);
}

// Holds the one shared catalogue. As a function-local static it is constructed on first call, so
// code running during static initialisation elsewhere can already use it. An empty optional means
// that nothing has been loaded or set yet.
std::optional<PerkCatalogue>& CatalogueSlot() {
  static std::optional<PerkCatalogue> catalogue;
  return catalogue;
}

}  // namespace

std::string_view ToString(Perk::EffectType value) { return NameOf(kEffectTypeNames, static_cast<int>(value)); }
std::string_view ToString(Perk::Condition value) { return NameOf(kConditionNames, static_cast<int>(value)); }
std::string_view ToString(Perk::Category value) { return NameOf(kCategoryNames, static_cast<int>(value)); }

// The three parsers differ only in the table they pass; number handling, case folding and the
// nullopt result for bad input come from ParseEnum.
std::optional<Perk::EffectType> ParseEffectType(std::string_view text) {
  return ParseEnum<Perk::EffectType>(text, kEffectTypeNames);
}
std::optional<Perk::Condition> ParseCondition(std::string_view text) {
  return ParseEnum<Perk::Condition>(text, kConditionNames);
}
std::optional<Perk::Category> ParseCategory(std::string_view text) {
  return ParseEnum<Perk::Category>(text, kCategoryNames);
}

// ---- record -------------------------------------------------------------------

Perk::Perk(std::string id_, Category category_, std::string name_, int tier_, EffectType effectType_,
           Condition condition_, const std::string& firstRequirement, const std::string& secondRequirement,
           std::string description_, int epicCost_)
    : id(std::move(id_)),
      name(std::move(name_)),
      tier(tier_),
      effectType(effectType_),
      condition(condition_),
      category(category_),
      description(std::move(description_)),
      epicCost(epicCost_) {
  // Empty requirement ids are dropped, so requiredPerks holds zero to two ids. If only the second
  // is given, it becomes the first element.
  if (!firstRequirement.empty()) requiredPerks.push_back(firstRequirement);
  if (!secondRequirement.empty()) requiredPerks.push_back(secondRequirement);
  // Must read the member id, not the parameter id_, which was moved from in the initialiser list.
  // Only an Undefined category is replaced; an explicit one stays even when the id starts with
  // "eq_".
  if (category == Category::Undefined && id.starts_with("eq_")) category = Category::Equipment;
  // Computed from the members once they are set. The value is stored, so a later change to tier,
  // effectType or condition does not update strength by itself.
  strength = GetEffectStrength(effectType, condition, tier);
}

// Delegates with no requirements and an epic cost of 0, so the category rule and the strength
// calculation stay in one constructor.
Perk::Perk(std::string id_, Category category_, std::string name_, int tier_, EffectType effectType_,
           Condition condition_, std::string description_)
    : Perk(std::move(id_), category_, std::move(name_), tier_, effectType_, condition_, std::string(), std::string(),
           std::move(description_), 0) {}

// For perks that only carry a name and description: tier 1 with effect None, whose factor 0 makes
// the strength 0, and NonCombat, which keeps them inactive in fights.
Perk::Perk(std::string id_, Category category_, std::string name_, std::string description_)
    : Perk(std::move(id_), category_, std::move(name_), 1, EffectType::None, Condition::NonCombat, std::string(),
           std::string(), std::move(description_), 0) {}

// ---- catalogue -----------------------------------------------------------------

const PerkCatalogue& Perk::perks() {
  auto& slot = CatalogueSlot();
  // Loads on first use only. A catalogue given through SetPerks beforehand prevents the disk read,
  // and so does an earlier load that found no perks, because an empty catalogue still fills the
  // slot.
  if (!slot) slot = GetPerksFromDisk();
  return *slot;
}

// Replaces the whole catalogue. Perk pointers handed out earlier by Find or the list functions
// refer to the old records and must be fetched again; the same holds after LoadPerks.
void Perk::SetPerks(PerkCatalogue catalogue) { CatalogueSlot() = std::move(catalogue); }

// Reads the files again even when a catalogue is present, unlike perks(), which loads only into an
// empty slot.
void Perk::LoadPerks() { CatalogueSlot() = GetPerksFromDisk(); }

PerkCatalogue Perk::GetPerksFromDisk() {
  // One catalogue collects the records of all the files, since each Parse call below adds to the
  // same object.
  PerkCatalogue catalogue;
  for (const std::string& path : platform::Resources::ListFolder("Perks", ".txt")) {
    const auto text = platform::Resources::LoadText(path);
    // A file that yields no text is passed over, so one unreadable file does not stop the others
    // from loading.
    if (!text) continue;
    const auto faults = catalogue.Parse(*text, path);
    // Faults are reported in debug builds only; in other builds they are dropped and loading
    // continues with what was parsed.
    if (platform::Debug::isDebugBuild()) {
      for (const auto& fault : faults) {
        // Field count messages are logged as they are, while other faults get a "source:line: "
        // prefix so the entry can be located.
        platform::Debug::LogError(fault.message.starts_with("incorrect number of fields")
                                      ? fault.message
                                      : fault.source + ":" + std::to_string(fault.line) + ": " + fault.message);
      }
    }
  }
  return catalogue;
}

// Returns a pointer into the shared catalogue, which the caller does not own, or null for an empty
// or unknown id. The first call may read the perk files through perks().
const Perk* Perk::Find(const std::string& perkId) {
  if (perkId.empty()) return nullptr;
  return perks().Find(perkId);
}

// Builds a separate Perk through the constructor instead of copying the record. The copy
// recomputes its strength, starts with fresh fight flags and can run through InitForCombat and
// Update without touching the shared catalogue.
std::optional<Perk> Perk::Get(const std::string& perkId) {
  const Perk* record = Find(perkId);
  if (!record) return std::nullopt;
  // The size checks stand in for missing requirements with empty strings, which the constructor
  // then leaves out again. Only the first two requirements are carried over.
  const std::string first = record->requiredPerks.size() > 0 ? record->requiredPerks[0] : std::string();
  const std::string second = record->requiredPerks.size() > 1 ? record->requiredPerks[1] : std::string();
  return Perk(record->id, record->category, record->name, record->tier, record->effectType, record->condition, first,
              second, record->description, record->epicCost);
}

// ---- strengths and texts ---------------------------------------------------------

const std::map<Perk::EffectType, float>& Perk::effectTypeFactors() {
  // The map is built from the array once, on first call, and then returned by reference. Editing
  // kEffectTypeFactors is enough to change both this map and GetEffectTypeFactor.
  static const std::map<EffectType, float> table = [] {
    std::map<EffectType, float> m;
    for (int i = 0; i < kEffectTypeCount; ++i) m.emplace(static_cast<EffectType>(i), kEffectTypeFactors[i]);
    return m;
  }();
  return table;
}

const std::map<Perk::Condition, int>& Perk::effectConditionFactors() {
  // Built once from kConditionInfo, so the map and GetConditionFactor cannot disagree.
  static const std::map<Condition, int> table = [] {
    std::map<Condition, int> m;
    for (int i = 0; i < kConditionCount; ++i) m.emplace(static_cast<Condition>(i), kConditionInfo[i].factor);
    return m;
  }();
  return table;
}

float Perk::GetEffectTypeFactor(EffectType effectType) {
  const int i = static_cast<int>(effectType);
  // A value outside the enum gives 0, which turns the whole strength product into 0 instead of
  // reading past the table.
  return i >= 0 && i < kEffectTypeCount ? kEffectTypeFactors[static_cast<std::size_t>(i)] : 0.0f;
}

int Perk::GetConditionFactor(Condition condition) {
  const int i = static_cast<int>(condition);
  return i >= 0 && i < kConditionCount ? kConditionInfo[static_cast<std::size_t>(i)].factor : 0;
}

const std::string& Perk::GetConditionText(Condition condition) {
  // Since a reference is returned, the strings must outlive the call. They are therefore converted
  // once from the table's character pointers into static storage.
  static const std::array<std::string, kConditionCount> texts = [] {
    std::array<std::string, kConditionCount> t;
    for (int i = 0; i < kConditionCount; ++i) t[static_cast<std::size_t>(i)] = kConditionInfo[i].suffix;
    return t;
  }();
  // Gives out-of-range conditions something with static lifetime to refer to.
  static const std::string empty;
  const int i = static_cast<int>(condition);
  return i >= 0 && i < kConditionCount ? texts[static_cast<std::size_t>(i)] : empty;
}

namespace {
// The tier with the sign its effect gives it. Widened first: the negation of
// the lowest int (a catalogue line can hold any number) does not fit an int.
std::int64_t SignedTier(Perk::EffectType effectType, int tier) {
  const auto wide = static_cast<std::int64_t>(tier);
  return effectType == Perk::EffectType::NegativeHealth ? -wide : wide;
}
}  // namespace

// Multiplies effect factor, signed tier and condition factor. A tier 2 DefenseRecovery perk under
// Tired gives 0.1 * 2 * 2 = 0.4, shown as 40%. NegativeHealth is the one effect whose tier is
// negated, so a positive tier gives a negative strength.
float Perk::GetEffectStrength(EffectType effectType, Condition condition, int tier) {
  const float typed = GetEffectTypeFactor(effectType) * static_cast<float>(SignedTier(effectType, tier));
  return typed * static_cast<float>(GetConditionFactor(condition));
}

float Perk::GetEffectStrength(const Perk& perk) { return GetEffectStrength(perk.effectType, perk.condition, perk.tier); }

// Leaves out the effect factor and so counts steps instead of units: the tier 2 DefenseRecovery
// perk under Tired gives 4. GetAlwaysLevel and GetConditionalLevel add up these whole steps, and
// GetAlwaysBonus applies the effect factor once at the end.
float Perk::GetEffectStrengthNormalized(EffectType effectType, Condition condition, int tier) {
  // The product is formed in 64 bits because SignedTier returns std::int64_t, so a large tier
  // times its factor does not overflow an int.
  return static_cast<float>(SignedTier(effectType, tier) * GetConditionFactor(condition));
}

float Perk::GetEffectStrengthNormalized(const Perk& perk) {
  return GetEffectStrengthNormalized(perk.effectType, perk.condition, perk.tier);
}

// True for effects on fighting values. CombatGlory and DeathGlory fall under the default and count
// as non-combat here, as do Advance and Retreat. A new effect type is non-combat until it is
// listed.
bool Perk::IsCombatEffect(EffectType effectType) {
  switch (effectType) {
    case EffectType::Damage:
    case EffectType::Defense:
    case EffectType::DefenseRecovery:
    case EffectType::Dominance:
    case EffectType::Health:
    case EffectType::ShieldDefense:
    case EffectType::Speed:
    case EffectType::Stamina:
    case EffectType::StaminaRecovery:
    case EffectType::NegativeHealth:
      return true;
    default:
      return false;
  }
}

std::string Perk::GetPercentileStrenghtText(EffectType effectType, Condition condition, int tier) {
  const float percent = GetEffectStrength(effectType, condition, tier) * 100.0f;
  // Rounding hides float error: Speed at tier 3 with Always is 0.02 * 3 * 1 = 0.06, which times
  // 100 need not be exactly 6 but prints as "+6%".
  return "+" + std::to_string(platform::math::RoundToInt(percent)) + "%";
}

// Composes sign and number, effect word and condition suffix. Damage at tier 2 under Winning has
// strength 1 * 2 * 3 = 6: the full text is "+6 Damage when winning", NoEffectType gives "+6 when
// winning" and NoCondition gives "+6 Damage".
std::string Perk::GetEffectText(EffectType effectType, Condition condition, int tier, EffectTextFormat format) {
  const bool withWord = format != EffectTextFormat::NoEffectType;
  const std::string s = FormatNumber(GetEffectStrength(effectType, condition, tier));
  auto percent = [&] { return GetPercentileStrenghtText(effectType, condition, tier); };
  auto plus = [&](const char* word) { return "+" + s + (withWord ? std::string(" ") + word : std::string()); };
  auto percentWith = [&](const char* word) { return percent() + (withWord ? std::string(" ") + word : std::string()); };

  std::string text;
  switch (effectType) {
    // Advance, Retreat, Charisma and OpponentPreview use fixed sentences that show neither tier
    // nor strength, and NoEffectType does not shorten them.
    case EffectType::Advance: text = "Makes the warrior's movement more aggressive"; break;
    case EffectType::DeathGlory:
    case EffectType::CombatGlory:
    // The three glory effects share one wording, so the text does not tell them apart;
    // GetEffectTypeTitle does.
    case EffectType::AllGlory: text = percentWith("Glory from combat"); break;
    case EffectType::Damage: text = plus("Damage"); break;
    case EffectType::Defense: text = plus("Defense"); break;
    case EffectType::DefenseRecovery: text = percentWith("defense recovery speed"); break;
    case EffectType::Dominance: text = plus("Dominance"); break;
    case EffectType::Health: text = plus("Health"); break;
    case EffectType::Retreat: text = "Makes the warrior's movement more careful"; break;
    case EffectType::ShieldDefense: text = plus("Defense while blocking"); break;
    case EffectType::Speed: text = percentWith("speed"); break;
    case EffectType::Stamina: text = plus("Stamina"); break;
    case EffectType::StaminaRecovery: text = percentWith("stamina recovery speed"); break;
    case EffectType::Money: text = percentWith("money received"); break;
    case EffectType::Charisma: text = "Unlocks more dialogue options"; break;
    case EffectType::OpponentPreview: text = "Makes opponent's perk selection visible"; break;
    // No plus is added because the strength already carries its minus sign: tier 2 with Always
    // reads "-2 Health".
    case EffectType::NegativeHealth: text = s + (withWord ? " Health" : ""); break;
    case EffectType::TitleGlory: text = percentWith("Epiteth Glory"); break;
    // None adds no words, so only the condition suffix, if there is one, remains in the result.
    default: break;
  }
  if (format == EffectTextFormat::NoCondition) return text;
  return text + GetConditionText(condition);
}

std::string Perk::GetEffectText(const Perk& perk, EffectTextFormat format) {
  return GetEffectText(perk.effectType, perk.condition, perk.tier, format);
}

// Gives an empty string for an empty or unknown id, so callers can show the result without
// checking the id first.
std::string Perk::GetEffectText(const std::string& perkId) {
  const Perk* record = Find(perkId);
  if (!record) return std::string();
  return GetEffectText(record->effectType, record->condition, record->tier, EffectTextFormat::Full);
}

std::string Perk::GetEffectTypeTitle(EffectType effectType) {
  switch (effectType) {
    case EffectType::DeathGlory: return "Death Glory";
    case EffectType::CombatGlory: return "Combat Glory";
    case EffectType::Damage: return "Damage";
    case EffectType::Defense: return "Defense";
    case EffectType::DefenseRecovery: return "Defense Recovery";
    case EffectType::Dominance: return "Dominance";
    case EffectType::Health: return "Health";
    case EffectType::ShieldDefense: return "Shield Defense";
    case EffectType::Speed: return "Speed";
    case EffectType::Stamina: return "Stamina";
    case EffectType::StaminaRecovery: return "Stamina Recovery";
    case EffectType::AllGlory: return "All Glory";
    case EffectType::Money: return "Wealth";
    case EffectType::TitleGlory: return "Epiteth Glory";
    // Effects without a title of their own share "Other", including NegativeHealth, which is not
    // grouped with "Health".
    default: return "Other";
  }
}

// Adds the strengths of matching perks as if all their conditions held at once, which makes it a
// ceiling and not the value at a given moment. NegativeHealth perks contribute negative amounts.
float Perk::GetMaximumEffectStrength(EffectType effectType, const std::vector<Perk>& perkList) {
  float sum = 0.0f;
  for (const Perk& perk : perkList) {
    if (perk.effectType == effectType) sum += GetEffectStrength(perk);
  }
  return sum;
}

float Perk::GetMaximumEffectStrength(EffectType effectType, const std::vector<std::string>& perkIds) {
  float sum = 0.0f;
  for (const std::string& id : perkIds) {
    const Perk* perk = Find(id);
    // Ids the catalogue does not know add nothing. An id that occurs twice in the list is counted
    // twice.
    if (perk && perk->effectType == effectType) sum += GetEffectStrength(*perk);
  }
  return sum;
}

// ---- fixed perk maps -----------------------------------------------------------------

const std::vector<std::pair<Clan, std::string>>& Perk::clanPerks() {
  // Links each clan to the id of the perk that represents it. IsTraitPerk searches the ids listed
  // here, so adding a row also removes that perk from the choice lists.
  static const std::vector<std::pair<Clan, std::string>> table{
      {Clan::Bear, "bear_clan"},           {Clan::Clanless, "clanless"},   {Clan::Darkness, "darkness_clan"},
      {Clan::Brightness, "brightness_clan"}, {Clan::Evil, "evil_clan"},    {Clan::Eagle, "eagle_clan"},
      {Clan::Elk, "elk_clan"},             {Clan::Foreigner, "foreigner"}};
  return table;
}

const std::array<std::string, 4>& Perk::playerClanPerks() {
  // Only these four of the clan perks; the ids must match the ones in clanPerks.
  static const std::array<std::string, 4> table{"elk_clan", "eagle_clan", "bear_clan", "clanless"};
  return table;
}

const std::vector<std::pair<Religion, std::string>>& Perk::religionPerks() {
  // None maps to an empty id, so GetReligionPerk returns the same empty string for it as for a
  // religion not in the table.
  static const std::vector<std::pair<Religion, std::string>> table{
      {Religion::None, ""}, {Religion::Christian, "christian"}, {Religion::Pagan, "pagan"}, {Religion::Worldly, "worldly"}};
  return table;
}

const std::vector<std::pair<Personality, std::string>>& Perk::personalityPerks() {
  static const std::vector<std::pair<Personality, std::string>> table{
      {Personality::Conservative, "conservative"}, {Personality::Friendly, "friendly"},
      {Personality::Impulsive, "impulsive"},       {Personality::Loner, "loner"},
      {Personality::Moody, "moody"},               {Personality::OpenMinded, "openminded"},
      {Personality::Organized, "organized"},       {Personality::Selfish, "selfish"},
      {Personality::Social, "social"},             {Personality::Stable, "stable"}};
  return table;
}

namespace {
// Linear search that returns the first match, or an empty string when the key has no row. The Find
// functions treat that empty id as no perk, so the result can be passed on directly.
template <class Key>
std::string Lookup(const std::vector<std::pair<Key, std::string>>& table, Key key) {
  for (const auto& [k, id] : table) {
    if (k == key) return id;
  }
  return std::string();
}
}  // namespace

std::string Perk::GetClanPerk(Clan clan) { return Lookup(clanPerks(), clan); }
std::string Perk::GetReligionPerk(Religion religion) { return Lookup(religionPerks(), religion); }
std::string Perk::GetPersonalityPerk(Personality personality) { return Lookup(personalityPerks(), personality); }

bool Perk::IsTraitPerk(const std::string& perkId) {
  // Needed because the religion table contains an empty id for None; without this check an empty
  // perk id would count as a trait.
  if (perkId.empty()) return false;
  auto in = [&](const auto& table) {
    return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.second == perkId; });
  };
  return in(clanPerks()) || in(religionPerks()) || in(personalityPerks());
}

// ---- activation event ------------------------------------------------------------------

Perk::ActivationEvent Perk::PerkActivationChanged;

// Adds a handler and returns the token that Remove needs. The list is never changed in place: a
// copy is extended and swapped in atomically, so a Raise running at the same time keeps walking
// its own unchanged list.
int Perk::ActivationEvent::Add(ActivationHandler handler) {
  const int token = nextToken_.fetch_add(1);
  auto current = handlers_.load();
  for (;;) {
    auto next = std::make_shared<List>(*current);
    // The handler is copied, not moved, because the loop may run again and needs it for the next
    // attempt.
    next->emplace_back(token, handler);
    // If another thread swapped the list first, the exchange fails and loads the newer list into
    // current, and the next round copies that one. No concurrent registration is lost. The weak
    // form may also fail without a cause, which the loop absorbs.
    if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return token;
  }
}

void Perk::ActivationEvent::Remove(int token) {
  auto current = handlers_.load();
  for (;;) {
    auto next = std::make_shared<List>(*current);
    std::erase_if(*next, [token](const auto& entry) { return entry.first == token; });
    // Nothing was erased, so the token is unknown or already removed and the shared list needs no
    // swap. This makes a second Remove with the same token harmless.
    if (next->size() == current->size()) return;
    if (handlers_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
  }
}

void Perk::ActivationEvent::Raise(const Perk& perk, const IWarrior& fighter) const {
  // Holding the snapshot keeps the list alive for the whole loop, so handlers may add or remove
  // handlers while being called. Such changes take effect from the next Raise; a handler removed
  // meanwhile can still be called once in this round.
  const auto snapshot = handlers_.load();
  for (const auto& [token, handler] : *snapshot) {
    // An empty std::function would throw when called, so it is skipped.
    if (handler) handler(perk, fighter);
  }
}

bool Perk::ActivationEvent::empty() const { return handlers_.load()->empty(); }
std::size_t Perk::ActivationEvent::size() const { return handlers_.load()->size(); }
// Stores a new empty list instead of a null pointer, because the other methods dereference the
// loaded pointer without a check.
void Perk::ActivationEvent::Clear() { handlers_.store(std::make_shared<const List>()); }

// ---- sums over a character ---------------------------------------------------------------

namespace {

// The character's perks in the order every sum walks them: the catalogue
// records of its ids, then its item perks, then its buildings.
template <class Fn>
void ForEachCharacterPerk(const CharacterData& data, Fn&& fn) {
  for (const std::string& id : data.perks) {
    // Ids without a catalogue record are skipped. Item perks and buildings are stored as whole
    // Perk objects and need no lookup.
    if (const Perk* perk = Perk::Find(id)) fn(*perk);
  }
  for (const Perk& perk : data.equipmentPerks) fn(perk);
  for (const Perk& perk : data.homeUpgrades) fn(perk);
}

bool Holds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsMajorClan(Clan clan) { return clan == Clan::Elk || clan == Clan::Bear || clan == Clan::Eagle; }

// Before a fight the weapon kind is read from the words of the worn item ids.
bool WearsWeaponOfKind(const CharacterData& character, std::string_view kind) {
  for (const std::string& itemId : character.selectedEquipment) {
    // Only items in the weapon hand count, so a matching word in the id of another item has no
    // effect.
    if (Equipment::GetSlot(itemId) != Equipment::Slot::WeaponHand) continue;
    for (const std::string& word : text::Split(itemId, "_", true)) {
      // Whole words are compared: an id with the part "sword" or "basicsword" counts as a sword,
      // while a different compound such as "longsword" would not match.
      if (word == kind || (kind == "sword" && word == "basicsword")) return true;
    }
  }
  return false;
}

bool SameThreeAttacks(const std::vector<AttackType>& attacks) {
  // Compares the first three entries of the list; with fewer than three attacks recorded the
  // answer is false.
  return attacks.size() > 2 && attacks[0] == attacks[1] && attacks[1] == attacks[2];
}

// The fight controller is not part of this build; without one no fight clock runs.
// Seconds since the fight in progress began; none outside a fight.
std::optional<float> FightTime() {
  const Combat* combat = Combat::Instance();
  // Without a fight the time is absent rather than zero, so First15Seconds stays false instead of
  // looking like the start of a fight.
  if (!combat) return std::nullopt;
  return combat->combatTime;
}

// The account's total glory while a player facade exists.
std::optional<int> AccountTotalGlory() {
  const Player* player = Player::Instance();
  // An absent total is different from a total of 0: GetPerkList asks for no prices without it and
  // treats all perks as free.
  if (!player || !player->totalStats) return std::nullopt;
  return player->totalStats->totalGlory;
}

const CharacterData& RecordOf(const IWarrior& fighter) {
  // A static empty record gives the returned reference something lasting to refer to when the
  // fighter has no record.
  static const CharacterData empty;
  const CharacterData* record = fighter.characterData();
  return record ? *record : empty;
}

}  // namespace

// Sums the same ceiling over learned perks, item perks and buildings. Aging is left out here,
// while GetAlwaysLevel includes it.
float Perk::GetMaximumEffectStrength(EffectType effectType, const CharacterData& character) {
  return GetMaximumEffectStrength(effectType, character.perks) +
         GetMaximumEffectStrength(effectType, character.equipmentPerks) +
         GetMaximumEffectStrength(effectType, character.homeUpgrades);
}

// Adds the steps of perks already certain to be active before the fight. With a tier 2 Defense
// perk under Always (2 steps) and a tier 1 one under VsElkClan (4 steps), an Elk opponent gives 6.
// With no opponent known the result is 2, and GetConditionalLevel reports the other 4.
int Perk::GetAlwaysLevel(const CharacterData& data, const CharacterData* opponent, EffectType effectType,
                         const TagList* tags) {
  int level = 0;
  ForEachCharacterPerk(data, [&](const Perk& perk) {
    if (perk.effectType != effectType) return;
    if (!IsActiveBeforeCombat(perk, data, opponent, tags)) return;
    level += static_cast<int>(GetEffectStrengthNormalized(perk));
  });
  // Aging acts on the level like another active perk, but only once the age value is above 0.
  if (data.aging > 0) level += Aging::GetAgeEffectLevel(data.aging, effectType);
  return level;
}

float Perk::GetAlwaysBonus(const CharacterData& data, const CharacterData* opponent, EffectType effectType,
                           const TagList* tags) {
  // Converts the summed steps into effect units with a single multiplication: 6 steps of
  // StaminaRecovery become 0.05 * 6 = 0.3.
  return GetEffectTypeFactor(effectType) * static_cast<float>(GetAlwaysLevel(data, opponent, effectType, tags));
}

float Perk::GetConditionalLevel(const CharacterData& data, EffectType effectType, const CharacterData* opponent,
                                const TagList* tags) {
  int level = 0;
  ForEachCharacterPerk(data, [&](const Perk& perk) {
    if (perk.effectType != effectType || perk.condition == Condition::NonCombat) return;
    // Takes only perks whose outcome is still open. Active ones are counted by GetAlwaysLevel and
    // inactive ones by neither, so no perk enters both sums for the same arguments.
    if (PerkActivityBeforeCombat(perk.condition, data, opponent, tags) != PerkActiveStatus::Conditional) return;
    level += static_cast<int>(GetEffectStrengthNormalized(perk));
  });
  return static_cast<float>(level);
}

// ---- activity before the fight ----------------------------------------------------------------

Perk::PerkActiveStatus Perk::PerkStatusForOpponent(const CharacterData* opponent, bool met) {
  // An unknown opponent leaves the question open instead of answering no, so the perk remains
  // possible and shows up in GetConditionalLevel.
  if (!opponent) return PerkActiveStatus::Conditional;
  return met ? PerkActiveStatus::Active : PerkActiveStatus::InActive;
}

Perk::PerkActiveStatus Perk::PerkStatusForTag(const TagList* tags, Adventure::Tag tag) {
  // A null list and an empty list differ: null means the tags are unknown and gives Conditional,
  // while an empty list is known to lack the tag and gives InActive.
  if (!tags) return PerkActiveStatus::Conditional;
  return std::find(tags->begin(), tags->end(), tag) != tags->end() ? PerkActiveStatus::Active
                                                                    : PerkActiveStatus::InActive;
}

// Maps the For... conditions to their adventure tags and gives nullopt for the others.
// PerkActivityBeforeCombat uses that nullopt to tell motivations from conditions that only the
// fight can settle.
std::optional<Adventure::Tag> Perk::GetMotivationTag(Condition condition) {
  using T = Adventure::Tag;
  switch (condition) {
    case Condition::ForClanElk: return T::MotivationClanElk;
    case Condition::ForClanEagle: return T::MotivationClanEagle;
    case Condition::ForClanBear: return T::MotivationClanBear;
    case Condition::ForClanless: return T::MotivationClanless;
    case Condition::ForCompassion: return T::MotivationCompassion;
    case Condition::ForFamily: return T::MotivationFamily;
    case Condition::ForGlory: return T::MotivationGlory;
    case Condition::ForHonor: return T::MotivationHonor;
    case Condition::ForPower: return T::MotivationPower;
    case Condition::ForPride: return T::MotivationPride;
    case Condition::ForRomance: return T::MotivationRomance;
    case Condition::ForSpite: return T::MotivationSpite;
    case Condition::ForSurvival: return T::MotivationSurvival;
    case Condition::ForWealth: return T::MotivationWealth;
    case Condition::ForChristianity: return T::MotivationChristian;
    case Condition::ForPaganism: return T::MotivationPagan;
    case Condition::ForWorldly: return T::MotivationWorldly;
    default: return std::nullopt;
  }
}

// Decides what can be known before the first blow. Active and InActive hold for the whole fight,
// while Conditional passes the decision to IsActiveDuringCombat. A condition wrongly settled here
// is therefore not looked at again later.
Perk::PerkActiveStatus Perk::PerkActivityBeforeCombat(Condition condition, const CharacterData& character,
                                                      const CharacterData* opponent, const TagList* tags) {
  // The test on opponent short-circuits, so the check passed in is never run on a null record.
  auto vs = [&](auto&& met) { return PerkStatusForOpponent(opponent, opponent && met(*opponent)); };
  switch (condition) {
    case Condition::NonCombat: return PerkActiveStatus::InActive;
    case Condition::Always: return PerkActiveStatus::Active;
    case Condition::VsOtherClan:
      // The opponent must belong to a major clan different from the character's own; a clanless
      // opponent does not count, whatever clan the character has.
      return vs([&](const CharacterData& o) { return o.clan != character.clan && IsMajorClan(o.clan); });
    case Condition::VsSameClan: return vs([&](const CharacterData& o) { return o.clan == character.clan; });
    case Condition::VsElkClan: return vs([](const CharacterData& o) { return o.clan == Clan::Elk; });
    case Condition::VsBearClan: return vs([](const CharacterData& o) { return o.clan == Clan::Bear; });
    case Condition::VsEagleClan: return vs([](const CharacterData& o) { return o.clan == Clan::Eagle; });
    case Condition::VsClanless: return vs([](const CharacterData& o) { return o.clan == Clan::Clanless; });
    case Condition::VsDarkness: return vs([](const CharacterData& o) { return o.clan == Clan::Darkness; });
    case Condition::VsBrightness: return vs([](const CharacterData& o) { return o.clan == Clan::Brightness; });
    case Condition::VsMajorClan: return vs([](const CharacterData& o) { return IsMajorClan(o.clan); });
    case Condition::VsChristian: return vs([](const CharacterData& o) { return o.religion == Religion::Christian; });
    case Condition::VsPagan: return vs([](const CharacterData& o) { return o.religion == Religion::Pagan; });
    case Condition::VsReligious:
      return vs([](const CharacterData& o) {
        return o.religion == Religion::Christian || o.religion == Religion::Pagan;
      });
    case Condition::VsWarrior: return vs([](const CharacterData& o) { return Holds(o.perks, "warrior"); });
    case Condition::VsNonWarrior: return vs([](const CharacterData& o) { return !Holds(o.perks, "warrior"); });
    case Condition::VsStronger: return vs([&](const CharacterData& o) { return character.level < o.level; });
    case Condition::VsWeaker: return vs([&](const CharacterData& o) { return character.level > o.level; });
    case Condition::VsSameLevel: return vs([&](const CharacterData& o) { return character.level == o.level; });
    case Condition::VsSword: return vs([](const CharacterData& o) { return WearsWeaponOfKind(o, "sword"); });
    case Condition::VsSpear: return vs([](const CharacterData& o) { return WearsWeaponOfKind(o, "spear"); });
    case Condition::VsAxe: return vs([](const CharacterData& o) { return WearsWeaponOfKind(o, "axe"); });
    case Condition::VsMace: return vs([](const CharacterData& o) { return WearsWeaponOfKind(o, "mace"); });
    case Condition::VsYoung:
      // Ageless clans are excluded, because their aging value of 0 would otherwise make them pass
      // as young.
      return vs([](const CharacterData& o) { return o.aging <= 0 && !Aging::IsAgeless(o.clan); });
    case Condition::Wounded:
      // Wounds brought into the fight make the perk active throughout. Without them it stays open,
      // since health can still fall below its base value during the fight.
      return character.wounds > 0 ? PerkActiveStatus::Active : PerkActiveStatus::Conditional;
    case Condition::NotWounded:
      // The mirror case is never settled as Active: an unwounded character can still be hurt, so
      // the perk must be watched. Existing wounds rule it out for the whole fight.
      return character.wounds <= 0 ? PerkActiveStatus::Conditional : PerkActiveStatus::InActive;
    // Depends only on the character's own record, so it is settled here in either direction.
    case Condition::AgeOld: return character.aging > 2 ? PerkActiveStatus::Active : PerkActiveStatus::InActive;
    default:
      // Motivation conditions are settled by the tags. What is left, such as attacks, tiredness or
      // the fight clock, can only be judged while fighting.
      if (auto tag = GetMotivationTag(condition)) return PerkStatusForTag(tags, *tag);
      return PerkActiveStatus::Conditional;
  }
}

bool Perk::IsActiveBeforeCombat(Condition condition, const CharacterData& character, const CharacterData* opponent,
                                const TagList* tags) {
  return PerkActivityBeforeCombat(condition, character, opponent, tags) == PerkActiveStatus::Active;
}

bool Perk::IsActiveBeforeCombat(const Perk& perk, const CharacterData& character, const CharacterData* opponent,
                                const TagList* tags) {
  return IsActiveBeforeCombat(perk.condition, character, opponent, tags);
}

// ---- activity during the fight --------------------------------------------------------------------

void Perk::InitForCombat(const IWarrior& fighter, const IWarrior& opponent, const TagList* tags) {
  // The opponent's record is passed as a pointer so that a missing one stays unknown and yields
  // Conditional. The fighter's own record is replaced by an empty one, because the check needs a
  // reference.
  const PerkActiveStatus status =
      PerkActivityBeforeCombat(condition, RecordOf(fighter), opponent.characterData(), tags);
  // Both flags are kept for Update: allowedForCombat lets it evaluate the condition again, and
  // isActiveBeforeCombat spares it the evaluation.
  allowedForCombat = status != PerkActiveStatus::InActive;
  isActiveBeforeCombat = status == PerkActiveStatus::Active;
  if (condition == Condition::Always || status == PerkActiveStatus::Active) {
    isActive = true;
  } else if (allowedForCombat) {
    isActive = IsActiveDuringCombat(fighter, opponent);
  }
  // Raised whether or not the perk is active, so that handlers learn the starting state. Update
  // afterwards reports changes only.
  if (!PerkActivationChanged.empty()) PerkActivationChanged.Raise(*this, fighter);
}

// Re-evaluates the perk for the current moment and raises the event only when isActive flips. Does
// nothing if either fighter is missing.
void Perk::Update(const IWarrior* fighter, const IWarrior* opponent) {
  if (!fighter || !opponent) return;
  const bool before = isActive;
  if (condition == Condition::Always || isActiveBeforeCombat) {
    isActive = true;
  } else if (allowedForCombat && !Game::IsPaused()) {
    isActive = IsActiveDuringCombat(*fighter, *opponent);
  }
  if (isActive != before) PerkActivationChanged.Raise(*this, *fighter);
}

// Judges a condition from the live state of both fighters. Attacks, weapons and death are answered
// in the first switch, and the remaining live conditions go on to IsActiveSituation through the
// second.
bool Perk::IsActiveDuringCombat(const IWarrior& fighter, const IWarrior& opponent) const {
  auto attacking = [](const IWarrior& w, AttackType type) {
    // Both parts are needed: the attack type alone does not count unless the warrior is in the
    // attacking state.
    return w.state() == IWarrior::State::Attacking && w.attackType() == type;
  };
  switch (condition) {
    case Condition::AttackFast: return attacking(fighter, AttackType::Fast);
    case Condition::AttackPower: return attacking(fighter, AttackType::Power);
    case Condition::AttackCarefulFast: return attacking(fighter, AttackType::CarefulFast);
    case Condition::AttackCarefulPower: return attacking(fighter, AttackType::CarefulPower);
    case Condition::ShieldBash: return attacking(fighter, AttackType::Bash);
    case Condition::VsAttackFast: return attacking(opponent, AttackType::Fast);
    case Condition::VsAttackPower: return attacking(opponent, AttackType::Power);
    case Condition::VsAttackCarefulFast: return attacking(opponent, AttackType::CarefulFast);
    case Condition::VsAttackCarefulPower: return attacking(opponent, AttackType::CarefulPower);
    case Condition::VsShieldBash: return attacking(opponent, AttackType::Bash);
    // Uses the weapon class of the fighter in the ring, not the item ids as before the fight. It
    // is reached only if no opponent record was available then, since a record settles the
    // question early.
    case Condition::VsSword: return opponent.weaponClass() == WeaponClass::Sword;
    case Condition::VsSpear: return opponent.weaponClass() == WeaponClass::Spear;
    case Condition::VsAxe: return opponent.weaponClass() == WeaponClass::Axe;
    case Condition::VsMace: return opponent.weaponClass() == WeaponClass::Mace;
    case Condition::OnDeath: return fighter.characterData() && !fighter.characterData()->isAlive;
    case Condition::NonCombat:
    case Condition::OnGloriousDeath: return false;
    default: break;
  }
  // This list must name every condition that IsActiveSituation handles. One that is missing here
  // would fall into the default and count as active all the time.
  switch (condition) {
    case Condition::Guard:
    case Condition::Losing:
    case Condition::Winning:
    case Condition::LowDefense:
    case Condition::Broken:
    case Condition::Tired:
    case Condition::Exhausted:
    case Condition::OpponentLowDefense:
    case Condition::OpponentBroken:
    case Condition::OpponentTired:
    case Condition::OpponentExhausted:
    case Condition::VsGuard:
    case Condition::NotTired:
    case Condition::Wounded:
    case Condition::OpponentWounded:
    case Condition::NotWounded:
    case Condition::OpponentNotWounded:
    case Condition::First15Seconds:
    case Condition::RandomIntervals:
    case Condition::Same3Attacks:
    case Condition::Opponent3SameAttacks:
    case Condition::NeitherWinning:
    case Condition::VsFaster: return IsActiveSituation(fighter, opponent);
    default:
      // Conditions judged before the fight reach here only when the opponent
      // record or the tags were missing then.
      return true;
  }
}

// Reads the situation from the two warriors and the fight clock. Conditions it does not know give
// false, the opposite of the default in IsActiveDuringCombat.
bool Perk::IsActiveSituation(const IWarrior& fighter, const IWarrior& opponent) const {
  switch (condition) {
    case Condition::Guard: return fighter.IsGuardUp();
    case Condition::Losing: return fighter.IsLosing();
    case Condition::Winning: return fighter.IsWinning();
    case Condition::LowDefense: return fighter.IsDefenseLow();
    case Condition::Broken: return fighter.IsBroken();
    case Condition::Tired: return fighter.IsTired();
    case Condition::Exhausted: return fighter.IsExhausted();
    case Condition::OpponentLowDefense: return opponent.IsDefenseLow();
    case Condition::OpponentBroken: return opponent.IsBroken();
    case Condition::OpponentTired: return opponent.IsTired();
    case Condition::OpponentExhausted: return opponent.IsExhausted();
    case Condition::VsGuard: return opponent.IsGuardUp();
    case Condition::NotTired: return !fighter.IsTired();
    // Compares current with base health, so with a base of 100 a health of 80 is wounded and 100
    // is not. NotWounded uses the exact complement, so one of the two always holds.
    case Condition::Wounded: return fighter.health() < fighter.baseHealth();
    case Condition::OpponentWounded: return opponent.health() < opponent.baseHealth();
    case Condition::NotWounded: return fighter.health() >= fighter.baseHealth();
    case Condition::OpponentNotWounded: return opponent.health() >= opponent.baseHealth();
    case Condition::First15Seconds: {
      const auto time = FightTime();
      // The limit is inclusive: at exactly 15.0 seconds the perk is still active.
      return time && *time <= 15.0f;
    }
    case Condition::RandomIntervals: return fighter.randomActive();
    case Condition::Same3Attacks: return SameThreeAttacks(fighter.lastAttacks());
    case Condition::Opponent3SameAttacks: return SameThreeAttacks(opponent.lastAttacks());
    // Asks both fighters, because one of them not winning does not mean that the other is not.
    case Condition::NeitherWinning: return !fighter.IsWinning() && !opponent.IsWinning();
    case Condition::VsFaster: return opponent.speed() > fighter.speed();
    default: return false;
  }
}

// ---- choice lists ------------------------------------------------------------------------------------

bool Perk::IsAllowed(const Perk& perk, const CharacterData& character, bool allowEpic, bool allowAdventure,
                     bool allowOpponent, bool allowHome) {
  // Perks tied to careful power attacks are kept out of every choice list, whatever the allow
  // flags say.
  if (perk.condition == Condition::AttackCarefulPower || perk.condition == Condition::VsAttackCarefulPower) return false;
  // Each of these four categories needs its own flag from the caller; the others pass on to the
  // checks below.
  switch (perk.category) {
    case Category::Epic: if (!allowEpic) return false; break;
    case Category::Adventure: if (!allowAdventure) return false; break;
    case Category::Opponent: if (!allowOpponent) return false; break;
    case Category::Home: if (!allowHome) return false; break;
    default: break;
  }
  if (IsTraitPerk(perk.id)) return false;
  // The character's tier is the upper limit: at tier 2, perks of tier 1 and 2 pass and tier 3 does
  // not.
  if (character.Tier() < perk.tier) return false;
  for (const std::string& required : perk.requiredPerks) {
    if (required.empty()) continue;
    // A requirement the catalogue does not know can never be held.
    const Perk* requiredPerk = Find(required);
    if (!requiredPerk) return false;
    // Required buildings are looked up among the home upgrades and other requirements among the
    // learned perk ids, because a character stores the two separately. All requirements must be
    // met.
    if (requiredPerk->category == Category::Home) {
      const bool built = std::any_of(character.homeUpgrades.begin(), character.homeUpgrades.end(),
                                     [&](const Perk& b) { return b.id == required; });
      if (!built) return false;
    } else if (!Holds(character.perks, required)) {
      return false;
    }
  }
  // A perk already learned is not offered again. Only the learned ids are checked here, so lists
  // of buildings must compare against homeUpgrades themselves.
  return !Holds(character.perks, perk.id);
}

// The ordinary choice: with all flags off, Epic, Adventure, Opponent and Home perks are excluded.
bool Perk::IsAllowed(const Perk& perk, const CharacterData& character) {
  return IsAllowed(perk, character, false, false, false, false);
}

// Lists the perks the character may choose now. Ordered, the free perks come first by descending
// tier, followed by the priced ones from cheap to expensive. Unordered, it returns only the free
// ones in catalogue order. The pointers refer to the shared catalogue.
std::vector<const Perk*> Perk::GetPerkList(const CharacterData& character, bool ordered) {
  struct Entry {
    const Perk* perk;
    int price;
  };
  std::vector<Entry> free;
  std::vector<Entry> priced;
  const std::optional<int> totalGlory = AccountTotalGlory();
  for (const Perk& perk : perks()) {
    if (!IsAllowed(perk, character)) continue;
    // Without an account total the price is 0, which puts the perk in the free group.
    const int price = totalGlory ? UnlockManager::GetPerkPrice(perk.id, *totalGlory) : 0;
    (price > 0 ? priced : free).push_back(Entry{&perk, price});
  }

  std::vector<const Perk*> result;
  if (!ordered) {
    for (const Entry& e : free) result.push_back(e.perk);
    return result;
  }

  std::vector<Entry> sorted;
  for (const Entry& entry : free) {
    const Perk& p = *entry.perk;
    // Finds the first entry the new perk must precede. Higher tiers come first, then more
    // requirements, then the lower category number: with tiers 3 and 1 already placed, a tier 2
    // perk goes between them. When all three are equal, the newer perk goes in front.
    auto before = std::find_if(sorted.begin(), sorted.end(), [&](const Entry& e) {
      const Perk& q = *e.perk;
      if (q.tier < p.tier) return true;
      if (q.tier != p.tier) return false;
      if (q.requiredPerks.size() < p.requiredPerks.size()) return true;
      if (q.requiredPerks.size() != p.requiredPerks.size()) return false;
      return static_cast<int>(q.category) >= static_cast<int>(p.category);
    });
    sorted.insert(before, entry);
  }
  for (const Entry& entry : priced) {
    std::size_t place = 0;  // no cheaper entry: the perk goes to the front
    // Searches from the back for the last cheaper entry and inserts after it. Free entries have
    // price 0 and so always count as cheaper. If 50 is placed first and 20 follows, 20 lands
    // behind the free perks and before 50; an equal price goes in front of the earlier one.
    for (std::size_t i = sorted.size(); i > 0; --i) {
      if (sorted[i - 1].price < entry.price) {
        place = i;
        break;
      }
    }
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(place), entry);
  }
  for (const Entry& e : sorted) result.push_back(e.perk);
  return result;
}

// Lists the buildings that can be added now, including upgrades of what already stands. IsAllowed
// checks tier and requirements; the loop below compares each candidate with the existing
// buildings.
std::vector<const Perk*> Perk::GetAvailableBuildingPerkList(const CharacterData& character) {
  std::vector<const Perk*> result;
  for (const Perk& perk : perks()) {
    if (perk.category != Category::Home) continue;
    if (!IsAllowed(perk, character, false, false, false, true)) continue;
    const HomeUpgrade::UpgradeSlot slot = HomeUpgrade::GetSlot(perk.id);
    bool listed = true;
    for (const Perk& built : character.homeUpgrades) {
      if (built.id == perk.id) {
        listed = false;
        break;
      }
      // Buildings in the Undefined slot do not compete with each other. For the rest, the first
      // building found in the same slot decides, and the search ends there.
      if (slot != HomeUpgrade::UpgradeSlot::Undefined && HomeUpgrade::GetSlot(built.id) == slot) {
        // A higher tier may replace the present building, and an equal tier only if it names that
        // building as a requirement. With tier 2 standing, tier 3 is listed and tier 1 is not.
        listed = built.tier < perk.tier || (built.tier == perk.tier && Holds(perk.requiredPerks, built.id));
        break;
      }
    }
    if (listed) result.push_back(&perk);
  }
  return result;
}

// All buildings in catalogue order, without regard to tier, requirements or what a character has
// built.
std::vector<const Perk*> Perk::GetAvailableBuildingPerkList() {
  std::vector<const Perk*> result;
  for (const Perk& perk : perks()) {
    if (perk.category == Category::Home) result.push_back(&perk);
  }
  return result;
}

// Collects ids for one exact tier, and not up to it as the other lists do. The character's own
// tier must still reach it, because IsAllowed checks that as well.
std::vector<std::string> Perk::GetOpponentPerkIdList(const CharacterData& character, int tier) {
  std::vector<std::string> result;
  for (const Perk& perk : perks()) {
    // Perks without a use in a fight and perks that only add combat glory are left out before the
    // costlier checks run.
    if (perk.tier != tier || perk.condition == Condition::NonCombat || perk.effectType == EffectType::CombatGlory) continue;
    if (Holds(character.perks, perk.id)) continue;
    // Opponent perks are admitted in addition to the ordinary ones; epic, adventure and home perks
    // stay excluded.
    if (IsAllowed(perk, character, false, false, true, false)) result.push_back(perk.id);
  }
  return result;
}

std::string Perk::GetDescription(const CharacterData* character) const {
  TokenReplacer::Options options;
  // The gender steers how the tokens in the description are replaced. Without a character the male
  // form is used.
  options.gender = character ? character->gender : Gender::Male;
  return TokenReplacer(options).Detokenize(description);
}

}  // namespace kelvard
