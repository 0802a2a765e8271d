/*
 * Drives the news manager and its panel inside a running engine, from the arrival of a list to
 * what ends up in the save. A test hands over messages with Deliver, opens one through the
 * manager, presses things through View, and then compares the manager's id lists with the saved
 * record. Read and used ids are kept apart from the messages, so a list delivered later is sorted
 * and marked from them. Many tests put the player on an adventure before delivering, because an
 * idle player at home can have the panel opened by the delivery itself. The later tests cover
 * fetch timing, Escape shared with the pause menu, pictures and the move from older settings.
 */
#include <gtest/gtest.h>

#include "career/Home.h"
#include "career/Region.h"
#include "online/NewsTestSupport.h"
#include "online/PriorityMessageButton.h"
#include "platform/engine/Input.h"
#include "platform/engine/InputSteps.h"
#include "platform/engine/Time.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"
#include "presentation/ScreenManager.h"

namespace kelvard::test {
namespace {

using Priority = PriorityMessage::Priority;

TEST_F(NewsTest, ShowingMarksReadOnceAndTheSavedRecordHoldsTheId) {
  Deliver({Message("a"), Message("b")});
  // Neither message is Important, so the delivery leaves the panel closed and the first opening is
  // the explicit call below.
  ASSERT_FALSE(PanelShown());
  Manager()->ShowDefaultMessage();
  Manager()->ShowDefaultMessage();  // the first unread message is now b
  Manager()->CurrentMessageIndex = 0;
  // Message a is shown a second time here. Both id lists below must still name it once, in the
  // order of first showing.
  Manager()->ShowMessage(Manager()->messages[0]);
  EXPECT_TRUE(PanelShown());
  EXPECT_TRUE(Manager()->IsOpen);
  EXPECT_FALSE(ScreenManager::RenderOnGUI) << "the panel holds the drawing lock";
  EXPECT_EQ(Manager()->ReadMessageIds, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SaveManager::LocalSave()->readMessages.read, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(View().titleLabel->text, "Title a");
  View().Close();
  EXPECT_FALSE(Manager()->IsOpen);
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
  EXPECT_FALSE(Manager()->canvas->enabled());
}

// Three rules are tried in turn. In the second case the sorted list is low, d, because Low ranks
// above Default, yet d is picked: the second rule passes over Low messages. In the last case no
// rule but the third fits, so even a Low message is shown.
TEST_F(NewsTest, TheDefaultMessageIsTheFirstUnreadImportantThenUnreadNotLowThenTheFirst) {
  struct Case {
    std::vector<PriorityMessage> list;
    std::vector<std::string> read;
    std::string picked;
  } cases[] = {
      {{Message("d"), Message("i1", Priority::Important), Message("i2", Priority::Important)}, {}, "i1"},
      {{Message("low", Priority::Low), Message("d")}, {}, "d"},
      {{Message("low", Priority::Low), Message("d")}, {"d"}, "d"},  // read first in the order
      {{Message("low", Priority::Low)}, {}, "low"},
  };
  m_.player->playerData->playerState = PlayerData::State::Adventure;  // no opening by itself
  for (Case& c : cases) {
    // The ids have to be in place before Deliver, since the list is sorted and marked from them as
    // it arrives. Assigning them also wipes what the previous case recorded when it showed its
    // message.
    Manager()->ReadMessageIds = c.read;
    Deliver(c.list);
    Manager()->ShowDefaultMessage();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(View().message->id, c.picked);
    // The index must follow the pick and not just the view. For the list low, d it has to be 1, or
    // the next step would start from the wrong place.
    EXPECT_EQ(Manager()->messages[static_cast<std::size_t>(Manager()->CurrentMessageIndex)].id, c.picked);
    View().Close();
  }
}

// Each row after the first breaks one condition of being idle at home, and the Important message
// must then stay closed although it is unread.
TEST_F(NewsTest, TheMostPressingMessageOpensByItselfOnlyWhenThePlayerIsIdleAtHome) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool opens;
  } cases[] = {
      {"idle at home", [] {}, true},
      {"on an adventure", [this] { m_.player->playerData->playerState = PlayerData::State::Adventure; }, false},
      {"in another region", [] { Region::current = RegionId::Thickwood; }, false},
      {"with the overlay open", [] { AdventureManager::Instance()->SetAdventureState(AdventureManager::State::Adventure); },
       false},
  };
  for (Case& c : cases) {
    // The first case shows imp and so marks it read. Without this reset the later cases would stay
    // closed for that reason, and would pass without testing their own condition.
    Manager()->ReadMessageIds.clear();
    // The condition is arranged before the delivery because the panel is checked straight after
    // it, with no frame run in between.
    c.arrange();
    Deliver({Message("d"), Message("imp", Priority::Important)});
    EXPECT_EQ(PanelShown(), c.opens) << c.name;
    if (PanelShown()) {
      EXPECT_EQ(View().message->id, "imp") << c.name;
      View().Close();
    }
    // All three conditions go back to idle at home, whichever one the row changed, so that the
    // next row differs from it in a single point.
    m_.player->playerData->playerState = PlayerData::State::Home;
    Region::current = RegionId::Home;
    AdventureManager::Instance()->SetAdventureState(AdventureManager::State::Closed);
    if (PanelShown()) View().Close();
  }
  // The player is idle at home again at this point, so the panel staying closed is due to the
  // priority of d and not to the place.
  Manager()->ReadMessageIds.clear();
  Deliver({Message("d")});
  EXPECT_FALSE(PanelShown()) << "only an unread Important message opens by itself";
}

// The walk goes through indices 0, 1 and 2. Previous is hidden at the first, Next at the last, and
// both show in the middle.
TEST_F(NewsTest, StepsAndTheirButtons) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Deliver({Message("a"), Message("b"), Message("c")});
  Manager()->ShowDefaultMessage();
  EXPECT_FALSE(Shown(View().previousButton));
  EXPECT_TRUE(Shown(View().nextButton));
  Manager()->NextMessage();
  EXPECT_TRUE(Shown(View().previousButton));
  EXPECT_TRUE(Shown(View().nextButton));
  Manager()->NextMessage();
  EXPECT_EQ(View().message->id, "c");
  EXPECT_FALSE(Shown(View().nextButton));
  Manager()->NextMessage();
  EXPECT_FALSE(PanelShown()) << "stepping past the last message closes the panel";
  // Going back after the panel closed past the end lands on c, not on b, so the step past the last
  // message counts as a step of its own.
  Manager()->PreviousMessage();
  EXPECT_TRUE(PanelShown());
  EXPECT_EQ(View().message->id, "c");

