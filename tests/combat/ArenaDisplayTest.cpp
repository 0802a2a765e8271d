// The duel's displays in a running fight of the shipped arena: hearts, stamina
// bars, the wound flash, the status line, the exchange panel, the start sound
// and the arena title.

#include <gtest/gtest.h>

#include <cmath>

#include "combat/CombatData.h"
#include "combat/CombatHitDisplay.h"
#include "combat/CombatSceneNameRenderer.h"
#include "combat/CombatStartSound.h"
#include "combat/CombatStatusDisplayText.h"
#include "combat/CombatTestSupport.h"
#include "combat/HealthDisplay.h"
#include "combat/StaminaDisplay.h"
#include "combat/Warrior.h"
#include "combat/WoundFlashEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Trace.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"
#include "platform/gui/TextMesh.h"
#include "presentation/SoundManager.h"

namespace kelvard::test {
namespace {

using HitResultType = CombatHitDisplay::HitResultType;
using Winner = CombatHitDisplay::Winner;
using ResultType = CombatStatusDisplayText::ResultType;

// The pointers are borrowed from the running fight, which keeps the objects; nothing here deletes
// them. SetUp fills them again for each test, because gtest builds a new fixture object every
// time.
class ArenaDisplayTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    fight_ = &FightUnderWay();
    one_ = fight_->warriorOne.get();
    two_ = fight_->warriorTwo.get();
    // The opponent stands still, so only the test's own blows reach the displays.
    fight_->ToggleAI(false);
  }
  // isSoundsOn is static and outlives the fixture. One test here turns it off, so it is put back
  // after every test, even one that stopped early on a failed ASSERT.
  void TearDown() override {
    SoundManager::isSoundsOn = true;
    ArenaTest::TearDown();
  }

  // A heart counts as full when its model is the display's own full mesh; a model of any other
  // kind counts as lost. The result can be held directly against hearts minus wounds.
  static int FullHearts(const HealthDisplay& display) {
    int full = 0;
    for (const auto& model : display.HeartModels()) full += model == display.fullMesh ? 1 : 0;
    return full;
  }
  // Walks the stamina displays in the scene and takes the first one on the asked side. It returns
  // null when that side has none, so callers assert the result before using it.
  StaminaDisplay* Stamina(bool playerOne) const {
    for (auto* display : platform::GameObject::FindObjectsOfType<StaminaDisplay>()) {
      if (display->isPlayerOne == playerOne) return display;
    }
    return nullptr;
  }

  Combat* fight_ = nullptr;
  Warrior* one_ = nullptr;
  Warrior* two_ = nullptr;
};

TEST_F(ArenaDisplayTest, BothHeartRowsFollowTheirFightersAndAWoundEmptiesTheLastHeart) {
  ASSERT_TRUE(fight_->healthDisplayOne && fight_->healthDisplayTwo);
  HealthDisplay& mine = *fight_->healthDisplayOne;
  HealthDisplay& theirs = *fight_->healthDisplayTwo;
  EXPECT_EQ(mine.warrior.get(), one_);
  EXPECT_EQ(theirs.warrior.get(), two_);
  const int hearts = HealthDisplay::HeartsFor(*two_->characterData());
  ASSERT_EQ(theirs.heartCount, hearts);
  ASSERT_EQ(mine.heartCount, HealthDisplay::HeartsFor(*one_->characterData()));
  // A fighter may enter the fight already wounded, so the expected count subtracts the wounds
  // carried in instead of assuming a full row.
  EXPECT_EQ(FullHearts(theirs), hearts - two_->characterData()->wounds);

  // Read before the blow, because TakeDamage changes the state that this count is compared with.
  const int woundsBefore = two_->characterData()->wounds;
  two_->TakeDamage();
  // A blow that kills ends the fight, and the loser's row is then hidden, so the count is only
  // checked on a survivor. With 3 hearts and no earlier wound, 2 full ones must remain.
  if (two_->IsAlive()) {
    EXPECT_EQ(FullHearts(theirs), hearts - woundsBefore - 1);
    const auto models = theirs.HeartModels();
    EXPECT_EQ(models.back(), theirs.emptyMesh) << "the row empties from its end";
  }
  EXPECT_EQ(FullHearts(mine), mine.heartCount - one_->characterData()->wounds) << "the other row is untouched";
}

