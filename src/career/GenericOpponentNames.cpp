/*
 * Builds names and nicknames for opponents from fixed word tables, using generators seeded so that
 * one key gives one result. GetRandomGenericName and GetNickName each start their own generator
 * from GenerateKey, so neither uses up the other's draws. A name follows from level, clan,
 * religion and gender; a nickname comes first from held perks, then from chance. Because results
 * hang on the sequence of draws and on table positions, adding a draw or moving an entry can
 * change what existing keys yield.
 */
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "career/GenericOpponent.h"
#include "core/CharacterData.h"
#include "platform/engine/Random.h"

namespace kelvard {
namespace {

// Both ends count: Range leaves out its upper bound, so b + 1 is passed. Draw(random, 0, 8) gives
// one of nine values, 0 to 8.
int Draw(platform::Random& random, int a, int b) { return random.Range(a, b + 1); }

// The table must not be empty, since nothing here guards against a range with no values. The
// result refers into the table itself and is good only as long as the table lives.
const std::string& Pick(platform::Random& random, const std::vector<std::string>& table) {
  return table[static_cast<std::size_t>(random.Range(0, static_cast<int>(table.size())))];
}

// Runs once, through Names(). Each list handed to Pick needs at least one entry, and an entry
// written twice would come up twice as often. A drawn index maps straight to a position in the
// list.
GenericOpponent::NameTables MakeTables() {
  GenericOpponent::NameTables t;
  // Names a baptised northerner is given, in the forms they take up here.
  t.genericNamesChristianMale = {"Jon",     "Petr",   "Pall",    "Andres",  "Simon",    "Tomas",    "Mikjall",
                                 "Markus",  "Klemet", "Lafrans", "Bendikt", "Nikulas",  "Jakob",    "Stefan",
                                 "Kristofer", "Matteus", "Filippus", "Bartolomeus", "Josep", "Isak", "Abel",
                                 "Adam",    "Daniel", "Elias",   "Gregorius", "Ambrosius", "Martein", "Vilhjalm",
                                 "Henrik",  "Absalon", "Tobias", "Lukas"};
  t.genericNamesChristianFemale = {"Maria", "Margret", "Kristin", "Katrin",  "Elin",   "Cecilia", "Agnes",
                                   "Lucia", "Helena",  "Anna",    "Susanna", "Marta",  "Magdalena", "Birgitta",
                                   "Judit", "Sara",    "Elisabet", "Kristina", "Rakel"};
  t.genericNamesPaganMale = {"Thorvald", "Ulf",      "Bjorn",    "Hrafn",    "Arnbjorn", "Eyvind",  "Ketil",
                             "Grim",     "Hallvard", "Orm",      "Thorgeir", "Vemund",   "Sigurd",  "Haldor",
                             "Thrand",   "Skeggi",   "Ulfljot",  "Hakon",    "Ingjald",  "Steinar", "Ragnvald",
                             "Gunnar",   "Svein",    "Asmund",   "Thorkel",  "Vigfus",   "Bodvar",  "Kolbein",
                             "Hrolf",    "Geirmund", "Eirik",    "Thjodolf", "Arngrim",  "Hjalti",  "Ottar",
                             "Yngvar",   "Brand",    "Frodi",    "Halfdan",  "Thorstein", "Hrafnkel", "Ulfar",
                             "Bard",     "Egil",     "Hord",     "Ljot",     "Thorbjorn", "Sigmund", "Vestein",
                             "Hallstein", "Arnor",   "Torfi",    "Gest",     "Hogni",    "Kjartan", "Glum",
                             "Styr",     "Snorri",   "Ragi",     "Ari",      "Bolli",    "Thorolf", "Audun"};
  t.genericNamesPaganFemale = {"Thorgerd", "Sigrun",   "Freydis", "Hallgerd", "Gudrun",  "Ragnhild", "Astrid",
                               "Thora",    "Ingunn",   "Hild",    "Aslaug",   "Bergthora", "Gunnhild", "Svanhild",
                               "Thurid",   "Jorunn",   "Alfdis",  "Sigrid",   "Unn",     "Vigdis",   "Yrsa",
                               "Asa",      "Helga",    "Ragna",   "Geirlaug", "Thorunn", "Hervor",   "Solveig",
                               "Gyda"};
  t.genericNamesWorldlyMale = {"Kari",  "Odd",    "Tofi",  "Gauti", "Hrapp", "Mar",   "Starri", "Bersi", "Flosi",
                               "Hedin", "Lambi",  "Ref",   "Skuli", "Tjorvi", "Uni",  "Vali",   "Toki",  "Bui",
                               "Tosti", "Kalf",   "Geir",  "Knut",  "Orn",   "Sumarlidi", "Gris", "Hauk", "Bjarni",
                               "Kol",   "Narfi",  "Halli", "Ozur",  "Tind",  "Smid"};
  t.genericNamesWorldlyFemale = {"Kata",  "Tofa",  "Gro",   "Una",    "Hrefna", "Bera",    "Dalla",
                                 "Geira", "Kolla", "Oddny", "Rannveig", "Tordis", "Vala",  "Ljufa",
                                 "Droplaug", "Saeunn", "Grima", "Thorkatla", "Jofrid", "Ulfrun"};
  // Strangers from over the sea, from the west, south and east.
  t.genericNamesForeignMale = {"Aelfric", "Wulfstan", "Godwin",  "Eadric",   "Leofric", "Osric",  "Baldric",
                               "Gerard",  "Lothar",   "Rainald", "Odo",      "Bertram", "Drogo",  "Radomir",
                               "Bogdan",  "Mstislav", "Vratislav", "Kazimir", "Conall", "Fergus", "Donnchad",
                               "Brian",   "Niall",    "Aed",     "Gilbert",  "Robert",  "Anselm", "Wido",
                               "Ranulf",  "Yaroslav", "Oswy"};
  t.genericNamesForeignFemale = {"Aelfgifu", "Eadgyth", "Godgifu", "Hildegard", "Adela",   "Matilda",
                                 "Ludmila",  "Dobrava", "Gormlaith", "Emma",    "Judith"};
  // Places of this land, said after "of ".
  t.nicksPlace = {"Ravenfell",  "Birchwater", "Stag Ford", "the Grey Fjord", "Thickwood", "Elk Marsh", "the Long Lake",
                  "Frostholm", "Wolfdale",    "Saltstrand", "the Ruined Village", "Hollow Hill", "Mossmere"};
  t.nicksRandomMale = {"Fork-Beard",   "the Beardless", "Broad-Beard", "Son of Nobody", "the Widower",
                       "Father of Nine", "the Bachelor", "the Brother-Sworn", "Grey-Beard", "the Uncle",
                       "the Husband of Three", "Iron-Beard", "the Son-Proud", "Bare-Chin", "the Father",
                       "the Eldest Son", "the Youngest Son"};
  t.nicksRandomFemale = {"the Fair-Haired", "the Weaver", "the Widow", "the Matron", "Ring-Giver", "the Mother",
                         "the Maiden",      "the Spinner", "Daughter of Nobody"};
  t.nicksRandomGenderless = {"the Tall",     "the Quiet",     "Iron-Side",    "the Stout",     "Crow-Foot",
                             "the Lame",     "Flat-Nose",     "the Unlucky",  "Wolf-Tooth",    "the Black",
                             "the White",    "the Red",       "Half-Troll",   "the Sly",       "the Lucky",
                             "Ale-Lover",    "Seal-Head",     "the Peacock",  "the Skinny",    "Goose-Neck",
                             "the Silent",   "the Crooked",   "Raven-Eye",    "the Deep-Minded", "Snake-Eye",
                             "the Forgetful", "the Early-Riser", "the Stammerer", "Oak-Foot",   "Twice-Born",
                             "the Restless", "the Hard-Handed", "the Bald",   "Shaggy-Head",   "the Wanderer",
                             "Long-Arm",     "the Grim",      "the Laughing", "Cold-Hand",     "the Ox",
                             "the Hawk",     "the Otter",     "Salmon-Belly", "the Sour",      "the Sweet",
                             "the Grey",     "Squint-Eye",    "the Boastful", "Frost-Breath",  "the Sleepy",
                             "the Hungry",   "the Thin",      "the Broad",    "Bent-Back",     "the Loud",
                             "the Unwashed", "Mead-Mouth",    "the Pale",     "Nine-Fingers",  "the Old-Young",
                             "Stone-Fist",   "the Quick",     "the Clever",   "the Slow",      "Ash-Spear",
                             "the Steady",   "Fire-Eyes",     "the Gentle",   "the Cruel",     "the Fox",
                             "the Wolverine", "the Birch",    "the Pine",     "the Spruce",    "the Owl"};
  t.specialNameMale = "Starkad";
  t.specialNameFemale = "Brynhild";
  return t;
}

// Epithets earned by a telling perk; the first row whose perk is held wins.
struct NickRow {
  // Holding any one of these is enough for the row; they aren't required together.
  std::vector<const char*> perks;
  const char* nickname;
};

// Row order decides between perks held together: a record with both legendary_smith and smith
// becomes the Weapon-Master, because that row stands higher. Moving a row can therefore rename
// opponents. The texts are string literals, so the pointers stay valid throughout.
const std::vector<NickRow>& NickRows() {
  static const std::vector<NickRow> rows{
      {{"sympathetic_wisdom", "ancestral_wisdom"}, "the Wise"},
      {{"possessed_by_lempo"}, "the Lempo"},
      {{"mountainheart"}, "Mountain-Heart"},
      {{"stormheart"}, "Storm-Heart"},
      {{"legendary_hunter"}, "the Hunt-Master"},
      {{"legendary_warrior"}, "the War-Master"},
      {{"legendary_smith"}, "the Weapon-Master"},
      {{"legendary_farmer"}, "the Land-Master"},
      {{"legendary_fisher"}, "the Fish-Master"},
      {{"legendary_thief"}, "the Shadow"},
      {{"legendary_trader"}, "the Trade-Master"},
      {{"chose_one"}, "the Chosen One"},
      {{"elkmind"}, "the Elk-Mind"},
      {{"eaglemind"}, "the Eagle-Mind"},
      {{"bearmind"}, "the Bear-Mind"},
      {{"independent"}, "the Independent"},
      {{"evil_eye"}, "Evil-Eyed"},
      {{"boasts_and_brags"}, "the Boaster"},
      {{"jolly_fellow"}, "the Jolly"},
      {{"heart_of_stone"}, "Stone-Heart"},
      {{"dauntless"}, "the Dauntless"},
      {{"illtempered"}, "the Ill-Tempered"},
      {{"eagle_eyes"}, "Eagle Eye"},
      {{"respect_among_peers"}, "the Respected"},
      {{"armorer"}, "the Armorer"},
      {{"strong_arms"}, "Strong-Arms"},
      {{"healthy_diet_year_round"}, "the Healthy"},
      {{"wolf-mind"}, "the Wolf-Mind"},
      {{"fartravelled"}, "the Far-Traveller"},
      {{"bearsoul"}, "Bear-Soul"},
      {{"weaponsmith"}, "the Weaponsmith"},
      {{"shaman"}, "the Shaman"},
      {{"eagle_clan_champion", "bear_clan_champion", "elk_clan_champion", "mighty_elk_ancestor",
        "mighty_bear_ancestor", "mighty_eagle_ancestor"},
       "the Champion"},
      {{"mighty_ancestor"}, "the Lynx"},
      {{"pilgrim"}, "the Pilgrim"},
      {{"warrior_of_the_cross"}, "the Crusader"},
      {{"student_of_dogma"}, "the Student"},
      {{"greedy"}, "the Greedy"},
      {{"bouts_of_mania"}, "the Maniac"},
      {{"fair_fighter"}, "the Fair"},
      {{"defender_of_traditions"}, "the Traditionalist"},
      {{"flaming_passion"}, "Fire-Heart"},
      {{"no_patience"}, "the Hasty"},
      {{"lone_wolf"}, "the Lone Wolf"},
      {{"firm_as_rock"}, "the Rock"},
      {{"elk_skiier"}, "the Elk-Skier"},
      {{"smith"}, "the Smith"},
      {{"honor_code"}, "the Honorable"},
      {{"bountiful_harvest"}, "the Farmer"},
      {{"noble_eagle", "noble_bear", "noble_elk"}, "the Noble"},
      {{"lord_is_my_sword"}, "the Hammer of God"},
      {{"lord_is_my_shield"}, "the Guardian"},
      {{"knife-fighter"}, "the Thief"},
      {{"fisherman"}, "the Fisherman"},
      {{"never_underestimates"}, "the Open-Minded"},
      {{"stubborn"}, "the Stubborn"},
      {{"pattern-finder"}, "the Organized"},
      {{"isolated"}, "the Loner"},
      {{"loved_by_all"}, "the Friendly"},
      {{"no_mercy"}, "the Merciless"},
      {{"consistent_to_a_fault"}, "the Stable"},
      {{"center_of_attention"}, "the Social"},
      {{"unpredictable"}, "the Moody"},
  };
  return rows;
}

bool Holds(const CharacterData& record, const char* perk) {
  for (const auto& held : record.perks) {
    if (held == perk) return true;
  }
  return false;
}

// Goes by row order, not by the order in which the record lists its perks. It spends no random
// draws; nullopt leaves the choice to the chances in GetNickName.
std::optional<std::string> PerkNickname(const CharacterData& record) {
  for (const auto& row : NickRows()) {
    for (const char* perk : row.perks) {
      if (!Holds(record, perk)) continue;
      // The one epithet that changes with gender. string_view makes this compare characters rather
      // than pointer addresses. The text must stay the same as in the row, or women would get the
      // unchanged form.
      if (std::string_view(row.nickname) == "the Fisherman" && record.gender == Gender::Female) {
        return "the Fisherwoman";
      }
      return row.nickname;
    }
  }
  return std::nullopt;
}

// The same key starts the same sequence, which is what makes a name repeatable. The step through
// uint32_t stops a negative key from being sign-extended: -1 becomes 4294967295, not
// 18446744073709551615.
platform::Random Seeded(CharacterData& record, std::optional<int> victories) {
  const int key = GenericOpponent::GenerateKey(record, victories);
  return platform::Random(static_cast<std::uint64_t>(static_cast<std::uint32_t>(key)));
}

// Women take their epithets from the women's and everyone's tables, others
// from the men's and everyone's.
std::string RandomNickname(const CharacterData& record, platform::Random& random) {
  const auto& t = GenericOpponent::Names();
  const auto& own = record.gender == Gender::Female ? t.nicksRandomFemale : t.nicksRandomMale;
  const std::size_t total = own.size() + t.nicksRandomGenderless.size();
  // One index runs over both lists laid end to end, so each entry has the same weight whichever
  // list it is in. For a woman there are 9 + 75 = 84 places: index 8 is the last of her own,
  // Daughter of Nobody, and index 9 becomes 9 - 9 = 0, the Tall.
  const auto index = static_cast<std::size_t>(random.Range(0, static_cast<int>(total)));
  return index < own.size() ? own[index] : t.nicksRandomGenderless[index - own.size()];
}

}  // namespace

// The static local is built at the first call, and C++ guarantees that this happens once even with
// several threads. References into the tables outlast the caller.
const GenericOpponent::NameTables& GenericOpponent::Names() {
  static const NameTables tables = MakeTables();
  return tables;
}

// Tries the special name first, then settles on one table and picks from it. Any gender other than
// Female uses the male tables.
std::string GenericOpponent::GetRandomGenericName(CharacterData& record, std::optional<int> victories) {
  platform::Random random = Seeded(record, victories);
  const auto& t = Names();
  const bool female = record.gender == Gender::Female;
  // The level test comes first, so other levels spend no draw here and choose their table or name
  // with the first one. At level 13 one value in nine gives the special name; the other eight go
  // on with the second draw.
  if (record.level == 13 && Draw(random, 0, 8) == 0) return female ? t.specialNameFemale : t.specialNameMale;
  const auto& christian = female ? t.genericNamesChristianFemale : t.genericNamesChristianMale;
  const auto& pagan = female ? t.genericNamesPaganFemale : t.genericNamesPaganMale;
  const auto& foreign = female ? t.genericNamesForeignFemale : t.genericNamesForeignMale;
  const auto& worldly = female ? t.genericNamesWorldlyFemale : t.genericNamesWorldlyMale;
  const std::vector<std::string>* table = &worldly;
  // Clan outranks religion: a Pagan Foreigner still gets a foreign name.
  if (record.clan == Clan::Foreigner) {
    table = &foreign;
  } else if (record.religion == Religion::Pagan) {
    table = &pagan;
  } else if (record.religion == Religion::Christian) {
    table = &christian;
  } else {
    const int d = Draw(random, 0, 9);
    // Of the ten values, 0 and 1 give Christian names, 2 to 4 pagan, 5 foreign and 6 to 9 worldly.
    // The tests run upwards, so the first two need only their upper limits.
    table = d <= 1 ? &christian : d <= 4 ? &pagan : d == 5 ? &foreign : &worldly;
  }
  return Pick(random, *table);
}

// An empty string means no nickname, so callers must allow for it when joining it to a name.
// Earned epithets win over chance, even for foreigners.
std::string GenericOpponent::GetNickName(CharacterData& record, std::optional<int> victories) {
  platform::Random random = Seeded(record, victories);
  if (auto earned = PerkNickname(record)) return *earned;
  // Stands after the perk check and before the draw, so a foreigner can carry an earned epithet
  // but never a place, clan or random one.
  if (record.clan == Clan::Foreigner) return {};
  // There are 99 values: 0 to 25 give a place (26), 26 to 30 the clan (5), 31 to 60 a random
  // epithet (30), and 61 to 98 nothing (38).
  const int d = Draw(random, 0, 98);
  if (d <= 25) return "of " + Pick(random, Names().nicksPlace);
  if (d <= 30) {
    switch (record.clan) {
      case Clan::Elk: return "of Elk Clan";
      case Clan::Eagle: return "of Eagle Clan";
      case Clan::Bear: return "of Bear Clan";
      // A clan without a case above gets a random epithet instead, so for it those five values
      // raise the random share from 30 to 35 of 99.
      default: return RandomNickname(record, random);
    }
  }
  if (d <= 60) return RandomNickname(record, random);
  return {};
}

// Works from a bare seed, without a record: no level 13 name, no foreign names and no mixing of
// tables. A negative seed is widened in the same way as in Seeded.
std::string GenericOpponent::GetRandomName(Religion religion, Gender gender, int seed) {
  platform::Random random(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)));
  const auto& t = Names();
  const bool female = gender == Gender::Female;
  switch (religion) {
    case Religion::Christian: return Pick(random, female ? t.genericNamesChristianFemale : t.genericNamesChristianMale);
    case Religion::Pagan: return Pick(random, female ? t.genericNamesPaganFemale : t.genericNamesPaganMale);
    default: return Pick(random, female ? t.genericNamesWorldlyFemale : t.genericNamesWorldlyMale);
  }
}

// Takes its seed from the Cosmetic generator, so repeated calls can differ. The seed lies between
// 0 and 999, and the name is then drawn by a second generator started from it.
std::string GenericOpponent::GetRandomName(Gender gender) {
  return GetRandomName(Religion::Worldly, gender, platform::Random::Cosmetic().Range(0, 1000));
}

}  // namespace kelvard
