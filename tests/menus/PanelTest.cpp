/*
 * Tests the panels of the character sheet on objects built in code: the perk card, the health line
 * and the empty equipment slot. SetUp installs four made-up perks, so that titles, tiers and
 * bonuses are known in advance. A test fills a panel through Initialize or SetCharacter and reads
 * its texts at once, but runs frames before it checks a card's height, because the card moves
 * there step by step. Initialize leaves a card collapsed; ToggleContentMode or SetContentMode
 * opens it.
 */
#include <gtest/gtest.h>

#include "core/CoreTestSupport.h"
#include "core/CharacterData.h"
#include "menus/CharacterMenuDetailsPanel.h"
#include "menus/CharacterMenuHealthPanel.h"
#include "menus/CharacterPerkPanel.h"
#include "menus/EmptyEquipmentSlotPanel.h"
#include "platform/gui/Button.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "rules/Aging.h"
#include "rules/PerkCatalogue.h"

namespace kelvard::test {
namespace {

using Effect = Perk::EffectType;
using Condition = Perk::Condition;

// The default description holds the mark "[him]", which the card replaces to suit the character's
// gender: for a woman the line reads "A line about her."
Perk CataloguePerk(const std::string& id, Effect effect, Condition condition, int tier,
                   const std::string& description = "A line about [him].") {
  return Perk(id, Perk::Category::Occupation, "Name of " + id, tier, effect, condition, "", "", description, 0);
}

platform::Text& ChildText(platform::GameObject& parent, const char* name) {
  auto& child = platform::GameObject::Create(name);
  child.transform().SetParent(&parent.transform());
  return child.AddComponent<platform::Text>();
}

class SheetPanelTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    PerkCatalogue catalogue;
    // Tier marks need a tier and an effect, and two of these perks lack one of them: plain has
    // tier 2 but no effect, novice has an effect but tier 0. brute has both, and hardy supplies
    // the hearts for the health line.
    catalogue.Add(CataloguePerk("hardy", Effect::Health, Condition::Always, 5));
    catalogue.Add(CataloguePerk("plain", Effect::None, Condition::NonCombat, 2));
    catalogue.Add(CataloguePerk("novice", Effect::Damage, Condition::Always, 0));
    catalogue.Add(CataloguePerk("brute", Effect::Damage, Condition::Always, 3));
    // The catalogue is moved in, so every perk has to be added before this line. Perk::Get then
    // finds these perks in the tests.
    Perk::SetPerks(std::move(catalogue));
    Engine();
  }

  // A card as the sheet's template makes it.
  CharacterPerkPanel& MakeCard() {
    auto& object = platform::GameObject::Create("Card");
    auto& rect = object.AddComponent<platform::RectTransform>();
    // Both anchors have y at 0, so the height comes from the offsets alone. It is 120 here, which
    // is where the first collapse begins.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0};
    rect.offsetMax = {0, 120};
    auto& card = object.AddComponent<CharacterPerkPanel>();
    card.titleText = &ChildText(object, "Title");
    card.effectText = &ChildText(object, "Effect");
    card.descriptionText = &ChildText(object, "Description");
    card.tierText = &ChildText(object, "Tier");
    auto& symbol = platform::GameObject::Create("Upgrade");
    symbol.transform().SetParent(&object.transform());
    card.upgradeSymbol = &symbol.AddComponent<platform::Image>();
    // The two heights lie on either side of 120, so collapsing has to shrink the card and opening
    // has to make it grow.
    card.smallHeight = 40;
    card.fullHeight = 200;
    return card;
  }
};