// Die is called directly, without a blow. One frame is run before looking, and only the loser's
// row may disappear: hiding both would fail the second check.
TEST_F(ArenaDisplayTest, TheLosersHeartRowGoesWhenTheFightEnds) {
  two_->Die();
  engine_->RunFrames(1);
  EXPECT_FALSE(fight_->healthDisplayTwo->gameObject().activeSelf());
  EXPECT_TRUE(fight_->healthDisplayOne->gameObject().activeSelf());
}

TEST_F(ArenaDisplayTest, TheStaminaBarsTakeTheWidthOfTheirFightersBaseStamina) {
  StaminaDisplay* mine = Stamina(true);
  StaminaDisplay* theirs = Stamina(false);
  ASSERT_TRUE(mine && theirs);
  EXPECT_EQ(mine->warrior.get(), one_);
  EXPECT_EQ(theirs->warrior.get(), two_);
  // The expected width comes from the same static function that has its own table of cases below,
  // so this checks that the live bars apply it, not the formula itself.
  const float width = StaminaDisplay::WidthFor(two_->combatData()->baseStamina());
  // All three stage bars are resized together. The size is read as the distance between the two
  // offsets of the rectangle, and the height must stay at 14 whatever the width becomes.
  for (const auto* bar : {theirs->barNormal.get(), theirs->barTired.get(), theirs->barExhausted.get()}) {
    ASSERT_TRUE(bar);
    const auto* rect = bar->GetComponent<platform::RectTransform>();
    EXPECT_FLOAT_EQ(rect->offsetMax.x - rect->offsetMin.x, width);
    EXPECT_FLOAT_EQ(rect->offsetMax.y - rect->offsetMin.y, 14.0f) << "the bar keeps its height";
  }
  // A fresh fighter is neither tired nor exhausted: every stage shows and no label.
  EXPECT_TRUE(mine->barNormal->enabled());
  EXPECT_FALSE(mine->statusTextObject->activeSelf());
}

// The flash value jumps to 1 and falls evenly to 0 in half a second, which is 30 frames at 60 a
// second, or about 0.033 a frame. Each fighter has a separate value, so a wound to one must not
// light the other's edge.
TEST_F(ArenaDisplayTest, AWoundFlashesTheWoundedFightersEdgeForHalfASecond) {
  auto* flash = platform::GameObject::FindObjectOfType<WoundFlashEffect>();
  ASSERT_TRUE(flash);
  two_->TakeDamage();
  EXPECT_FLOAT_EQ(flash->flashTwo, 1.0f);
  EXPECT_FLOAT_EQ(flash->flashOne, 0.0f);
  engine_->RunFrames(15);  // a quarter second
  // Fifteen of the 30 frames leave 1 - 15/30 = 0.5. The tolerance of 0.02 is smaller than one
  // frame's step, so a fade that is a single frame off would fail.
  EXPECT_NEAR(flash->flashTwo, 0.5f, 0.02f);
  one_->TakeDamage();
  EXPECT_FLOAT_EQ(flash->flashOne, 1.0f);
  // Sixteen frames bring the first flash to 31 in all, one past its end, where an unclamped value
  // would be about -0.033. The second flash has run only 16 and still stands near 0.47.
  engine_->RunFrames(16);
  EXPECT_FLOAT_EQ(flash->flashTwo, 0.0f) << "it stops at nothing";
  EXPECT_GT(flash->flashOne, 0.0f);
}

