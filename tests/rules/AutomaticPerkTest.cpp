/*
 * Checks which perks a finished adventure hands out by itself, from its memory and its tags
 * weighed against the career so far. Granted runs the manager and reduces the result to perk ids,
 * while CareerWith builds a career holding one tag a given number of times. Other tests call the
 * static rules directly, to see when a cause is available and which name or perk id a list of tags
 * leads to.
 */
#include "RulesTestSupport.h"
#include "core/CareerData.h"
#include "rules/AutomaticPerkManager.h"

namespace kelvard::test {
namespace {

using T = Adventure::Tag;

class AutomaticPerkTest : public RulesTest {
 protected:
  // The ids keep the order in which the manager returns the perks, so comparing the vectors also
  // checks that order.
  static std::vector<std::string> Granted(const std::string& memory, TagList tags, const CharacterData& character,
                                          const CareerData& career) {
    AutomaticPerkManager manager(memory, std::move(tags));
    std::vector<std::string> ids;
    for (const Perk& p : manager.MakeAutomaticPerks(character, career)) ids.push_back(p.id);
    return ids;
  }
  // The count must not be negative, as the cast would turn it into a huge size.
  static CareerData CareerWith(T tag, int count) {
    CareerData career;
    career.tags.assign(static_cast<std::size_t>(count), tag);
    return career;
  }
};

// A perk the character already holds is not granted again, and HOME_RAIDED shows that a memory may
// have no perk. ENNOBLED_EAGLE gives noble_eagle, so the id cannot be derived by lowering the
// memory's case.
TEST_F(AutomaticPerkTest, MemoriesGrantTheirPerkOnce) {
  const CareerData career;
  EXPECT_EQ(Granted("TRIBAL_KING", {}, Character(3), career), (std::vector<std::string>{"tribal_king"}));
  EXPECT_TRUE(Granted("TRIBAL_KING", {}, Character(3, {"tribal_king"}), career).empty());
  EXPECT_EQ(Granted("ENNOBLED_EAGLE", {}, Character(3), career), (std::vector<std::string>{"noble_eagle"}));
  EXPECT_EQ(Granted("PROOF_OF_WISDOM", {}, Character(3), career), (std::vector<std::string>{"proof_of_wisdom"}));
  EXPECT_TRUE(Granted("HOME_RAIDED", {}, Character(3), career).empty());
}

// The tag passed in names the cause, and its count in the career decides: 5 are too few and 6 are
// enough.
TEST_F(AutomaticPerkTest, MotivationNeedsMoreThanFiveTags) {
  EXPECT_TRUE(Granted("", {T::MotivationGlory}, Character(3), CareerWith(T::MotivationGlory, 5)).empty());
  EXPECT_EQ(Granted("", {T::MotivationGlory}, Character(3), CareerWith(T::MotivationGlory, 6)),
            (std::vector<std::string>{"for_glory"}));
  EXPECT_TRUE(Granted("", {T::MotivationGlory}, Character(3, {"for_glory"}), CareerWith(T::MotivationGlory, 6)).empty());
}

// The character does not own the perk during the call, so the ownership check alone would let the
// second mention through.
TEST_F(AutomaticPerkTest, ACauseNamedTwiceIsGrantedOnce) {
  EXPECT_EQ(Granted("", {T::MotivationGlory, T::Honor, T::MotivationGlory}, Character(3), CareerWith(T::MotivationGlory, 9)),
            (std::vector<std::string>{"for_glory"}));
}

// Seven tags satisfy the minimum of six in both checks, so the refusal comes from the defeats
// alone: 3 are tolerated and 4 are not.
TEST_F(AutomaticPerkTest, ClanCausesTolerateFewerDefeatsOfTheClan) {
  CareerData career = CareerWith(T::MotivationClanElk, 7);
  career.defeatedClans[static_cast<std::size_t>(Clan::Elk)] = 3;
  EXPECT_TRUE(AutomaticPerkManager::IsAvailableMotivationPerk(T::MotivationClanElk, career));
  career.defeatedClans[static_cast<std::size_t>(Clan::Elk)] = 4;
  EXPECT_FALSE(AutomaticPerkManager::IsAvailableMotivationPerk(T::MotivationClanElk, career));
}

// Different opposing tags add up. Eight Christian tags stand against one opposing tag but not two,
// and so do seven pagan ones; both counts are above the minimum of six.
TEST_F(AutomaticPerkTest, FaithCausesWeighTheOtherFaiths) {
  CareerData christian = CareerWith(T::MotivationChristian, 8);
  christian.tags.push_back(T::OutOfGodsGrace);
  EXPECT_TRUE(AutomaticPerkManager::IsAvailableMotivationPerk(T::MotivationChristian, christian));
  christian.tags.push_back(T::GoodPagan);
  EXPECT_FALSE(AutomaticPerkManager::IsAvailableMotivationPerk(T::MotivationChristian, christian));

  CareerData pagan = CareerWith(T::MotivationPagan, 7);
  pagan.tags.push_back(T::GoodChristian);
  EXPECT_TRUE(AutomaticPerkManager::IsAvailableMotivationPerk(T::MotivationPagan, pagan));
  pagan.tags.push_back(T::MotivationWorldly);
  EXPECT_FALSE(AutomaticPerkManager::IsAvailableMotivationPerk(T::MotivationPagan, pagan));
}

// The memory's perk comes before the cause's.
TEST_F(AutomaticPerkTest, MemoryAndCauseTogether) {
  EXPECT_EQ(Granted("PROOF_OF_STRENGTH", {T::MotivationSpite}, Character(3), CareerWith(T::MotivationSpite, 6)),
            (std::vector<std::string>{"proof_of_strength", "for_spite"}));
}

// Tags that are no cause, such as Honor, are passed over. With a list of perk ids, the cause must
// also be among them: for_pride is chosen although for_glory stands first, because the tags name
// pride.
TEST_F(AutomaticPerkTest, CauseOfAFight) {
  const TagList tags{T::Honor, T::MotivationPride};
  EXPECT_EQ(AutomaticPerkManager::GetCauseString(tags), Perk::Find("for_pride")->name);
  EXPECT_EQ(AutomaticPerkManager::GetCauseString(TagList{T::Honor, T::CombatHill}), std::nullopt);
  EXPECT_EQ(AutomaticPerkManager::GetCauseString({"warrior"}, tags), std::nullopt);
  EXPECT_EQ(AutomaticPerkManager::GetCauseString({"for_pride"}, tags), "For Pride");
  EXPECT_EQ(AutomaticPerkManager::GetCausePerkId({"for_glory", "for_pride"}, tags), "for_pride");
  EXPECT_EQ(AutomaticPerkManager::motivationPerks().size(), 17u);
}

// The same memory and nine tags earn perks in the tests above, so both the grant and the cause
// name depend on finding the perk in the catalogue now in use.
TEST_F(AutomaticPerkTest, MissingCataloguePerkGrantsNothing) {
  UseCatalogue("");
  EXPECT_TRUE(Granted("TRIBAL_KING", {T::MotivationGlory}, Character(3), CareerWith(T::MotivationGlory, 9)).empty());
  EXPECT_EQ(AutomaticPerkManager::GetCauseString(TagList{T::MotivationGlory}), std::nullopt);
}

}  // namespace
}  // namespace kelvard::test