  Deliver({Message("only")});
  Manager()->ShowDefaultMessage();
  EXPECT_FALSE(Shown(View().previousButton));
  EXPECT_FALSE(Shown(View().nextButton));
}

// The panel stays open while its list is replaced, so the index, the buttons and the shown message
// all have to be brought into line with the new list.
TEST_F(NewsTest, AShorterListArrivingWhileThePanelIsOpenKeepsTheStepsInsideIt) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Deliver({Message("a"), Message("b"), Message("c")});
  Manager()->ShowDefaultMessage();
  Manager()->NextMessage();
  Manager()->NextMessage();
  ASSERT_EQ(Manager()->CurrentMessageIndex, 2);
  Deliver({Message("x")});
  EXPECT_TRUE(PanelShown());
  // Index 2 was valid for three messages but lies outside a list of one, so it is pulled back to
  // 0.
  EXPECT_EQ(Manager()->CurrentMessageIndex, 0);
  EXPECT_FALSE(Shown(View().nextButton));
  EXPECT_FALSE(Shown(View().previousButton));
  // Stepping back at index 0 must not take the index to -1. If it did, the following step would
  // arrive at 0 and leave the panel shown instead of closing it.
  Manager()->PreviousMessage();
  Manager()->NextMessage();
  EXPECT_FALSE(PanelShown());

  Deliver({Message("a"), Message("b"), Message("c")});
  // Messages a, b and c were shown above and count as read, so the pick falls to the first entry,
  // a, and one step reaches b.
  Manager()->ShowDefaultMessage();
  Manager()->NextMessage();
  ASSERT_EQ(View().message->id, "b");
  Manager()->ReadMessageIds.push_back("x");
  Deliver({Message("c"), Message("b"), Message("x")});  // read ones first: x, b, then c
  EXPECT_EQ(Manager()->CurrentMessageIndex, 1) << "the shown message keeps its place in the new list";
  Deliver({});
  EXPECT_FALSE(PanelShown()) << "an empty list closes the panel";
  EXPECT_FALSE(Manager()->IsOpen);
}