// The hit event is raised by hand, so no damage is dealt and the outcome is exactly the one given.
// The fighter raising it is the one who was hit: an event from fighter two therefore reads as "You
// wounded the enemy".
TEST_F(ArenaDisplayTest, AWoundAndAKillAreToldOnTheStatusLineAndTraced) {
  ASSERT_TRUE(fight_->statusDisplayText);
  CombatStatusDisplayText& status = *fight_->statusDisplayText;
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  two_->OnTakeHit.Raise(*two_, AttackType::Power, ResultType::Wound, 5.0f);
  // Copied at once, since the later events write to the same line and the first message would
  // otherwise be lost to the checks.
  const std::string wound = status.text();
  one_->OnTakeHit.Raise(*one_, AttackType::Fast, ResultType::Hit, 5.0f);
  const std::string afterHit = status.text();
  one_->OnTakeHit.Raise(*one_, AttackType::Bash, ResultType::Kill, 5.0f);
  // Tracing goes off and the capture is closed before any check runs, so failure messages reach
  // the real output and later tests start without tracing.
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(wound, "You wounded the enemy with Power Attack!");
  EXPECT_EQ(afterHit, wound) << "a plain hit leaves the line";
  EXPECT_EQ(status.text(), "The enemy killed you with Shield Bash!");
  EXPECT_NE(out.find("status: You wounded the enemy with Power Attack!\n"), std::string::npos) << out;
  EXPECT_NE(out.find("status: The enemy killed you with Shield Bash!\n"), std::string::npos) << out;
}

// Ten seconds are 600 frames, and each wait of 590 stops just short of that. Without a restart the
// second message would vanish 10 frames after it was set; with it, the last 20 frames bring its
// age to 610 and the line is empty.
TEST_F(ArenaDisplayTest, TheStatusLineClearsTenSecondsAfterItWasSet) {
  CombatStatusDisplayText& status = *fight_->statusDisplayText;
  status.SetMessage("You fell off a cliff!");
  engine_->RunFrames(590);
  EXPECT_EQ(status.text(), "You fell off a cliff!");
  status.SetMessage("You fell off the platform!");
  engine_->RunFrames(590);
  EXPECT_EQ(status.text(), "You fell off the platform!") << "a new message restarts the clock";
  engine_->RunFrames(20);
  EXPECT_EQ(status.text(), "");
}

// The victim chooses the subject of the sentence and the kind of fall chooses its ending. "lava"
// has no ending of its own and falls back to the general one. Both falls are registered in one
// fight, and the second still replaces the first message.
TEST_F(ArenaDisplayTest, ADeadlyFallIsToldWithTheFallenFightersWords) {
  CombatStatusDisplayText& status = *fight_->statusDisplayText;
  fight_->RegisterCollisionDeath(two_->gameObject(), "cliff");
  EXPECT_EQ(status.text(), "The enemy fell off a cliff!");
  fight_->RegisterCollisionDeath(one_->gameObject(), "lava");
  EXPECT_EQ(status.text(), "You fell to your death!");
  // With a null victim the call must return without writing, so the previous message stays in
  // place; it is not cleared.
  status.RegisterCliffFall(nullptr, "platform");
  EXPECT_EQ(status.text(), "You fell to your death!") << "no victim, no message";
}

TEST_F(ArenaDisplayTest, ALandedBlowIsShownOnTheExchangePanelWhenCombatInfoIsOn) {
  ASSERT_TRUE(fight_->combatHitDisplay);
  CombatHitDisplay& panel = *fight_->combatHitDisplay;
  Player::GetPlayerData()->enableCombatInfo = true;
  // The opponent is idle while fighter one is in a power attack, so the exchange has only one
  // attacker. That is why the panel shows ">" with the attack's name on one side and a dash on the
  // other.
  two_->SetState(IWarrior::State::Idle);
  one_->attack.Reset(AttackType::Power);
  one_->SetState(IWarrior::State::Attacking);
  one_->attack.isLethal = true;
  fight_->ResolveHit(*one_, *two_);
  EXPECT_EQ(panel.dominanceLabel->text, ">");
  EXPECT_EQ(panel.playerOneAttackLabel->text, "Power");
  EXPECT_EQ(panel.playerTwoAttackLabel->text, "-");
  // Twenty frames, a third of a second, are enough for the fade in. The 300 frames after that
  // cover the three seconds of display and the fade out together.
  engine_->RunFrames(20);
  EXPECT_FLOAT_EQ(panel.canvasGroup->alpha, 1.0f) << "faded in";
  engine_->RunFrames(60 * 5);
  EXPECT_FLOAT_EQ(panel.canvasGroup->alpha, 0.0f) << "faded out after three seconds";
}

