/*
 * Checks the stat bar of the character sheet: how levels become bar lengths, how the base value is
 * worded, and which lines and height the details get. The fixture installs a small perk catalogue
 * with known conditions and builds a bar by hand with the child objects its fields point to. The
 * static helpers are tested with plain numbers first; the Init tests then compare a finished bar
 * with what Perk and those helpers return for the same character.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "core/CharacterData.h"
#include "menus/CharacterStatBar.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "rules/PerkCatalogue.h"

namespace kelvard::test {
namespace {

using Effect = Perk::EffectType;
using Condition = Perk::Condition;

// The two conditional damage perks exclude each other once a foe is known, which lets the tests
// tell an open condition from a settled one.
class SheetStatBarTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    PerkCatalogue catalogue;
    const auto add = [&](const char* id, Effect effect, Condition condition, int tier) {
      catalogue.Add(Perk(id, Perk::Category::Occupation, id, tier, effect, condition, "", "", "", 0));
    };
    add("strong", Effect::Damage, Condition::Always, 2);
    add("grudge", Effect::Damage, Condition::VsOtherClan, 1);
    add("kinslayer", Effect::Damage, Condition::VsSameClan, 2);
    add("swift", Effect::Speed, Condition::Always, 3);
    // Replaces the catalogue that Perk's static lookups read. It is moved from, so all perks must
    // be added before this line.
    Perk::SetPerks(std::move(catalogue));
    Engine();
  }

  struct Bar {
    CharacterStatBar* bar = nullptr;
    platform::Image* base = nullptr;
    platform::Image* extended = nullptr;
    platform::GameObject* more = nullptr;
    platform::Text* details = nullptr;
  };
  // Builds a complete bar and wires its fields by hand. The template text has to be in place
  // before Init, which puts its own lines behind it.
  Bar MakeBar(const std::string& templateText = "") {
    Bar b;
    auto& object = platform::GameObject::Create("StatBar");
    object.AddComponent<platform::RectTransform>();
    b.bar = &object.AddComponent<CharacterStatBar>();
    const auto child = [&](const char* name) -> platform::GameObject& {
      auto& c = platform::GameObject::Create(name);
      c.transform().SetParent(&object.transform());
      return c;
    };
    b.base = &child("Base").AddComponent<platform::Image>();
    b.extended = &child("Extended").AddComponent<platform::Image>();
    b.more = &child("More");
    b.details = &child("Details").AddComponent<platform::Text>();
    // Font size 18 and the small height of 50 below are the inputs of the expected full heights.
    b.details->fontSize = 18;
    b.details->text = templateText;
    b.bar->titleText = &child("Title").AddComponent<platform::Text>();
    b.bar->baseLine = b.base;
    b.bar->extendedLine = b.extended;
    b.bar->moreSymbol = b.more;
    b.bar->effectsByConditionText = b.details;
    b.bar->smallHeight = 50;
    return b;
  }
};

// One level is a twentieth of the bar, so 4 always and 2 conditional levels give 0.2 and 0.3.
TEST_F(SheetStatBarTest, TwentyLevelsFillTheBarAndTheConditionalPartNeverPassesIt) {
  struct Case {
    int always;
    float conditional;
    float base;
    float extended;
    bool more;
  };
  // With 10 and 15 the sum of 25 is cut to 1.0 and the more symbol shows, while exactly 20 fills
  // the bar without it. For -3 and 5 the negative part is raised to zero before adding: 5 * 0.05 =
  // 0.25, not 0.1.
  for (const Case c : {Case{25, 0, 1.0f, 1.0f, true}, Case{10, 15, 0.5f, 1.0f, true}, Case{-3, 0, 0.0f, 0.0f, false},
                       Case{4, 2, 0.2f, 0.3f, false}, Case{20, 0, 1.0f, 1.0f, false}, Case{0, -4, 0.0f, 0.0f, false},
                       Case{-3, 5, 0.0f, 0.25f, false}}) {
    const auto fill = CharacterStatBar::GetFill(c.always, c.conditional);
    EXPECT_FLOAT_EQ(fill.base, c.base) << c.always << " " << c.conditional;
    EXPECT_FLOAT_EQ(fill.extended, c.extended) << c.always << " " << c.conditional;
    EXPECT_EQ(fill.more, c.more) << c.always << " " << c.conditional;
  }
}

// Speed and money are fractions shown as percent, 0.15 becoming +15%. Health carries no plus sign,
// and a value of zero gives no line at all.
TEST_F(SheetStatBarTest, TheBaseValueLineBySign) {
  EXPECT_EQ(CharacterStatBar::BaseValueText(Effect::Speed, 0.15f), "Base value: +15%\n");
  EXPECT_EQ(CharacterStatBar::BaseValueText(Effect::Health, 5.0f), "Base value: 5\n");
  EXPECT_EQ(CharacterStatBar::BaseValueText(Effect::Damage, -2.0f), "Base value: -2\n");
  EXPECT_EQ(CharacterStatBar::BaseValueText(Effect::Damage, 2.5f), "Base value: +2.5\n");
  EXPECT_EQ(CharacterStatBar::BaseValueText(Effect::Money, 0.5f), "Base value: +50%\n");
  EXPECT_EQ(CharacterStatBar::BaseValueText(Effect::Damage, 0.0f), "");
}

TEST_F(SheetStatBarTest, ABarWithOnlyConditionalPerksListsThemUnderTheTemplateText) {
  CharacterData character;
  // The empty and the unknown id must be skipped without leaving a blank line in the details.
  character.perks = {"grudge", "", "kinslayer", "unknown_perk"};
  Bar b = MakeBar("Depends on the foe:\n");
  b.bar->Init(character, nullptr, Effect::Damage, nullptr);

  EXPECT_FLOAT_EQ(b.base->fillAmount(), 0.0f);
  const float conditional = Perk::GetConditionalLevel(character, Effect::Damage, nullptr, nullptr);
  // Guards the next check, which would also hold for an empty bar if the level were zero.
  ASSERT_GT(conditional, 0.0f);
  EXPECT_FLOAT_EQ(b.extended->fillAmount(), conditional * 0.05f);
  EXPECT_FALSE(b.more->activeSelf());
  const std::string grudge = Perk::GetEffectText(*Perk::Get("grudge"), Perk::EffectTextFormat::NoEffectType);
  const std::string kin = Perk::GetEffectText(*Perk::Get("kinslayer"), Perk::EffectTextFormat::NoEffectType);
  EXPECT_EQ(b.details->text, "Depends on the foe:\n" + grudge + "\n" + kin);
  // Three lines, the template and two perks, of 18 each plus 24 on top of the small height: 50 +
  // 54 + 24 = 128.
  EXPECT_FLOAT_EQ(b.bar->fullHeight, 50.0f + 3 * 18 + 24);
  EXPECT_EQ(b.bar->titleText->text, Perk::GetEffectTypeTitle(Effect::Damage));

  // Built again, the lines are not stacked on the old ones.
  b.bar->Init(character, nullptr, Effect::Damage, nullptr);
  EXPECT_EQ(b.details->text, "Depends on the foe:\n" + grudge + "\n" + kin);
}

// Passing an opponent moves perks from the conditional part into the fixed one: an Elk facing a
// Bear gets the grudge counted as always, and kinslayer drops out.
TEST_F(SheetStatBarTest, ABaseValueComesFirstAndAnOpponentSettlesTheConditions) {
  CharacterData character;
  character.clan = Clan::Elk;
  character.perks = {"strong", "grudge", "kinslayer"};
  CharacterData opponent;
  opponent.clan = Clan::Bear;
  Bar b = MakeBar();
  b.bar->Init(character, &opponent, Effect::Damage, nullptr);
  // Against a Bear the grudge holds and the kin perk does not: nothing is left to the fight.
  const int always = Perk::GetAlwaysLevel(character, &opponent, Effect::Damage, nullptr);
  EXPECT_GT(always, Perk::GetAlwaysLevel(character, nullptr, Effect::Damage, nullptr));
  EXPECT_FLOAT_EQ(b.base->fillAmount(), always * 0.05f);
  // Equal lengths mean that no conditional level is left.
  EXPECT_FLOAT_EQ(b.extended->fillAmount(), b.base->fillAmount());
  const std::string value = CharacterStatBar::BaseValueText(
      Effect::Damage, Perk::GetAlwaysBonus(character, &opponent, Effect::Damage, nullptr));
  EXPECT_EQ(b.details->text, value);
  // The value's closing line break counts as a second line: 50 + 36 + 24 = 110.
  EXPECT_FLOAT_EQ(b.bar->fullHeight, 50.0f + 2 * 18 + 24);
}

TEST_F(SheetStatBarTest, ASpeedBarShowsPercent) {
  CharacterData character;
  character.perks = {"swift"};
  Bar b = MakeBar();
  b.bar->Init(character, nullptr, Effect::Speed, nullptr);
  EXPECT_EQ(b.details->text, CharacterStatBar::BaseValueText(
                                 Effect::Speed, Perk::GetAlwaysBonus(character, nullptr, Effect::Speed, nullptr)));
  // The expected text above comes from the same helper as the bar's, so these two checks pin the
  // percent sign and the opening words independently. A result of 0 from rfind with position 0
  // means the text starts with them.
  EXPECT_NE(b.details->text.find('%'), std::string::npos);
  EXPECT_EQ(b.details->text.rfind("Base value: +", 0), 0u);
}

}  // namespace
}  // namespace kelvard::test