// Follows one reward through payment, a repeated tap, the stored save and a second delivery of the
// same message.
TEST_F(NewsTest, AnEpicPointsMessagePaysOnceAndTheSaveThatPaysHoldsTheUse) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Deliver({Reward("gift", "25")});
  const int before = epic();
  Manager()->ShowDefaultMessage();
  ASSERT_TRUE(Shown(View().actionButton));
  View().Action();
  EXPECT_EQ(epic(), before + 25);
  EXPECT_FALSE(Shown(View().actionButton)) << "epic points are single use";
  // The call goes straight to the view although the button is hidden, so the refusal has to come
  // from the action itself and not from the missing button.
  View().Action();  // a second tap
  EXPECT_EQ(epic(), before + 25);
  EXPECT_EQ(Manager()->ConsumedActionIds, (std::vector<std::string>{"gift"}));
  // Paying saved once; that save already names the use, so a stop after it cannot pay again.
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored);
  // This test makes no save call of its own. The points and the used id are read from one stored
  // record, which shows that they were written together.
  EXPECT_EQ(stored->playerData->epicPoints, before + 25);
  EXPECT_EQ(stored->consumedMessageActions.consumed, (std::vector<std::string>{"gift"}));

  // Shown again from a fresh fetch: no button, nothing to collect.
  View().Close();
  Deliver({Reward("gift", "25")});
  Manager()->ShowDefaultMessage();
  EXPECT_FALSE(Shown(View().actionButton));
  View().Action();
  EXPECT_EQ(epic(), before + 25);
}

// The last amount is a valid int. It is refused because adding it to a balance above zero would
// leave the 32-bit range; on a balance of 0 it would be a grant, so this row relies on the player
// owning some points.
TEST_F(NewsTest, EpicAmountsThatAreNoGrantPayNothingButCountAsUsed) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  for (const char* amount : {"ten", "0", "-40", "2147483647"}) {
    // Each amount gets its own id. With a shared one, the use recorded for the first amount would
    // block the others before their text was looked at.
    const std::string id = std::string("bad-") + amount;
    Deliver({Reward(id, amount)});
    const int before = epic();
    Manager()->ShowDefaultMessage();
    View().Action();
    EXPECT_EQ(epic(), before) << amount;
    EXPECT_EQ(Manager()->ConsumedActionIds.back(), id) << amount;
    View().Close();
  }
}

TEST_F(NewsTest, ARepeatableLinkKeepsItsButtonAndEachUseCounts) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  PriorityMessage link = Message("saga");
  link.actionType = PriorityMessage::ActionType::Weblink;
  link.actionData = "http://127.0.0.1:9/saga";  // nothing answers: the opener just starts
  PriorityMessage bad = Message("bad");
  bad.actionType = PriorityMessage::ActionType::Weblink;
  bad.actionData = "file:///etc/passwd";
  int uses = 0;
  // The subscription is declared after the counter it refers to, so it is destroyed first and no
  // event can reach a counter that is gone.
  platform::EventSubscription<PriorityMessage&> counted(PriorityMessageView::ActionConsumed, [&](PriorityMessage&) { ++uses; });
  // The Unix command true does nothing and succeeds, so the link action runs its whole path
  // without starting a browser.
  platform::OS::SetUrlOpener("true");
  // The opener is a static setting that outlives the test. A destructor puts it back even if the
  // test is left early.
  struct Restore {
    ~Restore() { platform::OS::SetUrlOpener("xdg-open"); }
  } restore;
  Deliver({link, bad});
  Manager()->ShowDefaultMessage();
  View().Action();
  View().Action();
  EXPECT_TRUE(Shown(View().actionButton));
  EXPECT_EQ(uses, 2);
  // The two lists differ on purpose: the manager's list gains an entry with each use, while the
  // saved one holds the id once.
  EXPECT_EQ(Manager()->ConsumedActionIds, (std::vector<std::string>{"saga", "saga"}));
  EXPECT_EQ(SaveManager::LocalSave()->consumedMessageActions.consumed, (std::vector<std::string>{"saga"}));
  Manager()->NextMessage();
  EXPECT_EQ(View().message->id, "bad");
  EXPECT_FALSE(Shown(View().actionButton)) << "only web addresses are offered";
}