TEST_F(ArenaDisplayTest, WithCombatInfoOffNoExchangeIsShown) {
  CombatHitDisplay& panel = *fight_->combatHitDisplay;
  Player::GetPlayerData()->enableCombatInfo = false;
  // Emptied first, so that any text found afterwards could only have come from Show. The 20 frames
  // are the same wait that brings the panel to full alpha when combat info is on.
  panel.dominanceLabel->text = "";
  panel.Show(HitResultType::Beat, Winner::PlayerOne, AttackType::Power, AttackType::Fast, 1, 1);
  engine_->RunFrames(20);
  EXPECT_EQ(panel.dominanceLabel->text, "");
  EXPECT_FLOAT_EQ(panel.canvasGroup->alpha, 0.0f);
}

TEST_F(ArenaDisplayTest, ADominanceExchangeShowsBothRoundedDominances) {
  CombatHitDisplay& panel = *fight_->combatHitDisplay;
  Player::GetPlayerData()->enableCombatInfo = true;
  // Both values lie halfway between whole numbers and neither goes up: 4.5 is shown as 4 and 2.5
  // as 2, where rounding halves up would give 5 and 3.
  panel.Show(HitResultType::Dominance, Winner::PlayerOne, AttackType::Fast, AttackType::Fast, 4.5f, 2.5f);
  EXPECT_EQ(panel.playerOneDominanceLabel->text, "4");
  EXPECT_EQ(panel.playerTwoDominanceLabel->text, "2");
  EXPECT_TRUE(panel.playerOneDominancePanel->activeSelf());
  // Equal dominances are shown as an unopposed blow. The earlier numbers must be wiped and their
  // panel hidden, or the 4 and 2 of the last exchange would stay on screen beside the new one.
  panel.Show(HitResultType::Dominance, Winner::PlayerOne, AttackType::Fast, AttackType::Fast, 3.5f, 3.5f);
  EXPECT_EQ(panel.playerOneAttackLabel->text, "Fast");
  EXPECT_EQ(panel.playerTwoAttackLabel->text, "-");
  EXPECT_FALSE(panel.playerOneDominancePanel->activeSelf());
  EXPECT_EQ(panel.playerOneDominanceLabel->text, "");
}

TEST_F(ArenaDisplayTest, TheStartSoundPlaysAtTheStartOfPlayOnlyWithEffectsOn) {
  auto* start = platform::GameObject::FindObjectOfType<CombatStartSound>();
  ASSERT_TRUE(start && start->targetAudio);
  // The sound may still be running from the fight's own start, which would make the checks below
  // meaningless. The three calls then vary one condition at a time: Play with effects off, Over
  // with effects on, and Play with effects on.
  start->targetAudio->Stop();
  SoundManager::isSoundsOn = false;
  start->HandleStateChange(Gamestate::Play);
  EXPECT_FALSE(start->targetAudio->isPlaying()) << "the effects switch silences it";
  SoundManager::isSoundsOn = true;
  start->HandleStateChange(Gamestate::Over);
  EXPECT_FALSE(start->targetAudio->isPlaying());
  start->HandleStateChange(Gamestate::Play);
  EXPECT_TRUE(start->targetAudio->isPlaying());
}

TEST_F(ArenaDisplayTest, TheTitleNamesTheChoicesPlaceOrNothingInThePlainArena) {
  CombatSceneNameRenderer title;
  EXPECT_EQ(title.GetSceneName(), "") << "the plain arena has no title";
  CombatAdventureContext adventure;
  adventure.hasOverlay = adventure.hasLastChoice = true;
  // The random tag has no title in the name table, so the title has to come from the second tag. A
  // lookup that stopped at the first tag would find nothing.
  adventure.tags = {Adventure::Tag::CombatRandom, Adventure::Tag::CombatHillDawn};
  fight_->adventureOverride = adventure;
  EXPECT_EQ(title.GetSceneName(), "Lichen Hills");
}