TEST_F(SheetPanelTest, ACardShowsTitleTierMarksEffectAndTheCharactersWords) {
  CharacterData woman;
  woman.gender = Gender::Female;
  auto& card = MakeCard();
  card.Initialize(*Perk::Get("brute"), &woman);
  EXPECT_EQ(card.titleText->text, "Name of brute");
  EXPECT_EQ(card.tierText->text, "€€€");
  EXPECT_EQ(card.effectText->text, Perk::GetEffectText(*Perk::Get("brute"), Perk::EffectTextFormat::Full));
  EXPECT_EQ(card.descriptionText->text, "A line about her.");
  // Initialize hides the upgrade symbol, and it stays hidden until SetUpgradeAvailableIcon asks
  // for it.
  EXPECT_FALSE(card.upgradeSymbol->gameObject().activeSelf());
  card.SetUpgradeAvailableIcon(true);
  EXPECT_TRUE(card.upgradeSymbol->gameObject().activeSelf());
}

TEST_F(SheetPanelTest, TierMarksNeedATierAndAnEffect) {
  EXPECT_EQ(CharacterPerkPanel::TierMarks(*Perk::Get("brute")), "€€€");
  EXPECT_EQ(CharacterPerkPanel::TierMarks(*Perk::Get("novice")), "");
  EXPECT_EQ(CharacterPerkPanel::TierMarks(*Perk::Get("plain")), "");

  auto& card = MakeCard();
  // Taken before Initialize, because the card lets go of its tier text when there are no marks to
  // show. The object is only marked for destruction at that point, so it can still be asked about
  // it.
  platform::GameObject& tierObject = card.tierText->gameObject();
  card.Initialize(*Perk::Get("plain"), nullptr);
  EXPECT_FALSE(card.tierText);
  EXPECT_TRUE(tierObject.destroyRequested());
}

TEST_F(SheetPanelTest, TheAgeingCardShowsTheAgePenalty) {
  auto& card = MakeCard();
  card.Initialize(Aging::GetAgingAsPerk(2), nullptr);
  EXPECT_EQ(card.effectText->text, Aging::GetAgeEffectDescription(2));
  // Two empty texts would also be equal, so this check gives the comparison above its meaning.
  EXPECT_FALSE(card.effectText->text.empty());
}

TEST_F(SheetPanelTest, ACardAnimatesToItsHeightsAndShowsItsTextsOnlyExpanded) {
  auto& card = MakeCard();
  int updates = 0;
  // The event belongs to the class and outlasts this test, while the counter is local. The
  // subscription object ties the listener to this scope.
  platform::EventSubscription<> listening(CharacterMenuDetailsPanel::DetailsPanelUpdated, [&] { ++updates; });
  std::vector<bool> modes;
  card.ContentModeChanged.Add([&](bool show) { modes.push_back(show); });

  card.Initialize(*Perk::Get("brute"), nullptr);
  // Initialize chooses the collapsed mode but does not jump to its height: the card is still 120
  // high until frames run.
  EXPECT_FLOAT_EQ(card.currentHeight, 120.0f);
  EXPECT_EQ(updates, 1);  // the mode change, but no step of the quiet collapse
  Engine().RunFrames(30);
  // Thirty frames are enough to bring the card from 120 down to 40. The rectangle has to agree
  // with the height the card keeps for itself.
  EXPECT_FLOAT_EQ(card.currentHeight, 40.0f);
  EXPECT_FLOAT_EQ(card.rect->size().y, 40.0f);
  EXPECT_EQ(updates, 1);
  EXPECT_FALSE(card.effectText->enabled());
  EXPECT_FALSE(card.descriptionText->enabled());

  card.ToggleContentMode();
  EXPECT_TRUE(card.ShowFullInfo);
  // The texts come on with the toggle itself, before the height has begun to grow.
  EXPECT_TRUE(card.effectText->enabled());
  EXPECT_TRUE(card.descriptionText->enabled());
  Engine().RunFrames(30);
  EXPECT_FLOAT_EQ(card.currentHeight, 200.0f);
  EXPECT_GT(updates, 3);  // every step restacks the list
  // One entry comes from the collapse in Initialize and one from the toggle. The frames between
  // them add none.
  EXPECT_EQ(modes, (std::vector<bool>{false, true}));
}