// Reading and using are separate steps here: a is first shown and closed, and is used only at its
// second showing.
TEST_F(NewsTest, HideConsumedMovesOnAndTheUsedMessageLeavesTheList) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  PriorityMessage a = Reward("a", "5");
  a.hideConsumed = true;
  a.hideRead = true;  // cleared by hideConsumed: a stays after it was read
  PriorityMessage b = Message("b");
  b.hideConsumed = true;
  b.actionType = PriorityMessage::ActionType::None;
  Deliver({a, b});
  Manager()->ShowDefaultMessage();
  View().Close();
  EXPECT_EQ(Manager()->MessageCount(), 2) << "read, not used: it stays";
  // The default pick would now be b, the first unread message, so a has to be shown by hand.
  Manager()->CurrentMessageIndex = 0;
  Manager()->ShowMessage(Manager()->messages[0]);
  ASSERT_EQ(View().message->id, "a");
  View().Action();
  EXPECT_EQ(View().message->id, "b") << "moved on to the next message";
  View().Close();
  // Only a is gone. b also has hideConsumed, but with no action it was never used, and being read
  // does not remove it.
  ASSERT_EQ(Manager()->MessageCount(), 1);
  EXPECT_EQ(Manager()->messages[0].id, "b");
}

TEST_F(NewsTest, UnreadCountAndTheHomeButton) {
  auto& object = platform::GameObject::Create("NewsButton");
  auto& buttonObject = platform::GameObject::Create("Button");
  // The button hangs below the object that holds the component. The component can therefore switch
  // the button off and still be active to switch it on again when messages arrive.
  buttonObject.transform().SetParent(&object.transform());
  auto& generic = buttonObject.AddComponent<GenericButton>();
  auto& badge = platform::GameObject::Create("Badge");
  badge.transform().SetParent(&buttonObject.transform());
  auto& count = badge.AddComponent<platform::TextMesh>();
  // The component is added while its object is off, and the object goes on once the three
  // references are set, so it does not start with empty ones.
  object.SetActive(false);
  auto& home = object.AddComponent<PriorityMessageButton>();
  home.button = platform::Ref<GenericButton>(generic);
  home.unreadLabel = platform::Ref<platform::TextMesh>(count);
  home.unreadLabelBackground = platform::Ref<platform::GameObject>(badge);
  object.SetActive(true);
  engine_->RunFrames(1);
  EXPECT_FALSE(buttonObject.activeSelf()) << "no messages, no button";

  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Manager()->ReadMessageIds = {"read"};
  Deliver({Message("read"), Message("low", Priority::Low), Message("d")});
  // One of three counts: read is already read, low is unread but has Low priority, and d is left.
  EXPECT_EQ(Manager()->UnreadMessageCount(), 1);
  EXPECT_TRUE(buttonObject.activeSelf());
  EXPECT_TRUE(badge.activeSelf());
  EXPECT_EQ(count.text, "1");

  generic.OnButtonPress.Raise(generic);
  ASSERT_TRUE(PanelShown());
  EXPECT_EQ(View().message->id, "d");
  View().Close();
  // Showing d marked it read. The unread Low message is still in the list but is not counted, so
  // the count is 0 and the badge goes.
  EXPECT_FALSE(badge.activeSelf()) << "the badge follows the close";
}