// There is no choice to name the place here, so the title falls back on the scene name.
// NameFromScene returns it with a leading space, and the title must come out without it.
TEST_F(ArenaTest, AnArenaSceneWithoutAPlaceIsTitledByItsName) {
  FightUnderWay("Arena-DarkForest");
  CombatSceneNameRenderer title;
  EXPECT_EQ(title.GetSceneName(), "Dark Forest");
}

TEST_F(ArenaTest, AFightWithoutACauseRemovesItsTitleAtOnce) {
  StartGame();
  EnterArena();
  ASSERT_TRUE(Fight());
  engine_->RunFrames(1);
  // The fight's handle and a search of the scene are both checked, since clearing the handle alone
  // would leave the cover standing in the arena.
  EXPECT_FALSE(Fight()->sceneNameRenderer) << "no adventure, no cause: the title and its cover are gone";
  EXPECT_FALSE(platform::GameObject::FindObjectOfType<CombatSceneNameRenderer>());
}

TEST_F(ArenaTest, TheTestArenaShowsItsTitleForTestAndLiftsTheCover) {
  StartGame();
  // The title is traced while the arena is being entered, so the capture has to be open before
  // EnterArena and not merely before the first frame.
  testing::internal::CaptureStdout();
  platform::Trace::SetEnabled(true);
  EnterArena(Combat::kTestArenaScene);
  platform::Trace::SetEnabled(false);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("arena: Combat Proto | For Test\n"), std::string::npos) << out;
  ASSERT_TRUE(Fight() && Fight()->sceneNameRenderer);
  CombatSceneNameRenderer& title = *Fight()->sceneNameRenderer;
  EXPECT_FLOAT_EQ(title.background->color.a, 1.0f);
  // Only the background fades during these three seconds; the label keeps full alpha, so the title
  // stays readable over the uncovered arena.
  engine_->RunFrames(60 * 3);
  EXPECT_FLOAT_EQ(title.background->color.a, 0.0f) << "the cover is lifted";
  EXPECT_FLOAT_EQ(title.labelRoot->alpha, 1.0f);
  Fight()->StartCombat();
  engine_->RunFrames(30);
  // Asked through the fight again, because the reference taken above refers to an object that is
  // gone once play has begun.
  EXPECT_FALSE(Fight()->sceneNameRenderer) << "play removes the title";
}

// ---- the parts without a fight ---------------------------------------------------------------------------

TEST(StaminaDisplayLook, WidthsFollowBaseStaminaBetweenTheirLimits) {
  // Width stays at 20 up to a base of 14 and at 180 from 43.25. Between them it does not follow
  // one straight line: the 13 points from 14 to 27 add 60, and the next 13 add 80.
  const std::pair<float, float> cases[] = {{0, 20}, {14, 20}, {27, 80}, {40, 160}, {43.25f, 180}, {50, 180}};
  for (const auto& [base, width] : cases) EXPECT_FLOAT_EQ(StaminaDisplay::WidthFor(base), width) << base;
}

