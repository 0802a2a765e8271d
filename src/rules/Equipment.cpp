/*
 * Keeps the table of wearable items, answers from it what perk an item carries and what it costs,
 * and drives the item component that sits on a model. The rows are turned into perks once, on
 * first use, and the lookups share that result without changing it. The item id is the key
 * throughout: it finds the perk, its words give the slot, and it names the model record under
 * Equipment/. The component gets its id from the scene, keeps its own copy of the perk once found,
 * and recolours its outline in Update while pulsing.
 */
#include "rules/Equipment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "core/StringSplit.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"
#include "presentation/QualityMenu.h"

namespace kelvard {

KELVARD_COMPONENT(Equipment);

namespace {

using E = Perk::EffectType;
using C = Perk::Condition;

// One row of the item table, kept as plain literals so that the whole table can be a compile-time
// constant; ItemTables turns the rows into perks at run time.
struct ItemRow {
  // The key of the perk map, so it must differ from row to row. Of two rows with the same id only
  // the first would keep its perk, because emplace does not replace an entry, while the id would
  // be listed twice.
  const char* itemId;
  // Not always eq_ plus the item id: hat_simple carries eq_basichat, and sword_basic and
  // basicsword share eq_basicsword. Code that needs the perk id has to read it from the row
  // instead of building it from the item id.
  const char* perkId;
  const char* name;
  // From 1 to 3 in the rows below. It multiplies the price in GetDefaultEpicPrice.
  int tier;
  // None marks an item worn for its looks, which has a price of 0.
  E effect;
  // Besides going into the perk, the condition moves the price through Perk::GetConditionFactor: a
  // higher factor never makes an item dearer.
  C condition;
  // Some texts hold words in square brackets, such as [his] or [man]; they go into the perk just
  // as written.
  const char* description;
};

// Every wearable item. The first rows carry an effect; the rest are looks.
constexpr ItemRow kItems[] = {
    {"sword_hawk", "eq_sword_hawk", "Sword - the Hawk", 2, E::Dominance, C::Always,
     "A light blade that stoops like a hawk on its prey. Whoever faces it struggles to keep the upper hand."},
    {"sword_fang", "eq_sword_fang", "Sword - the Fang", 1, E::Damage, C::Always,
     "Its edge was ground to bite deep, like the fang of a wolf."},
    {"sword_saex", "eq_sword_saex", "Saex", 1, E::Speed, C::Always,
     "A short single-edged blade, quick in the hand and quicker in a crowd."},
    {"sword_gold", "eq_sword_gold", "The Golden Sword", 1, E::AllGlory, C::Always,
     "More a treasure than a weapon, but every skald sings of the one who carries it."},
    {"sword_spatha", "eq_sword_spatha", "Spatha", 2, E::Defense, C::Always,
     "A long blade from the south. Its reach keeps enemies at a respectful distance."},
    {"sword_falcata", "eq_sword_falcata", "Falcata", 1, E::Damage, C::AttackFast,
     "A forward-curved blade that rewards a swift, sudden cut."},
    {"sword_broadbite", "eq_sword_broadbite", "The Broadbite", 3, E::Damage, C::VsNonWarrior,
     "An old heavy blade that has cut down many who never learned the warrior's trade."},
    {"sword_red_antler", "eq_sword_red_antler", "The Red Antler", 3, E::Damage, C::VsWarrior,
     "Forged for duels between champions. It thirsts for the blood of true warriors."},
    {"sword_of_fire", "eq_sword_of_fire", "Sword of Fire", 3, E::Speed, C::First15Seconds,
     "It burns bright when a fight begins, then cools like an ember."},
    {"sword_of_ice", "eq_sword_of_ice", "Sword of Ice", 3, E::Dominance, C::VsFaster,
     "Cold and patient, it waits for the quick to overreach."},
    {"sword_skeptic", "eq_sword_skeptic", "Skeptic's Blade", 3, E::Dominance, C::VsReligious,
     "Carried by those who trust neither priest nor shaman, only good steel."},
    {"axe_bearded", "eq_axe_bearded", "Bearded Axe", 1, E::Damage, C::AttackPower,
     "Its long lower edge hooks a shield rim and splits the wood on a full swing."},
    {"axe_shaftcleaver", "eq_axe_shaftcleaver", "The Shaft Cleaver", 2, E::Dominance, C::VsSpear,
     "Made to chop spear shafts in two before their points come close."},
    {"axe_shieldshatterer", "eq_axe_shieldshatterer", "The Shield Shatterer", 2, E::Damage, C::VsGuard,
     "Heavy enough to turn a raised shield into kindling."},
    {"spear_sunbeam", "eq_spear_sunbeam", "Sun Beam", 2, E::Damage, C::VsDarkness,
     "A spear blessed at midsummer. The Darkness shrinks from its point."},
    {"spear_adder", "eq_spear_adder", "Adder Spear", 1, E::Dominance, C::VsSword,
     "Quick and low, it strikes at swordsmen before their blades can reach."},
    {"spear_banner_red", "eq_spear_banner", "Spear of Tuonela", 2, E::CombatGlory, C::OnDeath,
     "A banner spear from the land of the dead. To fall with it in hand is a death the skalds remember."},
    {"mace_dark", "eq_mace_dark", "The Dark Mace", 2, E::Damage, C::NotTired,
     "A black iron head on an oak handle. It hits hardest while the arm is still fresh."},
    {"mace_bludgeon", "eq_mace_bludgeon", "Bludgeon", 1, E::Dominance, C::AttackFast,
     "A crude club studded with iron. Quick blows keep the enemy reeling."},
    {"mace_star", "eq_mace_star", "Star Mace", 3, E::Speed, C::LowDefense,
     "A spiked head that swings faster when its bearer is hard pressed."},
    {"mace_walking_stick", "eq_mace_walking_stick", "Walking Stick", 3, E::Speed, C::AgeOld,
     "An iron-knobbed stick. The grey-haired know tricks with it that the young never learn."},
    {"devil_pitchfork", "eq_devil_pitchfork", "The Devil's Pitchfork", 3, E::Damage, C::VsChristian,
     "Three rusty prongs that hunger for the faithful of the White Christ."},
    {"helmet_norman", "eq_helmet_norman", "Metal Helmet", 1, E::Defense, C::Always,
     "A plain iron helmet with a nose guard. Simple, and it saves lives."},
    {"helmet_eyeslits", "eq_helmet_eyeslits", "Dragon Helmet", 2, E::Defense, C::Always,
     "A masked helmet with narrow eye slits. Blows glance off its ridged crown."},
    {"helmet_roman", "eq_helmet_roman", "Centurion Helmet", 1, E::Dominance, C::Always,
     "A crested helmet from a fallen empire. Its wearer carries the bearing of a commander."},
    {"necklace_dualaxe", "eq_necklace_dualaxe", "Dual Axe Necklace", 1, E::Damage, C::Always,
     "Two small silver axes on a leather cord, worn by those who strike first."},
    {"necklace_fangs", "eq_necklace_fangs", "Wolf Fang Necklase", 1, E::Speed, C::Always,
     "Wolf fangs on a thong. Whoever wears them moves with the quickness of the pack."},
    {"necklace_horse", "eq_necklace_horse", "Horse Necklace", 1, E::AllGlory, C::Always,
     "A bronze horse, the sign of a rider whose name travels far."},
    {"necklace_knot", "eq_necklace_knot", "Magic Knot Necklace", 1, E::Defense, C::Always,
     "A knot without beginning or end, tied by a wise woman to turn blows aside."},
    {"necklace_thor", "eq_necklace_thor", "Thundergod Necklace", 1, E::Dominance, C::Always,
     "The hammer of the Thunder God. Its wearer stands against the foe like a storm."},
    {"necklace_cross", "eq_necklace_cross", "Cross Necklace", 1, E::Stamina, C::Always,
     "A small silver cross. Faith gives breath to the weary."},
    {"bracelet_1", "eq_bracelet_1", "Iron Bracelet", 1, E::StaminaRecovery, C::Always,
     "A plain iron band that keeps the wrist steady while the breath comes back."},
    {"bracelet_2", "eq_bracelet_2", "Silver Bracelet", 1, E::Stamina, C::Always,
     "A twisted silver ring, the kind a chieftain gives to a trusted sworn [man]."},
    {"bracelet_3", "eq_bracelet_3", "Decorated Bracelet", 1, E::AllGlory, C::Always,
     "Gold inlaid with coiling beasts. People remember who wore it."},
    {"bracelet_4", "eq_bracelet_4", "Sunwheel Bracelet", 1, E::Speed, C::Always,
     "The wheel of the sun turns on it, and so do the feet of its wearer."},
    {"bracelet_light", "eq_bracelet_light", "Bracelet of Light", 1, E::Dominance, C::VsDarkness,
     "It glows faintly at night, and the creatures of the Darkness hate it."},
    {"shield_dragon", "eq_shield_dragon", "Serpent Shield", 1, E::ShieldDefense, C::Always,
     "A coiled serpent painted on linden boards. It holds well when raised."},
    {"shield_vortex", "eq_shield_vortex", "Vortex Shield", 1, E::ShieldDefense, C::Always,
     "A whirl of colours that draws the eye away from the blow behind it."},
    {"shield_bear_2", "eq_shield_bear_2", "Bear Totem Shield", 2, E::Damage, C::NotTired,
     "The totem of the Bear Clan. Its bearer hits like a bear while [his] strength lasts."},
    {"shield_eagle_2", "eq_shield_eagle_2", "Eagle Totem Shield", 2, E::Dominance, C::NotTired,
     "The totem of the Eagle Clan. It lends the eagle's command to a rested arm."},
    {"shield_elk_2", "eq_shield_elk_2", "Elk Totem Shield", 2, E::DefenseRecovery, C::NotTired,
     "The totem of the Elk Clan. Behind it a fresh fighter recovers [his] guard quickly."},
    {"shield_lynx_2", "eq_shield_lynx_2", "Lynx Totem Shield", 2, E::Speed, C::VsEagleClan,
     "The totem of a clan long thought lost. The lynx is swift when the eagle comes."},
    {"shield_black_cross", "eq_shield_black_cross", "Black & Yellow Cross shield", 1, E::ShieldDefense, C::Always,
     "A bold black cross on yellow. Solid when held high."},
    {"shield_roman", "eq_shield_roman", "The Redtangle", 1, E::Defense, C::Always,
     "A tall curved shield of the old legions, red as a winter sunset."},
    {"shield_celtic_targe", "eq_shield_celtic_targe", "Bronze Targe", 1, E::Speed, C::Always,
     "A small round bronze targe, light enough to keep the feet quick."},
    {"shield_metal_decorated", "eq_shield_metal_decorated", "Steel Cross", 2, E::Damage, C::ShieldBash,
     "An iron-rimmed shield with a steel cross. Its boss hits like a hammer."},
    {"shield_star_blue", "eq_shield_star_blue", "Blue Star Shield", 1, E::Defense, C::NotTired,
     "A blue star on white, steady in rested hands."},
    {"shield_star_yellow", "eq_shield_star_yellow", "Yellow Star Shield", 1, E::ShieldDefense, C::NotTired,
     "A yellow star on dark wood. It blocks best before weariness sets in."},
    {"shield_dragon_red", "eq_shield_dragon_red", "The Red Dragon", 1, E::Defense, C::VsAttackCarefulFast,
     "A red dragon that meets a careful attack with a careful defence."},
    {"shield_serpent_green", "eq_shield_serpent_green", "Green Serpent Shield", 2, E::ShieldDefense, C::Tired,
     "A green serpent that holds fast when its bearer is tired."},
    {"shield_runic", "eq_shield_runic", "Foreign Sigil Shield", 1, E::Defense, C::RandomIntervals,
     "Marked with signs nobody here can read. Now and then it seems to move by itself."},
    {"shield_holy_tree", "eq_shield_holy_tree", "World Tree Shield", 1, E::Defense, C::VsStronger,
     "The World Tree spreads its branches over whoever faces a stronger foe."},
    {"shield_kite_tribal", "eq_shield_kite_tribal", "Last Wind Shield", 2, E::StaminaRecovery, C::Exhausted,
     "Painted with the last wind of the dying. It brings breath back to the exhausted."},
    {"shield_gloria_dei", "eq_shield_gloria_dei", "Praesidium Gloriosum", 2, E::CombatGlory, C::Always,
     "A shield of the Church, blessed so that its bearer's deeds are remembered."},
    {"shield_brightness", "eq_shield_brightness", "Shield of Brightness", 2, E::Health, C::Always,
     "It shines with a light not of this world and holds its bearer's life a little longer."},
    {"shield_devil", "eq_shield_devil", "Devil's Shield", 2, E::Defense, C::VsChristian,
     "A shield with a horned face. The faithful of the cross falter before it."},
    {"beard_double_braided_blond", "eq_beard_double_braided_blond", "Double Braided Beard (blond)", 1, E::AllGlory, C::Always,
     "Two thick fair braids. A beard like this gets a [man] noticed at every feast."},
    {"beard_double_braided_dark", "eq_beard_double_braided_dark", "Double Braided Beard (dark)", 1, E::AllGlory, C::Always,
     "Two thick dark braids. A beard like this gets a [man] noticed at every feast."},
    {"beard_mighty", "eq_beard_mighty", "Mighty Beard", 1, E::Damage, C::Always,
     "A beard so mighty that foes feel it in every blow."},
    {"beard_red", "eq_beard_red", "Mighty Red Beard", 1, E::Damage, C::Always,
     "A fiery red beard, the pride of its owner and the dread of [his] foes."},
    {"beard_father", "eq_beard_father", "Father's Beard", 2, E::Stamina, C::Always,
     "Grown long like the beard of [his] father, it reminds [him] that endurance runs in the blood."},
    {"sword_basic", "eq_basicsword", "Basic Sword", 1, E::None, C::Always, "A plain iron sword, the first blade of many warriors."},
    {"basicsword", "eq_basicsword", "Basic Sword", 1, E::None, C::Always, "A plain iron sword, the first blade of many warriors."},
    {"axe_crude", "eq_axe_crude", "Crude Axe", 1, E::None, C::Always, "A woodcutter's axe pressed into war."},
    {"spear_hunting", "eq_spear_hunting", "Hunting Spear", 1, E::None, C::Always, "A spear for boar and elk that serves against men as well."},
    {"spear_war", "eq_spear_war", "Spear of War", 1, E::None, C::Always, "A long ash spear with a leaf-shaped head."},
    {"hat_simple", "eq_basichat", "Old-Fashioned Hat", 1, E::None, C::Always, "A felt hat of the kind the elders wear."},
    {"hat_shaman", "eq_hat_shaman", "Shaman's Hat", 1, E::None, C::Always, "A pointed hat hung with bones and feathers."},
    {"hat_fur", "eq_hat_fur", "Fur Hat", 1, E::None, C::Always, "Warm fox fur for the long winters."},
    {"hat_hood", "eq_hat_hood", "Hood", 1, E::None, C::Always, "A woollen hood that keeps off the rain and curious eyes."},
    {"hair_long_blond", "eq_hair_long_blond", "Long Hair (blond)", 1, E::None, C::Always, "Hair left long and free."},
    {"hair_long_braided_blond", "eq_hair_long_braided_blond", "Long Braided Hair (blond)", 1, E::None, C::Always, "Long hair in tight braids, kept out of the eyes in a fight."},
    {"hair_medium_blond", "eq_hair_medium_blond", "Medium Length Hair (blond)", 1, E::None, C::Always, "Hair of a sensible length."},
    {"hair_medium_braided_blond", "eq_hair_medium_braided_blond", "Medium Braided Hair (blond)", 1, E::None, C::Always, "Braids of a practical length."},
    {"hair_ponytail_blond", "eq_hair_ponytail_blond", "Ponytail (blond)", 1, E::None, C::Always, "Hair tied back at the neck."},
    {"hair_short_blond", "eq_hair_short_blond", "Short Hair (blond)", 1, E::None, C::Always, "Hair cut short, with nothing for a foe to grab."},
    {"hair_long_dark", "eq_hair_long_dark", "Long Hair (dark)", 1, E::None, C::Always, "Hair left long and free."},
    {"hair_long_braided_dark", "eq_hair_long_braided_dark", "Long Braided Hair (dark)", 1, E::None, C::Always, "Long hair in tight braids, kept out of the eyes in a fight."},
    {"hair_medium_dark", "eq_hair_medium_dark", "Medium Length Hair (dark)", 1, E::None, C::Always, "Hair of a sensible length."},
    {"hair_medium_braided_dark", "eq_hair_medium_braided_dark", "Medium Braided Hair (dark)", 1, E::None, C::Always, "Braids of a practical length."},
    {"hair_ponytail_dark", "eq_hair_ponytail_dark", "Ponytail (dark)", 1, E::None, C::Always, "Hair tied back at the neck."},
    {"hair_short_dark", "eq_hair_short_dark", "Short Hair (dark)", 1, E::None, C::Always, "Hair cut short, with nothing for a foe to grab."},
    {"shield_cross", "eq_shield_cross", "Cross Shield", 1, E::None, C::Always, "A plain cross on a round shield."},
    {"shield_stripes", "eq_shield_stripes", "Striped Shield", 1, E::None, C::Always, "Broad painted stripes, easy to find in a shield wall."},
    {"shield_sun", "eq_shield_sun", "Sun Shield", 1, E::None, C::Always, "The sun painted in gold on red."},
    {"shield_x", "eq_shield_x", "Cross Pattern Shield", 1, E::None, C::Always, "Crossing bands of colour on linden boards."},
    {"basicshield", "eq_basicshield", "Basic Shield", 1, E::None, C::Always, "A round shield of linden boards with an iron boss."},
    {"basicShieldChristian", "eq_basicShieldChristian", "Christian Shield", 1, E::None, C::Always, "A round shield marked with the cross."},
    {"basicShieldPagan", "eq_basicShieldPagan", "Pagan Shield", 1, E::None, C::Always, "A round shield painted with the signs of the old gods."},
    {"shield_bear", "eq_shield_bear", "Bear Clan Shield", 1, E::None, C::Always, "It bears the paw of the Bear Clan."},
    {"shield_bear_color", "eq_shield_bear_color", "Bear Clan Color Shield", 1, E::None, C::Always, "Painted in the colours of the Bear Clan."},
    {"shield_eagle", "eq_shield_eagle", "Eagle Clan Shield", 1, E::None, C::Always, "It bears the wings of the Eagle Clan."},
    {"shield_eagle_color", "eq_shield_eagle_color", "Eagle Clan Color Shield", 1, E::None, C::Always, "Painted in the colours of the Eagle Clan."},
    {"shield_elk", "eq_shield_elk", "Elk Clan Shield", 1, E::None, C::Always, "It bears the antlers of the Elk Clan."},
    {"shield_elk_color", "eq_shield_elk_color", "Elk Clan Color Shield", 1, E::None, C::Always, "Painted in the colours of the Elk Clan."},
    {"shield_red_yellow", "eq_shield_red_yellow", "Red & Yellow shield", 1, E::None, C::Always, "Red and yellow halves, bright as a bonfire."},
    {"shield_red_yellow_swirl", "eq_shield_red_yellow_swirl", "Red & Yellow Swirl shield", 1, E::None, C::Always, "A swirl of red and yellow that dizzies the eye."},
    {"shield_white_cross", "eq_white_cross", "White & Red Cross Shield", 1, E::None, C::Always, "A white cross on red."},
    {"shield_white_red", "eq_white_red", "White & Red shield", 1, E::None, C::Always, "Halves of white and red."},
    {"shield_black_arrows", "eq_shield_black_arrows", "Red & Black Arrows shield", 1, E::None, C::Always, "Black arrows on red, every one pointing at the enemy."},
    {"beard_big_blond", "eq_beard_big_blond", "Big Beard (blond)", 1, E::None, C::Always, "A big, bushy beard."},
    {"beard_braided_blond", "eq_beard_braided_blond", "Braided Beard (blond)", 1, E::None, C::Always, "A beard in a single neat braid."},
    {"beard_braided_mustache_blond", "eq_beard_braided_mustache_blond", "Braided Beard & Mustache (blond)", 1, E::None, C::Always, "A braided beard with a proud mustache."},
    {"beard_small_blond", "eq_beard_small_blond", "Short Beard (blond)", 1, E::None, C::Always, "A short, tidy beard."},
    {"beard_small_mustache_blond", "eq_beard_small_mustache_blond", "Short Beard & Mustache (blond)", 1, E::None, C::Always, "A short beard and a mustache to match."},
    {"beard_big_dark", "eq_beard_big_dark", "Big Beard (dark)", 1, E::None, C::Always, "A big, bushy beard."},
    {"beard_braided_dark", "eq_beard_braided_dark", "Braided Beard (dark)", 1, E::None, C::Always, "A beard in a single neat braid."},
    {"beard_braided_mustache_dark", "eq_beard_braided_mustache_dark", "Braided Beard & Mustache (dark)", 1, E::None, C::Always, "A braided beard with a proud mustache."},
    {"beard_small_dark", "eq_beard_small_dark", "Short Beard (dark)", 1, E::None, C::Always, "A short, tidy beard."},
    {"beard_small_mustache_dark", "eq_beard_small_mustache_dark", "Short Beard & Mustache (dark)", 1, E::None, C::Always, "A short beard and a mustache to match."},
    {"shield_flag_albania", "eq_shield_flag_albania", "Colors of Albania", 1, E::None, C::Always, "A shield painted in the colours of Albania."},
    {"shield_flag_belgium", "eq_shield_flag_belgium", "Colors of Belgium", 1, E::None, C::Always, "A shield painted in the colours of Belgium."},
    {"shield_flag_brazil", "eq_shield_flag_brazil", "Colors of Brazil", 1, E::None, C::Always, "A shield painted in the colours of Brazil."},
    {"shield_flag_bulgaria", "eq_shield_flag_bulgaria", "Colors of Bulgaria", 1, E::None, C::Always, "A shield painted in the colours of Bulgaria."},
    {"shield_flag_canada", "eq_shield_flag_canada", "Colors of Canada", 1, E::None, C::Always, "A shield painted in the colours of Canada."},
    {"shield_flag_china", "eq_shield_flag_china", "Colors of China", 1, E::None, C::Always, "A shield painted in the colours of China."},
    {"shield_flag_croatia", "eq_shield_flag_croatia", "Colors of Croatia", 1, E::None, C::Always, "A shield painted in the colours of Croatia."},
    {"shield_flag_czech", "eq_shield_flag_czech", "Colors of Czech Republic", 1, E::None, C::Always, "A shield painted in the colours of Czech Republic."},
    {"shield_flag_denmark", "eq_shield_flag_denmark", "Colors of Denmark", 1, E::None, C::Always, "A shield painted in the colours of Denmark."},
    {"shield_flag_estonia", "eq_shield_flag_estonia", "Colors of Estonia", 1, E::None, C::Always, "A shield painted in the colours of Estonia."},
    {"shield_flag_finland", "eq_shield_flag_finland", "Colors of Finland", 1, E::None, C::Always, "A shield painted in the colours of Finland."},
    {"shield_flag_france", "eq_shield_flag_france", "Colors of France", 1, E::None, C::Always, "A shield painted in the colours of France."},
    {"shield_flag_greece", "eq_shield_flag_greece", "Colors of Greece", 1, E::None, C::Always, "A shield painted in the colours of Greece."},
    {"shield_flag_germany", "eq_shield_flag_germany", "Colors of Germany", 1, E::None, C::Always, "A shield painted in the colours of Germany."},
    {"shield_flag_hungary", "eq_shield_flag_hungary", "Colors of Hungary", 1, E::None, C::Always, "A shield painted in the colours of Hungary."},
    {"shield_flag_iceland", "eq_shield_flag_iceland", "Colors of Iceland", 1, E::None, C::Always, "A shield painted in the colours of Iceland."},
    {"shield_flag_italy", "eq_shield_flag_italy", "Colors of Italy", 1, E::None, C::Always, "A shield painted in the colours of Italy."},
    {"shield_flag_jamaica", "eq_shield_flag_jamaica", "Colors of Jamaica", 1, E::None, C::Always, "A shield painted in the colours of Jamaica."},
    {"shield_flag_japan", "eq_shield_flag_japan", "Colors of Japan", 1, E::None, C::Always, "A shield painted in the colours of Japan."},
    {"shield_flag_latvia", "eq_shield_flag_latvia", "Colors of Latvia", 1, E::None, C::Always, "A shield painted in the colours of Latvia."},
    {"shield_flag_lithuania", "eq_shield_flag_lithuania", "Colors of Lithuania", 1, E::None, C::Always, "A shield painted in the colours of Lithuania."},
    {"shield_flag_luxembourg", "eq_shield_flag_luxembourg", "Colors of Luxembourg", 1, E::None, C::Always, "A shield painted in the colours of Luxembourg."},
    {"shield_flag_macedonia", "eq_shield_flag_macedonia", "Colors of North Macedonia", 1, E::None, C::Always, "A shield painted in the colours of North Macedonia."},
    {"shield_flag_montenegro", "eq_shield_flag_montenegro", "Colors of Montenegro", 1, E::None, C::Always, "A shield painted in the colours of Montenegro."},
    {"shield_flag_nato", "eq_shield_flag_nato", "Colors of NATO", 1, E::None, C::Always, "A shield painted in the colours of NATO."},
    {"shield_flag_mexico", "eq_shield_flag_mexico", "Colors of Mexico", 1, E::None, C::Always, "A shield painted in the colours of Mexico."},
    {"shield_flag_netherlands", "eq_shield_flag_netherlands", "Colors of Netherlands", 1, E::None, C::Always, "A shield painted in the colours of Netherlands."},
    {"shield_flag_norway", "eq_shield_flag_norway", "Colors of Norway", 1, E::None, C::Always, "A shield painted in the colours of Norway."},
    {"shield_flag_poland", "eq_shield_flag_poland", "Colors of Poland", 1, E::None, C::Always, "A shield painted in the colours of Poland."},
    {"shield_flag_portugal", "eq_shield_flag_portugal", "Colors of Portugal", 1, E::None, C::Always, "A shield painted in the colours of Portugal."},
    {"shield_flag_romania", "eq_shield_flag_romania", "Colors of Romania", 1, E::None, C::Always, "A shield painted in the colours of Romania."},
    {"shield_flag_russia", "eq_shield_flag_russia", "Colors of Russia", 1, E::None, C::Always, "A shield painted in the colours of Russia."},
    {"shield_flag_slovakia", "eq_shield_flag_slovakia", "Colors of Slovakia", 1, E::None, C::Always, "A shield painted in the colours of Slovakia."},
    {"shield_flag_slovenia", "eq_shield_flag_slovenia", "Colors of Slovenia", 1, E::None, C::Always, "A shield painted in the colours of Slovenia."},
    {"shield_flag_spain", "eq_shield_flag_spain", "Colors of Spain", 1, E::None, C::Always, "A shield painted in the colours of Spain."},
    {"shield_flag_sweden", "eq_shield_flag_sweden", "Colors of Sweden", 1, E::None, C::Always, "A shield painted in the colours of Sweden."},
    {"shield_flag_turkey", "eq_shield_flag_turkey", "Colors of Turkey", 1, E::None, C::Always, "A shield painted in the colours of Turkey."},
    {"shield_flag_switzerland", "eq_shield_flag_switzerland", "Colors of Switzerland", 1, E::None, C::Always, "A shield painted in the colours of Switzerland."},
    {"shield_flag_uk", "eq_shield_flag_uk", "Colors of United Kingdom", 1, E::None, C::Always, "A shield painted in the colours of United Kingdom."},
    {"shield_flag_ukraine", "eq_shield_flag_ukraine", "Colors of Ukraine", 1, E::None, C::Always, "A shield painted in the colours of Ukraine."},
    {"shield_flag_usa", "eq_shield_flag_usa", "Colors of USA", 1, E::None, C::Always, "A shield painted in the colours of USA."},
    {"shield_emblem_macedonia", "eq_shield_embled_macedonia", "Emblem of North Macedonia", 1, E::None, C::Always, "A shield bearing the emblem of North Macedonia."},
    {"shield_tre_kronor", "eq_shield_tre_kronor", "Tre Kronor", 1, E::None, C::Always, "Three golden crowns on blue."},
};

// The position in this array is the numeric value of the slot, so the order has to follow the Slot
// enum and a new slot needs its name at the matching place. With more names than kSlotCount the
// array does not compile; with fewer, the last entries are silently empty.
constexpr std::array<std::string_view, Equipment::kSlotCount> kSlotNames{
    "WeaponHand", "ShieldHand", "Hat", "Beard", "Boots", "Belt", "Chest", "Wrist", "Undefined"};

struct Tables {
  // Keyed by item id, not by perk id, which is why two items that share a perk id can both be
  // found.
  std::unordered_map<std::string, Perk> perks;
  // Kept beside the map because an unordered_map has no dependable order; this list has the order
  // of the rows.
  std::vector<std::string> ids;
};

// The rows are worked through once, by the initializer of a local static, which C++ runs on the
// first call and guards against two threads entering together. Nothing changes the result
// afterwards, so references and pointers into it can be kept while the program runs.
const Tables& ItemTables() {
  static const Tables tables = [] {
    Tables t;
    for (const ItemRow& row : kItems) {
      t.ids.emplace_back(row.itemId);
      // The row for sword_hawk, for example, becomes a tier 2 perk with the id eq_sword_hawk,
      // effect Dominance and condition Always, stored under sword_hawk.
      t.perks.emplace(row.itemId,
                      Equipment::MakePerk(row.perkId, row.name, row.tier, row.effect, row.condition, row.description));
    }
    return t;
  }();
  return tables;
}

}  // namespace

std::string_view ToString(Equipment::Slot slot) {
  const int i = static_cast<int>(slot);
  // The range is checked before the value is used as an index, because a cast from a number can
  // produce a Slot that has no name. Value 2 gives Hat; -1 gives Unknown instead of a read outside
  // the array.
  return i >= 0 && i < Equipment::kSlotCount ? kSlotNames[static_cast<std::size_t>(i)] : "Unknown";
}

// The reverse of ToString: the position where the name is found becomes the slot. The comparison
// is exact, so Hat is found and hat is not. Undefined is a name like the others and gives a slot,
// while Unknown, ToString's answer for a bad value, gives none.
std::optional<Equipment::Slot> ParseSlot(std::string_view name) {
  for (std::size_t i = 0; i < kSlotNames.size(); ++i) {
    if (kSlotNames[i] == name) return static_cast<Equipment::Slot>(i);
  }
  return std::nullopt;
}

// Leads from a perk id to the one item that perk grants. The map is sorted by key, so
// ContentReferences walks it from bear_clan to stable whatever the order of the rows. Each item
// named here also has a row in the item table, and a new entry needs one too.
const std::map<std::string, std::string>& Equipment::perkEquipment() {
  static const std::map<std::string, std::string> table{
      {"conservative", "hat_simple"},       {"shaman", "hat_shaman"},
      {"bear_clan", "shield_bear_color"},   {"eagle_clan", "shield_eagle_color"},
      {"elk_clan", "shield_elk_color"},     {"stable", "hair_medium_blond"},
      {"organized", "beard_braided_blond"}};
  return table;
}

const std::unordered_map<std::string, Perk>& Equipment::equipmentPerks() { return ItemTables().perks; }

const std::vector<std::string>& Equipment::itemIds() { return ItemTables().ids; }

// The quiet lookup: a miss gives null and no log line. The pointer leads into the shared map,
// which does not change once built, so a caller may hold on to it.
const Perk* Equipment::FindEquipmentPerk(const std::string& itemId) {
  const auto& perks = equipmentPerks();
  auto it = perks.find(itemId);
  return it == perks.end() ? nullptr : &it->second;
}

// Builds on FindEquipmentPerk but returns a copy, which the caller may change without touching the
// shared table, and reports a miss in debug builds.
std::optional<Perk> Equipment::GetEquipmentPerk(const std::string& itemId) {
  if (const Perk* perk = FindEquipmentPerk(itemId)) return *perk;
  if (platform::Debug::isDebugBuild()) platform::Debug::LogWarning("Equipment perk for " + itemId + " not found");
  return std::nullopt;
}

// A perk that grants no item gives none and no log line: shaman gives hat_shaman, trader gives
// none.
std::optional<std::string> Equipment::GetPerkEquipment(const std::string& perkId) {
  const auto& table = perkEquipment();
  auto it = table.find(perkId);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Finds the slot from the words of the id alone: the id is cut at the underscores, and the first
// word that names a kind of item decides. axe_shieldshatterer becomes axe and shieldshatterer, and
// axe gives WeaponHand. Neither the item table nor the model record is asked, so a new id needs
// one of the words below to get a slot here.
Equipment::Slot Equipment::GetSlot(const std::string& itemId) {
  if (itemId.empty()) return Slot::Undefined;
  for (const std::string& word : text::Split(itemId, "_", true)) {
    // Words are compared whole and with their letter case, so bearded in axe_bearded is not taken
    // for beard. basicsword has an entry of its own because it has no underscore to be cut at.
    if (word == "basicsword" || word == "sword" || word == "axe" || word == "spear" || word == "mace") {
      return Slot::WeaponHand;
    }
    // The basic shields are single words too, so each needs its own entry, and the two with
    // capitals match only when written with them.
    if (word == "shield" || word == "basicshield" || word == "basicShieldChristian" || word == "basicShieldPagan") {
      return Slot::ShieldHand;
    }
    // Hats, helmets and hair all answer with the Hat slot, so hair_short_dark and helmet_roman
    // cannot be told apart by slot alone.
    if (word == "hat" || word == "helmet" || word == "hair" || word == "basichair") return Slot::Hat;
    if (word == "beard") return Slot::Beard;
    if (word == "belt") return Slot::Belt;
    // The slot is named for the place on the body: necklaces go to Chest and bracelets, below, to
    // Wrist.
    if (word == "necklace") return Slot::Chest;
    if (word == "boots") return Slot::Boots;
    if (word == "bracelet") return Slot::Wrist;
  }
  // Reached when no word matched, the same answer an empty id gets at the top.
  return Slot::Undefined;
}

// The perks of the item table are all made here, which gives them the category Equipment in one
// place; tier, effect and condition pass through unchecked.
Perk Equipment::MakePerk(const std::string& id, const std::string& name, int tier, Perk::EffectType effectType,
                         Perk::Condition condition, const std::string& description) {
  return Perk(id, Perk::Category::Equipment, name, tier, effectType, condition, std::string(), std::string(),
              description, 0);
}

// For an item without an effect: tier 1, effect None, condition Always. It goes through the long
// form so that the two cannot differ in category.
Perk Equipment::MakePerk(const std::string& id, const std::string& name, const std::string& description) {
  return MakePerk(id, name, 1, Perk::EffectType::None, Perk::Condition::Always, description);
}

// The price is the tier times 11 minus the condition factor, held within 1 to 10, times 6. Tier 2
// with a factor of 4 gives 2 * 7 * 6 = 84. For the tiers in the table the result runs from 6 (tier
// 1, factor 10 or more) to 180 (tier 3, factor 1 or less).
int Equipment::GetDefaultEpicPrice(const std::string& itemId) {
  const Perk* perk = FindEquipmentPerk(itemId);
  if (!perk) {
    // An unknown item and one without an effect both give 0, so the price alone cannot tell them
    // apart. Only the unknown one is logged, and this warning does not depend on a debug build.
    platform::Debug::LogWarning(itemId + " not found");
    return 0;
  }
  // This has to come before the formula, which would charge at least 6 even for an item that does
  // nothing.
  if (perk->effectType == Perk::EffectType::None) return 0;
  const int factor = Perk::GetConditionFactor(perk->condition);
  // Without the clamp a factor of 11 would make the item free and a factor of 15 would give a
  // negative price; with it both count as 1.
  return perk->tier * std::clamp(11 - factor, 1, 10) * 6;
}

// ---- item models ---------------------------------------------------------------------

std::optional<Equipment::ItemModel> Equipment::ParseModel(const platform::Json& record, std::string* error) {
  // Each refusal leaves through this helper, so a reason and an empty result go together. error
  // may be null when the caller does not want the reason, and on success it is left untouched.
  auto fail = [&](std::string message) -> std::optional<ItemModel> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  // The shape is checked from the outside in, because the search below needs an object and the
  // loop after it an array.
  if (!record.is_object()) return fail("the record is not an object");
  const auto components = record.find("components");
  if (components == record.end() || !components->is_array()) return fail("\"components\" is missing");
  for (const auto& component : *components) {
    // Other components in the record are passed over. The first one of type Equipment decides,
    // whether it turns out good or bad, and later ones are not read.
    if (!component.is_object() || component.value("type", std::string()) != "Equipment") continue;
    const auto fields = component.find("fields");
    if (fields == component.end() || !fields->is_object()) return fail("the Equipment component has no \"fields\"");
    ItemModel model;
    // Held as a plain int so that a number outside the enum can be refused below, before it is
    // cast to Slot.
    int slot = static_cast<int>(Slot::Undefined);
    // A JsonError thrown while reading a field becomes an ordinary refusal with its text as the
    // reason, so a caller has one way of failure to handle for bad fields.
    try {
      platform::json::Read(*fields, "id", model.id);
      platform::json::Read(*fields, "slot", slot);
      platform::json::Read(*fields, "subslot", model.subslot);
      platform::json::Read(*fields, "priority", model.priority);
    } catch (const platform::JsonError& e) {
      return fail(e.what());
    }
    if (model.id.empty()) return fail("\"id\" is missing");
    // -1 and kSlotCount are the nearest numbers refused. A slot that passes also lies within the
    // name array that ToString uses.
    if (slot < 0 || slot >= kSlotCount) return fail("\"slot\": " + std::to_string(slot) + " names no slot");
    model.slot = static_cast<Slot>(slot);
    return model;
  }
  // Reached when the list is empty or holds no component of that type, so the record of some other
  // kind of object is refused with a reason.
  return fail("no Equipment component");
}

// Loads the record named by the item id and parses it; sword_hawk is read from
// Equipment/sword_hawk. An empty id, a path that IsSafePath refuses or an absent record gives none
// without a log line here. A record that is there but cannot be parsed is logged with its reason
// in debug builds.
std::optional<Equipment::ItemModel> Equipment::GetModel(const std::string& itemId) {
  if (itemId.empty()) return std::nullopt;
  const std::string path = "Equipment/" + itemId;
  // The id becomes part of a path, so this test has to stay ahead of the load.
  if (!platform::Resources::IsSafePath(path)) return std::nullopt;
  const auto record = platform::Resources::LoadJsonShared(path);
  if (!record) return std::nullopt;
  std::string error;
  auto model = ParseModel(*record, &error);
  if (!model && platform::Debug::isDebugBuild()) platform::Debug::LogError(path + ": " + error);
  return model;
}

// ---- the component -----------------------------------------------------------------------

void Equipment::ApplyFields(const platform::SceneFields& fields) {
  // The same four names that ParseModel reads from a model record, here filled into the live
  // component. The id has to arrive before GetPerk first finds a perk, because that perk is then
  // kept.
  fields.Get("id", id);
  fields.GetEnum("slot", slot);
  fields.Get("subslot", subslot);
  fields.Get("priority", priority);
}

// Looks the perk up when first asked and keeps the component's own copy, so a later change of id
// does not change a perk already found. A miss is not kept: each further call searches again and,
// in debug builds, warns again. The pointer leads into this component and must not be used after
// it is gone.
const Perk* Equipment::GetPerk() {
  if (!equipmentPerk_) equipmentPerk_ = GetEquipmentPerk(id);
  return equipmentPerk_ ? &*equipmentPerk_ : nullptr;
}

void Equipment::OnEnable() {
  // Clears away a colour left over from an earlier pulse. The pulse flag is not touched, so a
  // pulse still under way goes on with the next Update.
  outlineColor_ = originalOutlineColor_;
  // An item without a perk keeps the text it had. In a debug build it leaves two log lines, the
  // warning from GetEquipmentPerk and the one below.
  if (const Perk* perk = GetPerk()) {
    text = perk->name;
  } else if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("No perk for equipment " + id);
  }
}

// Works out the outline colour afresh from the common clock instead of stepping it, so items with
// the same speed pulse in time with each other and a new pulse may begin anywhere in the wave.
// When it returns early, the outline keeps the colour it last had.
void Equipment::Update() {
  // Low quality levels keep the outline still.
  if (!pulsate_ || QualityMenu::QualityLevel() <= 1) return;
  // The sine is below zero for half of each wave and the clamp holds it at 0 there, so the outline
  // swells from the first colour to the second and back, then rests on the first for just as long.
  // With speed 2 the swell takes about 1.57 on the Time::time clock and the rest another 1.57.
  const float c = std::clamp(std::sin(platform::Time::time * pulsateSpeed_), 0.0f, 1.0f);
  // Each channel, alpha included, is blended on its own: red going from 0.2 to 0.8 is 0.5 when c
  // is 0.5. With c held within 0 to 1 the result never leaves the range between the two colours.
  outlineColor_ = platform::Color{colora_.r + (colorb_.r - colora_.r) * c, colora_.g + (colorb_.g - colora_.g) * c,
                                  colora_.b + (colorb_.b - colora_.b) * c, colora_.a + (colorb_.a - colora_.a) * c};
}

// Only stores the pulse; the colour itself changes in the next Update that runs above quality
// level 1. A second call while pulsing replaces colours and speed at once. With speed 0 the
// outline stays on the first colour. The original colour is left alone, so StopPulsate can bring
// it back.
void Equipment::PulsateOutline(float speed, platform::Color a, platform::Color b) {
  colora_ = a;
  colorb_ = b;
  pulsateSpeed_ = speed;
  pulsate_ = true;
}

void Equipment::StopPulsate() {
  // The flag is tested here and cleared after, since clearing it first would skip the restore. The
  // quality test mirrors the one in Update, which leaves the colour alone at low levels. With no
  // pulse running the call changes nothing.
  if (pulsate_ && QualityMenu::QualityLevel() > 1) outlineColor_ = originalOutlineColor_;
  pulsate_ = false;
}

}  // namespace kelvard