// The clock is set by hand, and lastLoaded tells whether a fetch began: it takes the current time
// if so and keeps its value if not.
TEST_F(NewsTest, FetchesOnHomeLoadAtMostEvery500SecondsAndAfterAConflictOnceTheRunIsOldEnough) {
  // The default config points the game API at nothing, so each fetch fails cleanly.
  const auto loadHomeAt = [this](float seconds) {
    platform::Time::realtimeSinceStartup = seconds;
    Manager()->HandleLoadHome();
    return Manager()->lastLoaded;
  };
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  // Only 10 s of the run have passed, less than the interval, so the first load follows a rule of
  // its own and is not measured from zero.
  EXPECT_FLOAT_EQ(loadHomeAt(10), 10) << "the first home load of a run fetches";
  // 110 - 10 is 100 s, too soon. At 610 the gap is 600 s and a fetch begins.
  EXPECT_FLOAT_EQ(loadHomeAt(110), 10);
  EXPECT_FLOAT_EQ(loadHomeAt(610), 610);
  SaveManager::SyncConflicted.Raise();
  // The conflict sets the time back to 0 but fetches nothing by itself. At 620 the gap is then 620
  // s, although the last fetch was 10 s earlier.
  EXPECT_FLOAT_EQ(Manager()->lastLoaded, 0);
  EXPECT_FLOAT_EQ(loadHomeAt(620), 620) << "past 500 s of the run, the next home load fetches";
  SaveManager::IdentityChanged.Raise();
  EXPECT_FLOAT_EQ(Manager()->lastLoaded, platform::Time::realtimeSinceStartup) << "a new identity fetches at once";
  // The fetch has to end before the list is checked. Otherwise the count would be 0 merely because
  // no reply had been handled yet.
  EXPECT_TRUE(RunUntilReal(*engine_, [this] { return Manager()->loadRoutineHandle == 0; }, 30));
  EXPECT_EQ(Manager()->MessageCount(), 0) << "a failed fetch leaves the list";
}

// Closes the panel in three ways that do not go through its own close call. The counter checks for
// the first two that Closed is raised once per closing.
TEST_F(NewsTest, EscapeASceneChangeOrAHiddenCanvasClosesThePanel) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Deliver({Message("a")});
  int closes = 0;
  platform::EventSubscription<PriorityMessageView&> closed(PriorityMessageView::Closed, [&](PriorityMessageView&) { ++closes; });
  Manager()->ShowDefaultMessage();
  platform::InputSteps::Key(engine_->engine(), platform::KeyCode::Escape);
  engine_->RunFrames(3);
  EXPECT_FALSE(PanelShown());
  EXPECT_EQ(closes, 1);

  Manager()->ShowDefaultMessage();
  // The canvas is switched off from outside, without telling the manager, which has to notice
  // within a frame and give back the drawing lock.
  Manager()->canvas->gameObject().SetActive(false);
  engine_->RunFrames(1);
  EXPECT_FALSE(Manager()->IsOpen);
  EXPECT_EQ(closes, 2);
  Manager()->canvas->gameObject().SetActive(true);

  Manager()->ShowDefaultMessage();
  platform::SceneManager::LoadScene("Empty");
  engine_->RunFrames(3);
  EXPECT_FALSE(Manager()->IsOpen);
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
  EXPECT_NE(Manager(), nullptr) << "the manager outlives the scene";
}

// The pause menu comes before the news panel on the game manager, as in the
// game, or after it: one Escape does the same either way.
class NewsOverPauseMenuTest : public NewsTest, public testing::WithParamInterface<bool> {
 protected:
  // One of two paths adds the menu. With a true parameter the BeforeNews hook does it during the
  // base set-up; with false it is added here, once that set-up is done.
  void SetUp() override {
    NewsTest::SetUp();
    if (!PauseMenuFirst()) AddPauseMenu();
  }
  void BeforeNews() override {
    if (PauseMenuFirst()) AddPauseMenu();
  }
  bool PauseMenuFirst() const { return GetParam(); }
  static void AddPauseMenu() {
    auto* pause = platform::GameObject::Instantiate("UI/PauseMenu");
    // A fatal assertion leaves this helper alone, not its caller. GoogleTest still skips the test
    // body when set-up has recorded a fatal failure.
    ASSERT_NE(pause, nullptr);
    // The test loads another scene after set-up, which would otherwise take the menu with it.
    platform::GameObject::DontDestroyOnLoad(*pause);
  }
};

TEST_P(NewsOverPauseMenuTest, OneEscapeClosesThePanelAndDoesNotAlsoPause) {
  platform::SceneManager::LoadScene("Empty");  // the title and loader scenes never pause
  engine_->RunFrames(3);
  m_.game->SetState(Gamestate::Play);
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Deliver({Message("a")});
  engine_->RunFrames(2);
  Manager()->ShowDefaultMessage();
  engine_->RunFrames(1);
  platform::InputSteps::Key(engine_->engine(), platform::KeyCode::Escape);
  // Several frames are run so that a pause arriving a frame after the close would be caught too.
  engine_->RunFrames(3);
  EXPECT_FALSE(PanelShown());
  EXPECT_FALSE(Game::IsPaused());
  // This press proves that the menu does listen to Escape, so the missing pause above was not
  // caused by a menu that never reacts.
  platform::InputSteps::Key(engine_->engine(), platform::KeyCode::Escape);
  engine_->RunFrames(3);
  EXPECT_TRUE(Game::IsPaused()) << "the next Escape pauses";
}