TEST(StaminaDisplayLook, EachStageShowsItsBarsFills) {
  // The arguments are base, current stamina, tired and exhausted. The expected fills fit stages
  // ending at 6, 15 and 30 for a base of 30, so 3 fills half of the lowest stage.
  const auto exhausted = StaminaDisplay::LookFor(30, 3, true, true);
  EXPECT_TRUE(exhausted.showExhausted);
  EXPECT_FALSE(exhausted.showTired || exhausted.showNormal);
  EXPECT_FLOAT_EQ(exhausted.exhaustedFill, 0.5f);
  EXPECT_STREQ(exhausted.label, "Exhausted");
  // A stage below the current one counts as full. Here 10.5 lies halfway between 6 and 15, so the
  // tired bar is half filled and the exhausted bar under it is whole.
  const auto tired = StaminaDisplay::LookFor(30, 10.5f, true, false);
  EXPECT_TRUE(tired.showExhausted && tired.showTired && !tired.showNormal);
  EXPECT_FLOAT_EQ(tired.tiredFill, 0.5f);
  EXPECT_FLOAT_EQ(tired.exhaustedFill, 1.0f);
  EXPECT_STREQ(tired.label, "Tired");
  const auto fresh = StaminaDisplay::LookFor(30, 22.5f, false, false);
  EXPECT_TRUE(fresh.showNormal && fresh.showTired && fresh.showExhausted);
  EXPECT_FLOAT_EQ(fresh.normalFill, 0.5f);
  EXPECT_STREQ(fresh.label, "");
}

// A base of 0 makes every stage zero wide, and a plain division would be 0/0, which is NaN. Each
// of the three conditions must give a real number instead, and the bar of the current stage must
// be empty.
TEST(StaminaDisplayLook, ABaseStaminaOfNothingShowsEmptyBars) {
  for (const auto& look : {StaminaDisplay::LookFor(0, 0, true, true), StaminaDisplay::LookFor(0, 0, true, false),
                           StaminaDisplay::LookFor(0, 0, false, false)}) {
    EXPECT_FALSE(std::isnan(look.normalFill) || std::isnan(look.tiredFill) || std::isnan(look.exhaustedFill));
    if (look.showNormal) {
      EXPECT_FLOAT_EQ(look.normalFill, 0.0f);
    }
  }
  EXPECT_FLOAT_EQ(StaminaDisplay::LookFor(0, 0, true, true).exhaustedFill, 0.0f);
  EXPECT_FLOAT_EQ(StaminaDisplay::LookFor(0, 0, true, false).tiredFill, 0.0f);
}

TEST(WoundFlashTexture, TheFadeRunsAcrossTheColumns) {
  const auto plain = WoundFlashEffect::MakeFadeTexture(5, 3, false);
  const auto inverse = WoundFlashEffect::MakeFadeTexture(5, 3, true);
  ASSERT_TRUE(plain && inverse);
  // Pixels take four bytes, row after row, with alpha last. In the 5 by 3 texture, pixel (4, 2)
  // starts at (2 * 5 + 4) * 4 = 56, so its alpha is byte 59, the last one.
  auto alpha = [](const platform::Texture& t, int x, int y) { return t.pixels()[(y * t.width() + x) * 4 + 3]; };
  EXPECT_EQ(plain->width(), 5);
  EXPECT_EQ(plain->height(), 3);
  EXPECT_EQ(alpha(*plain, 0, 0), 255);
  EXPECT_EQ(alpha(*plain, 4, 2), 0);
  // The middle of five columns is half of 255, which is 127.5 and is stored as 128. The row plays
  // no part in the fade.
  EXPECT_EQ(alpha(*plain, 2, 1), 128);
  EXPECT_EQ(alpha(*inverse, 0, 1), 0);
  EXPECT_EQ(alpha(*inverse, 4, 1), 255);
  EXPECT_EQ(plain->pixels()[0], 255) << "white";
  EXPECT_EQ(platform::Texture::FindMade(plain->path()), plain) << "drawn by its path while held";
  EXPECT_FALSE(WoundFlashEffect::MakeFadeTexture(0, 3, false));
}