TEST_F(SheetPanelTest, ACardStillOpensWhileTheGameIsPaused) {
  auto& card = MakeCard();
  card.Initialize(*Perk::Get("brute"), nullptr);
  // Lets the first collapse finish at normal speed, so the opening below starts from 40 and has to
  // cover the whole way while time stands still.
  Engine().RunFrames(30);
  platform::Time::timeScale = 0.0f;
  card.SetContentMode(true, true);
  Engine().RunFrames(30);
  // The time scale is global, so it is set back before the check and later tests run at normal
  // speed.
  platform::Time::timeScale = 1.0f;
  EXPECT_FLOAT_EQ(card.currentHeight, 200.0f);
}

TEST_F(SheetPanelTest, TheHealthLineRoundsTheBonusAndSubtractsTheWounds) {
  struct Case {
    float bonus;
    int hearts;
  };
  // A half goes to the nearest even number: 4.5 gives 4 but 5.5 gives 6, and -1.5 gives -2. Other
  // values go to the nearest whole number, such as 3.6 to 4.
  for (const Case c : {Case{4.5f, 4}, Case{5.5f, 6}, Case{2.5f, 2}, Case{3.4f, 3}, Case{3.6f, 4}, Case{-0.5f, 0},
                       Case{-1.5f, -2}, Case{5.0f, 5}}) {
    EXPECT_EQ(CharacterMenuHealthPanel::RoundHearts(c.bonus), c.hearts) << c.bonus;
  }

  auto& object = platform::GameObject::Create("Health");
  auto& panel = object.AddComponent<CharacterMenuHealthPanel>();
  auto& text = ChildText(object, "Line");
  panel.text = &text;
  CharacterData character;
  character.perks = {"hardy"};
  character.wounds = 2;
  panel.SetCharacter(&character);
  // The perk hardy with its tier of 5 makes five hearts in all, and two wounds leave three.
  EXPECT_EQ(text.text, "3/5");
  EXPECT_TRUE(text.gameObject().activeSelf());

  panel.SetCharacter(nullptr);
  // Without a character only the line is hidden. The panel's own object stays on, and setting a
  // character again brings the line back.
  EXPECT_FALSE(text.gameObject().activeSelf());
  EXPECT_TRUE(object.activeSelf());
  panel.SetCharacter(&character);
  EXPECT_TRUE(text.gameObject().activeSelf());
}

TEST_F(SheetPanelTest, TheEmptySlotPanelNamesTheSlotAndOpensItsChoice) {
  auto& object = platform::GameObject::Create("Empty");
  auto& panel = object.AddComponent<EmptyEquipmentSlotPanel>();
  panel.label = &ChildText(object, "Label");
  auto& buttonObject = platform::GameObject::Create("Button");
  buttonObject.transform().SetParent(&object.transform());
  auto& button = buttonObject.AddComponent<platform::Button>();
  panel.button = &button;

  std::vector<Equipment::Slot> opened;
  panel.Initialize(Equipment::Slot::Wrist, [&](Equipment::Slot s) { opened.push_back(s); });
  // The label is "No" followed by the name of the slot, so it changes with each Initialize.
  EXPECT_EQ(panel.label->text, "No Wrist");
  button.Click();
  EXPECT_EQ(opened, (std::vector<Equipment::Slot>{Equipment::Slot::Wrist}));

  // Set up again for another slot, a press opens that slot once.
  panel.Initialize(Equipment::Slot::Hat, [&](Equipment::Slot s) { opened.push_back(s); });
  // The second Initialize has to replace the first callback. If both were still attached, this
  // press would add Wrist again besides Hat.
  button.Click();
  EXPECT_EQ(opened, (std::vector<Equipment::Slot>{Equipment::Slot::Wrist, Equipment::Slot::Hat}));
  EXPECT_EQ(panel.label->text, "No Hat");
}

}  // namespace
}  // namespace kelvard::test