// Bool() runs the test with false and with true. The function turns the value into a readable
// suffix, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EitherOrder, NewsOverPauseMenuTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "PauseMenuFirst" : "PauseMenuLast");
                         });

TEST_F(NewsTest, ASecondManagerRemovesItself) {
  PriorityMessageManager* first = Manager();
  // A Ref tests false once its object is destroyed, which is what the last check relies on. A
  // plain pointer would be left dangling.
  const platform::Ref<platform::GameObject> second(platform::GameObject::Instantiate("UI/NewsPanel"));
  ASSERT_TRUE(second);
  engine_->RunFrames(2);
  EXPECT_EQ(Manager(), first);
  EXPECT_FALSE(second) << "destroyed at the end of its first frame";
}

TEST_F(NewsTest, ShippedPicturesComeOnlyFromTheDataRootAndKeepTheirProportion) {
  EXPECT_FLOAT_EQ(PriorityMessageView::PictureHeight(512, 256), 50);
  // A width of 0 leaves no proportion to work out, and the answer is then a fixed 200.
  EXPECT_FLOAT_EQ(PriorityMessageView::PictureHeight(0, 64), 200);
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  PriorityMessage shipped = Message("ship");
  shipped.imageResourcePath = "News/longship";
  PriorityMessage outside = Message("out");
  outside.imageResourcePath = "../../etc/passwd";
  PriorityMessage missing = Message("none");
  missing.imageResourcePath = "News/no_such_picture";
  Deliver({shipped, outside, missing});
  Manager()->ShowDefaultMessage();
  const auto& image = View().image;
  // The picture does not appear at once, so frames are run until its object is switched on.
  ASSERT_TRUE(RunUntilReal(*engine_, [&image] { return image->gameObject().activeSelf(); }));
  EXPECT_EQ(image->gameObject().GetComponent<platform::RectTransform>()->size().y * 2,
            image->gameObject().GetComponent<platform::RectTransform>()->size().x);
  for (int i = 0; i < 2; ++i) {
    Manager()->NextMessage();
    // The condition never comes true, so this always waits the full time, giving a wrong picture
    // the chance to appear. The result is ignored for that reason.
    RunUntilReal(*engine_, [] { return false; }, 0.3);
    EXPECT_FALSE(image->gameObject().activeSelf()) << View().message->id;
  }
}

TEST_F(NewsTest, TheSavedListsComeBackAfterARestartAndTheOldestFormatMigrates) {
  m_.player->playerData->playerState = PlayerData::State::Adventure;
  Deliver({Reward("gift", "10"), Message("b")});
  Manager()->ShowDefaultMessage();
  View().Action();
  SaveManager::Save(false);
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored);
  // Message b was delivered but not shown, so only gift is in the read list.
  EXPECT_EQ(stored->readMessages.read, (std::vector<std::string>{"gift"}));
  EXPECT_EQ(stored->consumedMessageActions.consumed, (std::vector<std::string>{"gift"}));

  // The oldest format is one comma-separated string per list. The empty piece between the two
  // commas is dropped.
  platform::PlayerSettings::SetString("readPriorityMessages", "x,,y");
  platform::PlayerSettings::SetString("consumedActions", "z");
  PriorityMessageManager::MigrateSaveManager();
  // The migrated ids replace the saved ones: gift, stored above, is in neither list any more.
  EXPECT_EQ(SaveManager::LocalSave()->readMessages.read, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(SaveManager::LocalSave()->consumedMessageActions.consumed, (std::vector<std::string>{"z"}));
  // The manager works on its own copy of the ids, which takes over the migrated ones only when it
  // is loaded again from the save.
  Manager()->InitSyncV2();
  EXPECT_EQ(Manager()->ReadMessageIds, (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace kelvard::test