TEST(StatusLineText, BlowsAndFallsReadAsSentences) {
  // The first argument is true when the player is the one who was hit, which swaps the subject of
  // the sentence. A plain hit gives an empty text, which is how the status line knows to stay as
  // it is.
  EXPECT_EQ(CombatStatusDisplayText::HitMessage(false, AttackType::CarefulPower, ResultType::Wound),
            "You wounded the enemy with Careful Power Attack!");
  EXPECT_EQ(CombatStatusDisplayText::HitMessage(false, AttackType::Fast, ResultType::Kill),
            "You killed the enemy with Fast Attack!");
  EXPECT_EQ(CombatStatusDisplayText::HitMessage(true, AttackType::CarefulFast, ResultType::Wound),
            "The enemy wounded you with Careful Attack!");
  EXPECT_EQ(CombatStatusDisplayText::HitMessage(true, AttackType::Power, ResultType::Hit), "");
  struct Fall {
    bool player;
    const char* kind;
    bool female;
    const char* text;
  };
  // "water" stands for any kind without its own ending. Only there does the enemy's sex matter,
  // choosing "his" or "her"; the named kinds ignore it, as the cliff row with a female enemy
  // shows.
  const Fall falls[] = {
      {true, "platform", false, "You fell off the platform!"}, {false, "platform", false, "The enemy fell off the platform!"},
      {true, "cliff", false, "You fell off a cliff!"},         {false, "cliff", true, "The enemy fell off a cliff!"},
      {true, "water", false, "You fell to your death!"},       {false, "water", false, "The enemy fell to his death!"},
      {false, "water", true, "The enemy fell to her death!"},
  };
  for (const auto& f : falls) EXPECT_EQ(CombatStatusDisplayText::FallMessage(f.player, f.kind, f.female), f.text);
}

TEST(ExchangeAdjustment, BashesAndEvenDominancesShowAsUnopposed) {
  struct Case {
    HitResultType in;
    Winner winner;
    AttackType one, two;
    float d1, d2;
    HitResultType out;
  };
  // A beat over a bash becomes unopposed, whichever side wins. A dominance result survives only if
  // the winner has the higher value: 4.5 against 2.5 stays when fighter one wins and becomes
  // unopposed when fighter two does. A draw passes through unchanged.
  const Case cases[] = {
      {HitResultType::Beat, Winner::PlayerOne, AttackType::Power, AttackType::Bash, 0, 0, HitResultType::Unopposed},
      {HitResultType::Beat, Winner::PlayerTwo, AttackType::Bash, AttackType::Fast, 0, 0, HitResultType::Unopposed},
      {HitResultType::Beat, Winner::PlayerOne, AttackType::Power, AttackType::Fast, 0, 0, HitResultType::Beat},
      {HitResultType::Dominance, Winner::PlayerOne, AttackType::Fast, AttackType::Fast, 3.5f, 3.5f, HitResultType::Unopposed},
      {HitResultType::Dominance, Winner::PlayerOne, AttackType::Fast, AttackType::Fast, 4.5f, 2.5f, HitResultType::Dominance},
      {HitResultType::Dominance, Winner::PlayerTwo, AttackType::Fast, AttackType::Fast, 4.5f, 2.5f, HitResultType::Unopposed},
      {HitResultType::Dominance, Winner::PlayerTwo, AttackType::Fast, AttackType::Fast, 1, 2, HitResultType::Dominance},
      {HitResultType::Draw, Winner::None, AttackType::Fast, AttackType::Fast, 1, 1, HitResultType::Draw},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CombatHitDisplay::Adjusted(c.in, c.winner, c.one, c.two, c.d1, c.d2), c.out)
        << static_cast<int>(c.in) << " " << c.d1 << " " << c.d2;
  }
}

TEST(ArenaTitleNames, SceneNamesReadAsWords) {
  // The part up to the dash is dropped and each capital gets a space before it, including the
  // first, hence the leading space.
  EXPECT_EQ(CombatSceneNameRenderer::NameFromScene("Arena-DarkForest"), " Dark Forest");
  EXPECT_EQ(CombatSceneNameRenderer::sceneNames().at(Adventure::Tag::CombatHillDawn), "Lichen Hills");
  EXPECT_EQ(CombatSceneNameRenderer::sceneNames().at(Adventure::Tag::CombatSmallVillage), "Village");
  EXPECT_FALSE(CombatSceneNameRenderer::sceneNames().contains(Adventure::Tag::CombatRandom));
}

}  // namespace
}  // namespace kelvard::test
