/*
 * Plays the account screens in a running engine by pressing buttons by caption, with a fake
 * account service behind them. A press runs a few frames, the request is recorded in
 * accounts.calls, the test answers it with one of the Answer calls, and more frames bring up the
 * dialog whose title is checked. The prompt tests build on the same fixture and write back-dated
 * times into the settings instead of waiting for days to pass. Time scale, tracing and the
 * KELVARD_OFFLINE variable belong to the whole process, so they are put back after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AccountTestSupport.h"
#include "menus/ReEnterCredentialsView.h"
#include "menus/SignInForm.h"
#include "menus/SignInPromter.h"
#include "menus/VerifyEmailPrompter.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/EventSystem.h"
#include "platform/gui/GuiQuery.h"
#include "platform/gui/UiQuery.h"
#include "platform/storage/EncryptedSettings.h"
#include "presentation/LoadingSpinner.h"
#include "presentation/ScreenManager.h"

namespace kelvard::test {
namespace {

using platform::GameObject;

// The shipped sign-in form, re-sign-in view, popups and spinner under a game
// manager, in the empty scene, with a loaded player.
class AccountScreensTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    ::setenv("KELVARD_OFFLINE", "0", 1);
    platform::Screen::width = 1280;
    platform::Screen::height = 720;
    platform::GuiContext::Current().Reset();
    platform::EventSystem::Current().Reset();
    ScreenManager::RenderOnGUI = true;
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    platform::SceneManager::LoadScene("Empty");
    Frames(2);
    // Fetched after the scene change, so the manager has to survive it; the screens are then hung
    // below it.
    GameObject& manager = m_.game->gameObject();
    for (const char* path : {"UI/ModalDialog", "UI/LoadingSpinner", "UI/SignInForm", "UI/ReSignIn"}) {
      GameObject* o = GameObject::Instantiate(path);
      // A fatal failure in SetUp makes gtest skip the test body, so a missing screen is reported
      // here and not as a null pointer later.
      ASSERT_NE(o, nullptr) << path;
      o->transform().SetParent(&manager.transform(), false);
    }
    Frames(2);
    form = SignInForm::Find();
    ASSERT_NE(form, nullptr);
    view = manager.GetComponentInChildren<ReEnterCredentialsView>(true);
    ASSERT_NE(view, nullptr);
    Authenticator::Init();
  }
  void TearDown() override {
    ::unsetenv("KELVARD_OFFLINE");
    // The pause test leaves the scale at 0, and the next test would otherwise start with its time
    // stopped.
    platform::Time::timeScale = 1.0f;
    platform::Trace::SetEnabled(false);
    // Some tests end with the form still open, and an open form keeps this flag off.
    ScreenManager::RenderOnGUI = true;
    AccountTest::TearDown();
  }

  void Frames(int n) { Engine().RunFrames(n); }
  static bool Shows(const std::string& text) { return platform::GuiQuery::IsTextVisible(text); }
  // Returns false when the press did not succeed. The two frames let its effects happen; a test
  // that needs two presses with no frame between them calls PressButton itself.
  bool Press(const std::string& caption) {
    const bool pressed = platform::ui::PressButton(caption);
    Frames(2);
    return pressed;
  }
  // Lets the popup come up and reads its title.
  std::string Dialog() {
    Frames(3);
    ModalDialogManager* dialogs = ModalDialogManager::Instance();
    // An empty string means that no dialog is up, which is how the tests check that nothing was
    // shown.
    if (!dialogs || !dialogs->IsVisible() || !dialogs->titleLabel) return {};
    return dialogs->titleLabel->text;
  }
  // Runs no frames and does not ask whether the dialog is visible, so call Dialog() first;
  // otherwise this may be the text of an earlier dialog.
  std::string DialogMessage() const {
    ModalDialogManager* dialogs = ModalDialogManager::Instance();
    return dialogs && dialogs->messageLabel ? dialogs->messageLabel->text : std::string();
  }
  void Fill(const std::string& email, const std::string& password) {
    form->emailField->text = email;
    form->passwordField->text = password;
  }
  bool FormOpen() const { return form->gameObject().activeSelf(); }
  // The spinner object may exist while hidden, so its place in the hierarchy and its canvas both
  // have to be on.
  bool SpinnerShowing() const {
    const LoadingSpinner* spinner = LoadingSpinner::Instance();
    return spinner && spinner->gameObject().activeInHierarchy() && spinner->canvas && spinner->canvas->enabled();
  }

  Managers m_;
  SignInForm* form = nullptr;
  ReEnterCredentialsView* view = nullptr;
};

TEST_F(AccountScreensTest, TheShippedFormOpensClosedAndOffersNoSocialSignIn) {
  EXPECT_FALSE(FormOpen());
  form->Open();
  Frames(2);
  EXPECT_TRUE(FormOpen());
  // Opening turns this static flag off and closing has to turn it on again; otherwise it would
  // stay off after the form is gone.
  EXPECT_FALSE(ScreenManager::RenderOnGUI);
  for (const char* caption : {"Sign in", "Create account", "Forgot password?", "Privacy policy", "Close"}) {
    EXPECT_TRUE(Shows(caption)) << caption;
  }
  EXPECT_FALSE(form->facebookButton) << "a social sign-in would be dropped at the next start";
  ASSERT_TRUE(Press("Close"));
  EXPECT_FALSE(FormOpen());
  EXPECT_TRUE(ScreenManager::RenderOnGUI);
}

TEST_F(AccountScreensTest, PasswordLengthsAreCheckedByBothButtons) {
  struct Case {
    std::size_t length;
    bool accepted;
    // The title expected from "Create account". "Sign in" gives "Incorrect password" for both
    // refused lengths and does not say which limit was missed.
    std::string createDialog;
  };
  // Both limits are inclusive: 8 and 24 characters pass, 7 and 25 do not.
  const std::vector<Case> cases = {
      {7, false, "Too short password"}, {8, true, ""}, {24, true, ""}, {25, false, "Too long password"}};
  form->Open();
  Frames(1);
  for (const auto& c : cases) {
    const std::string password(c.length, 'p');
    for (const char* button : {"Create account", "Sign in"}) {
      // The list of calls grows through the whole test, so each press is judged by the change: one
      // more call if accepted, none if refused.
      const std::size_t before = accounts.calls.size();
      Fill("eirik@example.com", password);
      ASSERT_TRUE(Press(button));
      Frames(2);
      if (c.accepted) {
        EXPECT_EQ(accounts.calls.size(), before + 1) << button << " " << c.length;
        EXPECT_EQ(accounts.calls.back().second, password);
        // Refuse it so the next case starts clean.
        if (accounts.calls.back().endpoint == "createAccount") {
          accounts.AnswerCreate("400 HTTP/1.1 400 Bad Request", std::nullopt);
        } else {
          accounts.AnswerLogin("400 HTTP/1.1 400 Bad Request", std::nullopt);
        }
      } else {
        EXPECT_EQ(accounts.calls.size(), before) << button << " " << c.length;
        EXPECT_EQ(Dialog(), std::string(button) == "Sign in" ? "Incorrect password" : c.createDialog);
        EXPECT_EQ(form->passwordField->text, "") << "the refused password is cleared";
        EXPECT_TRUE(form->passwordField->isFocused());
      }
      Frames(3);
      // A loop and not a single Close, since another dialog could come up once the first has gone.
      while (ModalDialogManager::Instance()->IsVisible()) {
        ModalDialogManager::Instance()->Close();
        Frames(3);
      }
    }
  }
}

TEST_F(AccountScreensTest, TheAddressIsTestedAsTypedAndSentTrimmed) {
  form->Open();
  Frames(1);
  // Spaces around a good address are refused, not quietly removed. The last address ends in 25
  // letters, a to y; the one accepted below ends in 24, a to x, so the limit lies between them.
  for (const char* typed : {" eirik@example.com", "eirik@example.com ", "", "eirik@", "eirik@example.abcdefghijklmnopqrstuvwxy"}) {
    Fill(typed, "longenough");
    ASSERT_TRUE(Press("Create account"));
    EXPECT_EQ(Dialog(), "Invalid email address") << "'" << typed << "'";
    EXPECT_TRUE(form->emailField->isFocused());
    ModalDialogManager::Instance()->Close();
    Frames(3);
  }
  // None of the refused addresses led to a request.
  EXPECT_TRUE(accounts.calls.empty());
  Fill("eirik@example.abcdefghijklmnopqrstuvwx", "longenough");
  ASSERT_TRUE(Press("Create account"));
  ASSERT_EQ(accounts.calls.size(), 1u);
  EXPECT_EQ(accounts.calls[0].first, "eirik@example.abcdefghijklmnopqrstuvwx");
}

TEST_F(AccountScreensTest, CreatingAnAccountShowsItsDialogAndCloses) {
  // Tracing is switched on so that the state line is printed. The capture begins before the form
  // opens and so covers the password's whole way through it.
  platform::Trace::SetEnabled(true);
  testing::internal::CaptureStdout();
  form->Open();
  Fill("eirik@example.com", "longenough");
  ASSERT_TRUE(Press("Create account"));
  // Checked between press and answer, the one stretch in which the spinner should be up.
  EXPECT_TRUE(SpinnerShowing());
  accounts.AnswerCreate("", FakeAccounts::Created());
  EXPECT_EQ(Dialog(), "Account created");
  EXPECT_FALSE(SpinnerShowing());
  ASSERT_TRUE(Press("OK"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(FormOpen());
  EXPECT_NE(out.find("account: unverified\n"), std::string::npos) << out;
  // The state line above proves that tracing was on, so the absence of the password and of
  // account-secret-1 means something.
  EXPECT_EQ(out.find("longenough"), std::string::npos);
  EXPECT_EQ(out.find("account-secret-1"), std::string::npos);
}

TEST_F(AccountScreensTest, ARefusedCreationShowsTheProvidersText) {
  form->Open();
  Fill("eirik@example.com", "longenough");
  ASSERT_TRUE(Press("Create account"));
  accounts.AnswerCreate("409 HTTP/1.1 409 Conflict", std::nullopt);
  EXPECT_EQ(Dialog(), "Account creation failed");
  EXPECT_EQ(DialogMessage(), "Varnel account creation error: 409 HTTP/1.1 409 Conflict");
  // The form stays open after a failure, so the player can correct the entries and try again.
  EXPECT_TRUE(FormOpen());
}

TEST_F(AccountScreensTest, OnePressStartsOneSignInAndSuccessEnablesTheCloudSave) {
  form->Open();
  Fill("eirik@example.com", "longenough");
  // PressButton is called directly because Press would run frames in between. The second press
  // thus comes before the first attempt has had a frame to run.
  ASSERT_TRUE(platform::ui::PressButton("Sign in"));
  ASSERT_TRUE(platform::ui::PressButton("Sign in"));
  Frames(4);
  ASSERT_EQ(accounts.calls.size(), 1u) << "one attempt at a time";
  EXPECT_TRUE(form->isLoggingIn);
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  EXPECT_EQ(Dialog(), "Login succeeded");
  EXPECT_FALSE(form->isLoggingIn);
  EXPECT_TRUE(Authenticator::IsVerified());
  ASSERT_TRUE(Press("OK"));
  EXPECT_FALSE(FormOpen());
}

TEST_F(AccountScreensTest, ASignInTimesOutInRealTimeWhilePausedAndRetryStartsAfresh) {
  // A short limit, so that the time-out falls within the 400 frames allowed below.
  form->syncTimeout = 2.0f;
  form->Open();
  Fill("eirik@example.com", "longenough");
  // At scale 0 game time stands still. A time-out counted in game time would never end, and
  // RunUntil would give up.
  platform::Time::timeScale = 0.0f;
  ASSERT_TRUE(Press("Sign in"));
  ASSERT_EQ(accounts.calls.size(), 1u);
  ASSERT_TRUE(Engine().RunUntil([&] { return !form->isLoggingIn; }, 400)) << "the time-out counts real time";
  EXPECT_EQ(Dialog(), "Login failed");
  // The time-out has no error text from the provider, so the message ends after the prefix and its
  // space. The 401 at the end of the test fills that place.
  EXPECT_EQ(DialogMessage(), "Could not log in. ");
  // The late answer is the provider's to keep; the form has moved on.
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  // Typed while the failure dialog is still up. RETRY has to read the fields again and not reuse
  // the password of the first attempt.
  Fill("eirik@example.com", "anotherpassword");
  ASSERT_TRUE(Press("RETRY"));
  Frames(3);
  ASSERT_EQ(accounts.calls.size(), 2u);
  EXPECT_EQ(accounts.calls[1].second, "anotherpassword") << "the current field texts";
  accounts.AnswerLogin("401 HTTP/1.1 401 Unauthorized", std::nullopt);
  EXPECT_EQ(Dialog(), "Login failed");
  EXPECT_EQ(DialogMessage(), "Could not log in. 401 HTTP/1.1 401 Unauthorized");
}

TEST_F(AccountScreensTest, WithoutANetworkNothingIsSent) {
  ::setenv("KELVARD_OFFLINE", "1", 1);
  form->Open();
  Fill("eirik@example.com", "longenough");
  ASSERT_TRUE(Press("Sign in"));
  EXPECT_EQ(Dialog(), "No Internet connection");
  // The network is checked before the request is made, so the fake service records nothing.
  EXPECT_TRUE(accounts.calls.empty());
  EXPECT_FALSE(form->isLoggingIn);
}

TEST_F(AccountScreensTest, ClosingTheFormMidAttemptEndsIt) {
  form->Open();
  Fill("eirik@example.com", "longenough");
  ASSERT_TRUE(Press("Sign in"));
  EXPECT_TRUE(form->isLoggingIn);
  // Closed while the request is unanswered: the form has to end the attempt and hide the spinner
  // by itself, without waiting for a reply.
  form->Close();
  Frames(2);
  EXPECT_FALSE(form->isLoggingIn);
  EXPECT_FALSE(SpinnerShowing());
  accounts.AnswerLogin("", FakeAccounts::SignedIn());  // arrives for a form that is gone: nothing breaks
  Frames(3);
  EXPECT_TRUE(Authenticator::IsVerified()) << "the provider keeps what it received";
}

// ---- re-sign-in ------------------------------------------------------------------------------------------------

TEST_F(AccountScreensTest, ALostSignInOpensTheViewWithTheAddress) {
  auto account = Authenticator::GetProvider<Account>();
  // Signs in first, so that the account has an address and a token to lose. The silent sign-in
  // that follows is answered with a 401, and that is the loss.
  account->Login("eirik@example.com", "longenough", {}, {});
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  account->LoginSilent(false, true, {}, {});
  accounts.AnswerLogin("401 HTTP/1.1 401 Unauthorized", std::nullopt);
  Frames(2);
  EXPECT_TRUE(view->IsOpen());
  EXPECT_EQ(view->_emailField->text, "eirik@example.com");
  EXPECT_TRUE(Shows("Sign in again"));

  // A second loss while open changes nothing; a short password is refused here.
  account->LoginSilent(false, false, {}, {});
  // Seven characters, one fewer than the sign-in form accepts.
  view->_passwordField->text = "seven77";
  ASSERT_TRUE(Press("Sign in again"));
  EXPECT_EQ(Dialog(), "Too short password");
  // The two calls are the sign-in and the silent one that got the 401. That refusal dropped the
  // token, so the second silent sign-in had nothing to send.
  EXPECT_EQ(accounts.calls.size(), 2u) << "no request for a short password, none for a token that is gone";
  ModalDialogManager::Instance()->Close();
  Frames(3);

  view->_passwordField->text = "a much longer password than the form allows";
  ASSERT_TRUE(Press("Sign in again"));
  ASSERT_EQ(accounts.calls.size(), 3u) << "no upper limit applies here";
  // The error text is empty, but so is the reply. An answer without account data must count as a
  // failure and leave the view open.
  accounts.AnswerLogin("", VarnelLoginResponseModel{});
  EXPECT_EQ(Dialog(), "Sign in failed");
  EXPECT_TRUE(view->IsOpen());
  ModalDialogManager::Instance()->Close();
  Frames(3);
  // Pressed again without typing. The password has to be still in its field, as an emptied field
  // would be refused as too short and nothing would be sent.
  ASSERT_TRUE(Press("Sign in again"));
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  Frames(2);
  EXPECT_FALSE(view->IsOpen());
  EXPECT_EQ(account->State(), Account::AccountState::SignedIn);
}

TEST_F(AccountScreensTest, ALostSignInWithoutAnAddressShowsTheViewWithoutPausing) {
  // The stored record says that the player has signed in but holds no email address. It is written
  // before the provider is fetched, so the account starts from it.
  StorePlain(R"({"id":"acct-1","hasLoggedIn":true})");
  auto account = Authenticator::GetProvider<Account>();
  account->LoginSilent(false, false, {}, {});
  Frames(2);
  EXPECT_TRUE(view->_canvas->enabled());
  EXPECT_TRUE(view->_root->activeSelf());
  // IsOpen() does not mean visible: without an address the canvas and the root are on while
  // IsOpen() stays false.
  EXPECT_FALSE(view->IsOpen());
}

// ---- prompts ---------------------------------------------------------------------------------------------------

class PromptTest : public AccountScreensTest {
 protected:
  void Prompt() {
    auto& object = GameObject::Create("SignInPromter");
    auto& promter = object.AddComponent<SignInPromter>();
    // Switched off before the first frame, so that the call below is the one prompt and the counts
    // come out right.
    promter.promptOnStart = false;
    Frames(1);
    promter.PromptForSignIn();
  }
  void Remind() {
    auto& object = GameObject::Create("VerifyEmailPrompter");
    object.AddComponent<VerifyEmailPrompter>().RemindOfVerification();
  }
  // Stores a UTC time in the past. The prompter reads the clock a little later, so an age of 28
  // counts as 28 full days and 27 still falls short.
  static void DaysAgo(const char* key, int days) {
    platform::PlayerSettings::SetString(key, datetime::ToGeneralText(datetime::UtcNow() - std::chrono::days(days)));
  }
};

TEST_F(PromptTest, TheCloudSavePromptWaitsForGloryOrAPurchase) {
  struct Case {
    int glory;
    bool purchase;
    int daysSinceLast;  // 0: never prompted
    bool prompts;
  };
  // Glory must be above 50000, since 50000 itself does not prompt, while a purchase is enough with
  // no glory at all. After a prompt 28 days must pass, even for a player who qualifies.
  const std::vector<Case> cases = {
      {50000, false, 0, false}, {50001, false, 0, true}, {0, true, 0, true},
      {50001, false, 27, false}, {50001, false, 28, true},
  };
  for (const auto& c : cases) {
    // A prompt in an earlier case leaves its time here, which would silence the next one.
    platform::PlayerSettings::DeleteKey(SignInPromter::kLastPromptKey);
    if (c.daysSinceLast > 0) DaysAgo(SignInPromter::kLastPromptKey, c.daysSinceLast);
    m_.player->totalStats->totalGlory = c.glory;
    m_.player->totalStats->purchases.clear();
    if (c.purchase) m_.player->totalStats->purchases.push_back("epic_points_c_3");
    // The count runs on through the cases, so it is compared with its value before the prompt.
    const int count = SignInPromter::SignInPromptCount();
    Prompt();
    EXPECT_EQ(Dialog() == "Cloud save", c.prompts) << c.glory << " " << c.daysSinceLast;
    EXPECT_EQ(SignInPromter::SignInPromptCount(), count + (c.prompts ? 1 : 0));
    while (ModalDialogManager::Instance()->IsVisible()) {
      ModalDialogManager::Instance()->Close();
      Frames(3);
    }
  }
}

TEST_F(PromptTest, TheCloudSavePromptsAnswers) {
  // Well above the 50000 needed, so from here on the earlier answers and the stored time decide.
  m_.player->totalStats->totalGlory = 60000;
  Prompt();
  ASSERT_EQ(Dialog(), "Cloud save");
  ASSERT_TRUE(Press("Remind me later"));
  EXPECT_FALSE(FormOpen());
  Prompt();
  EXPECT_EQ(Dialog(), "") << "later means 28 days later";

  DaysAgo(SignInPromter::kLastPromptKey, 30);
  Prompt();
  ASSERT_EQ(Dialog(), "Cloud save");
  ASSERT_TRUE(Press("Sign in"));
  EXPECT_TRUE(FormOpen());
  form->Close();

  DaysAgo(SignInPromter::kLastPromptKey, 30);
  Prompt();
  ASSERT_EQ(Dialog(), "Cloud save");
  ASSERT_TRUE(Press("No thanks"));
  // "No thanks" is final: 300 days are far more than the 28 that bring the prompt back after the
  // other answers.
  DaysAgo(SignInPromter::kLastPromptKey, 300);
  Prompt();
  EXPECT_EQ(Dialog(), "");
  EXPECT_EQ(SignInPromter::DontPromptSignIn(), 1);
}

TEST_F(PromptTest, ASignedInPlayerIsNotPrompted) {
  // Enough glory for the prompt, so the account is what holds it back. One that was just created
  // and is not yet verified is sufficient.
  m_.player->totalStats->totalGlory = 60000;
  auto account = Authenticator::GetProvider<Account>();
  account->CreateAccount("eirik@example.com", "longenough", {}, {});
  accounts.AnswerCreate("", FakeAccounts::Created());
  Prompt();
  EXPECT_EQ(Dialog(), "");
  EXPECT_EQ(SignInPromter::SignInPromptCount(), 0);
}

TEST_F(PromptTest, TheVerificationReminderComesEveryTwoDaysWhileUnverified) {
  auto account = Authenticator::GetProvider<Account>();
  account->CreateAccount("eirik@example.com", "longenough", {}, {});
  accounts.AnswerCreate("", FakeAccounts::Created());

  // With no time stored, the reminder writes the current one and stays silent, so the two days
  // count from this first check and not from the creation of the account.
  Remind();
  EXPECT_EQ(Dialog(), "") << "the first check only notes the time";
  EXPECT_TRUE(platform::PlayerSettings::HasKey(VerifyEmailPrompter::kLastPromptKey));
  DaysAgo(VerifyEmailPrompter::kLastPromptKey, 2);
  Remind();
  ASSERT_EQ(Dialog(), "Email not verified");
  EXPECT_NE(DialogMessage().find("eirik@example.com"), std::string::npos);
  EXPECT_EQ(VerifyEmailPrompter::PromptCount(), 1);

  ASSERT_TRUE(Press("Resend email"));
  ASSERT_EQ(accounts.calls.back().endpoint, "resendVerificationEmail");
  accounts.AnswerResend("");
  EXPECT_EQ(Dialog(), "Verification email sent");
  EXPECT_NE(DialogMessage().find("eirik@example.com"), std::string::npos);
  ModalDialogManager::Instance()->Close();
  Frames(3);

  // The reminder has renewed the stored time, so it is moved back again before the failing resend
  // is tried.
  DaysAgo(VerifyEmailPrompter::kLastPromptKey, 3);
  Remind();
  ASSERT_EQ(Dialog(), "Email not verified");
  ASSERT_TRUE(Press("Resend email"));
  accounts.AnswerResend("500 HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(Dialog(), "Sending verification email failed");
  EXPECT_EQ(DialogMessage(), "500 HTTP/1.1 500 Internal Server Error");
}

TEST_F(PromptTest, SigningOutFromTheReminderOpensTheForm) {
  auto account = Authenticator::GetProvider<Account>();
  account->CreateAccount("eirik@example.com", "longenough", {}, {});
  accounts.AnswerCreate("", FakeAccounts::Created());
  // Sets a time beforehand, because a first check without one would show no reminder.
  DaysAgo(VerifyEmailPrompter::kLastPromptKey, 5);
  Remind();
  ASSERT_EQ(Dialog(), "Email not verified");
  ASSERT_TRUE(Press("Sign out"));
  EXPECT_TRUE(Authenticator::Providers().empty());
  // The stored record has to go along with the provider, or a later start could bring the account
  // back from it.
  EXPECT_FALSE(platform::EncryptedSettings::HasKey(Account::kStoreKey));
  EXPECT_TRUE(FormOpen());
}

TEST_F(PromptTest, AVerifiedAccountIsNotReminded) {
  auto account = Authenticator::GetProvider<Account>();
  account->Login("eirik@example.com", "longenough", {}, {});
  accounts.AnswerLogin("", FakeAccounts::SignedIn());
  // Five days would be overdue by the two-day rule, so it is the verified state that keeps the
  // reminder away.
  DaysAgo(VerifyEmailPrompter::kLastPromptKey, 5);
  Remind();
  EXPECT_EQ(Dialog(), "");
  EXPECT_EQ(VerifyEmailPrompter::PromptCount(), 0);
}

}  // namespace
}  // namespace kelvard::test
