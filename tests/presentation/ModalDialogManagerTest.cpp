/*
 * Checks the modal dialog from request to close. ShowPopup only queues a request; the next frame
 * shows it, locks ScreenManager::RenderOnGUI and starts a fade in real time. Pressing a button
 * runs its action and then either shows the next request at once or hides the dialog and unlocks
 * the GUI. Requests may come from any thread, while the tests show and press on the main thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PresentationTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GuiQuery.h"
#include "presentation/ModalDialogManager.h"
#include "presentation/ScreenManager.h"

using namespace platform;

namespace kelvard {
namespace {

class ModalDialogManagerTest : public test::PresentationTest {
 protected:
  // If the template or its component is not found, dialogs stays null, which is why each test
  // starts by asserting on it.
  ModalDialogManagerTest() {
    GameObject* root = GameObject::Instantiate("UI/ModalDialog");
    if (root) dialogs = root->GetComponent<ModalDialogManager>();
  }

  bool Shows(const std::string& text) { return GuiQuery::IsTextVisible(text); }
  float Alpha() { return dialogs->canvasGroup->alpha; }

  ModalDialogManager* dialogs = nullptr;
};

TEST_F(ModalDialogManagerTest, TemplateWiresEveryReferenceAndStartsHidden) {
  ASSERT_NE(dialogs, nullptr);
  EXPECT_EQ(ModalDialogManager::Instance(), dialogs);
  // The references are set in the template and not in code, so an entry missing there would
  // otherwise surface only when a popup uses it.
  for (bool set : {static_cast<bool>(dialogs->canvas), static_cast<bool>(dialogs->canvasGroup),
                   static_cast<bool>(dialogs->popupPanelRoot), static_cast<bool>(dialogs->titleLabel),
                   static_cast<bool>(dialogs->messageLabel), static_cast<bool>(dialogs->primaryButton),
                   static_cast<bool>(dialogs->primaryButtonText), static_cast<bool>(dialogs->secondaryButton),
                   static_cast<bool>(dialogs->secondaryButtonText), static_cast<bool>(dialogs->tertiaryButton),
                   static_cast<bool>(dialogs->tertiaryButtonText)}) {
    EXPECT_TRUE(set);
  }
  Frames(2);
  EXPECT_FALSE(dialogs->IsVisible());
  EXPECT_FALSE(dialogs->IsPopupVisible());
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
}

TEST_F(ModalDialogManagerTest, APopupShowsAtTheNextFrameLocksTheGuiAndFadesInRealTime) {
  ASSERT_NE(dialogs, nullptr);
  Time::timeScale = 0;  // paused: the fade still runs
  dialogs->ShowPopup("Lost connection", "The cloud could not be reached.", "Retry", {});
  // Still hidden, as the request has only been queued.
  EXPECT_FALSE(dialogs->IsVisible());
  Frames(1);
  EXPECT_TRUE(dialogs->IsVisible());
  EXPECT_TRUE(dialogs->IsPopupVisible());
  EXPECT_FALSE(ScreenManager::RenderOnGUI);
  // The first frame already adds a step of 0.05. At that pace ten frames give about 0.5, inside
  // the range checked below, and twenty reach 1.
  EXPECT_FLOAT_EQ(Alpha(), 0.05f);
  EXPECT_TRUE(Shows("Lost connection"));
  EXPECT_TRUE(Shows("The cloud could not be reached."));
  EXPECT_TRUE(Shows("Retry"));
  // Only the primary button has a caption: the others are not there to press.
  EXPECT_FALSE(dialogs->secondaryButton->gameObject().activeSelf());
  EXPECT_FALSE(dialogs->tertiaryButton->gameObject().activeSelf());

  Frames(9);  // 0.15 s
  EXPECT_GT(Alpha(), 0.4f);
  EXPECT_LT(Alpha(), 0.7f);
  Frames(10);
  EXPECT_FLOAT_EQ(Alpha(), 1.0f);
}

TEST_F(ModalDialogManagerTest, ShowingAPopupWritesATraceLine) {
  ASSERT_NE(dialogs, nullptr);
  Trace::SetEnabled(true);
  dialogs->ShowPopup("Save conflict", "Game data has changed.", "RELOAD", {});
  // Capturing starts after the request, so the line found must have been written when the popup
  // was shown.
  testing::internal::CaptureStdout();
  Frames(1);
  const std::string out = testing::internal::GetCapturedStdout();
  Trace::SetEnabled(false);
  EXPECT_NE(out.find("dialog: Save conflict\n"), std::string::npos) << out;
}

TEST_F(ModalDialogManagerTest, TwoRequestsShowOneAfterTheOtherWithoutUnlockingInBetween) {
  ASSERT_NE(dialogs, nullptr);
  std::vector<std::string> ran;
  dialogs->ShowPopup("First", "one", "OK", [&] { ran.push_back("first ok"); }, "Cancel", [&] { ran.push_back("cancel"); });
  dialogs->ShowPopup("Second", "two", "Fine", {});
  Frames(1);
  EXPECT_TRUE(Shows("First"));
  EXPECT_TRUE(Shows("Cancel"));
  EXPECT_FALSE(Shows("Second"));

  // No frame runs between this press and the checks on the second popup, so the replacement must
  // happen within the press itself.
  ASSERT_TRUE(GuiQuery::Press("Cancel"));
  EXPECT_EQ(ran, std::vector<std::string>{"cancel"});
  // The second replaces the first at once, fading from a quarter.
  EXPECT_TRUE(dialogs->IsVisible());
  EXPECT_EQ(dialogs->titleLabel->text, "Second");
  EXPECT_FLOAT_EQ(Alpha(), 0.25f);
  EXPECT_FALSE(dialogs->secondaryButton->gameObject().activeSelf());
  EXPECT_FALSE(ScreenManager::RenderOnGUI);
  // The handover must not add a second lock; the count of 1 is what lets the single close below
  // unlock the GUI.
  EXPECT_EQ(ScreenManager::RenderOnGUI.lockCount(), 1);

  Frames(1);
  ASSERT_TRUE(GuiQuery::Press("Fine"));  // no action: only closes
  EXPECT_FALSE(dialogs->IsVisible());
  EXPECT_FALSE(dialogs->IsPopupVisible());
  EXPECT_FALSE(dialogs->popupPanelRoot->activeSelf());
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
  Frames(1);
  EXPECT_FALSE(Shows("Second"));
  EXPECT_FALSE(GuiQuery::Press("Fine"));
}

TEST_F(ModalDialogManagerTest, AnActionThatAsksForAPopupHasItShownAtOnce) {
  ASSERT_NE(dialogs, nullptr);
  // The action queues a new request while the dialog is closing. The queue therefore has to be
  // looked at after the action has run, or the new popup would have to wait for a later frame.
  dialogs->ShowPopup("Save conflict", "Game data has changed.", "RELOAD", [&] {
    dialogs->ShowPopup("Game Loaded", "You will now be taken back to title menu.", "OK", {});
  });
  Frames(1);
  ASSERT_TRUE(GuiQuery::Press("RELOAD"));
  EXPECT_TRUE(dialogs->IsVisible());
  EXPECT_EQ(dialogs->titleLabel->text, "Game Loaded");
  EXPECT_FALSE(ScreenManager::RenderOnGUI);
}

TEST_F(ModalDialogManagerTest, ClosingReleasesALockAnotherScreenHeld) {
  ASSERT_NE(dialogs, nullptr);
  ScreenManager::RenderOnGUI = false;  // a pause menu is open
  dialogs->ShowPopup("QUIT", "Are you sure you want to quit?", "QUIT", {}, "Cancel", {});
  Frames(1);
  ASSERT_TRUE(GuiQuery::Press("Cancel"));
  // Closing does not just undo the popup's own lock, it clears the other one too. A screen that is
  // still open cannot rely on its lock after a popup has closed.
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
}

TEST_F(ModalDialogManagerTest, TertiaryButtonLogsThenRunsItsAction) {
  ASSERT_NE(dialogs, nullptr);
  test::LogCapture log;
  bool ran = false;
  // After the title and message come pairs of caption and action, in the order primary, secondary,
  // tertiary.
  dialogs->ShowPopup("Sign in", "Choose", "Account", {}, "Later", {}, "Never", [&] { ran = true; });
  Frames(1);
  EXPECT_TRUE(dialogs->tertiaryButton->gameObject().activeSelf());
  ASSERT_TRUE(GuiQuery::Press("Never"));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(log.Contains("HandleTertiaryButtonClick True"));
  EXPECT_FALSE(dialogs->IsVisible());
}

TEST_F(ModalDialogManagerTest, RequestsFromOtherThreadsAreAllShownInTheirOrder) {
  ASSERT_NE(dialogs, nullptr);
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ++started;
      for (int i = 0; i < kEach; ++i) {
        // The title carries the thread and its running number, such as "T2-7", so the main thread
        // can tell where each popup came from.
        dialogs->ShowPopup("T" + std::to_string(t) + "-" + std::to_string(i), "", "OK", {});
      }
    });
  }
  // The main thread shows and closes popups while requests keep arriving.
  std::vector<std::string> seen;
  std::vector<int> nextOf(kThreads, 0);
  bool inOrder = true;
  // The guard limits the wait to 1000 frames in case a request gets lost and the total of 100 is
  // never reached.
  for (int guard = 0; guard < 1000 && static_cast<int>(seen.size()) < kThreads * kEach; ++guard) {
    Frames(1);
    // Each press brings up the next queued popup at once, so a single frame can work through
    // several of them.
    while (dialogs->IsVisible()) {
      const std::string title = dialogs->titleLabel->text;
      seen.push_back(title);
      // One digit is enough for four threads. "T2-7" gives t = 2 and is in order only if nextOf[2]
      // is 7. The threads may interleave freely; only the order within each one is checked.
      const int t = title[1] - '0';
      inOrder = inOrder && title == "T" + std::to_string(t) + "-" + std::to_string(nextOf[t]);
      ++nextOf[t];
      ASSERT_TRUE(GuiQuery::Press("OK"));
    }
  }
  // The threads use started through a reference, so they have to finish before it is read and goes
  // out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(started.load(), kThreads);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEach));
  EXPECT_TRUE(inOrder);
  // After a hundred popups, no lock may be left over.
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
}

}  // namespace
}  // namespace kelvard
