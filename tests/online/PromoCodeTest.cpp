/*
 * Tests promo codes in two layers. The first tests judge replies, unlock lists and the form of a
 * code on their own. The others use the real panel against a development server: a code is typed,
 * the check runs over several frames, and the outcome is read from the label, the player, the save
 * and the server's request count.
 */
#include <gtest/gtest.h>

#include "online/GameApiTestSupport.h"
#include "online/PromoCode.h"
#include "online/PromoCodeValidationView.h"
#include "platform/gui/Button.h"
#include "platform/gui/InputField.h"
#include "platform/gui/Text.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard::test {
namespace {

// What counts is that a known field is present, not its value, so an epic of 0 still makes a code.
// An error member overrules everything beside it. Text that is not JSON gives an empty result and
// not an exception.
TEST(PromoCodeReplyTest, OnlyAnObjectWithoutErrorHoldingACodesFieldIsACode) {
  struct Case {
    const char* body;
    bool code;
  } cases[] = {
      {R"({"code": "X", "epic": 50})", true},
      {R"({"epic": 0})", true},
      {R"({"unlocks": "a;b"})", true},
      {R"({"unlockxp": 300, "other": 1})", true},
      {R"({"error": "no"})", false},
      {R"({"error": "no", "epic": 50})", false},
      {R"({})", false},
      {R"({"message": "hello"})", false},
      {R"([{"epic": 5}])", false},
      {R"("HALLOFGOLD")", false},
      {R"({"epic": "50"})", false},
      {R"({"epic": 1e12})", false},
      {"<html>", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PromoCode::FromReply(c.body).has_value(), c.code) << c.body;
}

// Splitting at the semicolons gives five pieces here, of which three are empty and dropped.
TEST(PromoCodeReplyTest, UnlockIdsKeepTheirOrderWithoutEmptyPieces) {
  PromoCode code;
  EXPECT_TRUE(code.UnlockIds().empty());
  code.unlocks = ";axe;;necklace;";
  EXPECT_EQ(code.UnlockIds(), (std::vector<std::string>{"axe", "necklace"}));
}

// Only the empty text and the exact dot segments are refused. A longer text such as ../x passes,
// because it is sent encoded as a single path segment.
TEST(PromoCodeReplyTest, WellFormedCodes) {
  for (const char* bad : {"", ".", ".."}) EXPECT_FALSE(PromoCodeValidator::IsWellFormed(bad)) << bad;
  for (const char* good : {"...", "../x", "a", "HALL OF GOLD"}) EXPECT_TRUE(PromoCodeValidator::IsWellFormed(good)) << good;
}

// The shipped promo panel under a loaded player, with the game API on the dev server.
class PromoPanelTest : public CoreTest {
 protected:
  // The player is loaded and the game API pointed at the server before the panel exists. The panel
  // is also opened here, so each test starts with it ready for typing.
  void SetUp() override {
    CoreTest::SetUp();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(3);
    server_.Point();
    RunDispatcherEachFrame(*engine_);
    auto* panel = platform::GameObject::Instantiate("UI/PromoPanel");
    ASSERT_NE(panel, nullptr);
    platform::GameObject::DontDestroyOnLoad(*panel);  // as under the game manager
    engine_->RunFrames(1);
    view_ = PromoCodeValidationView::Instance();
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(PromoCodeValidationView::Open());
  }
  void Type(const std::string& code) { view_->codeInput->SetText(code); }
  // Types the code, presses the button and waits for the check to end.
  void Redeem(const std::string& code) {
    Type(code);
    view_->validationButton->Click();
    // The wait ends at once if no check was started, as for a code already used. A failure here
    // leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(RunUntilReal(*engine_, [this] { return !view_->IsChecking(); }));
  }
  std::string Result() const { return view_->validationResultLabel->text; }
  // The count runs on through the whole test, so callers note it first and compare the difference.
  std::size_t Requests() const { return server_->RequestCount(devserver::endpoint::kPromoCodes); }
  int epic() const { return m_.player->playerData->epicPoints; }
  const std::vector<std::string>& Consumed() const { return SaveManager::LocalSave()->consumedPromoCodes.consumed; }

  GameApiServer server_;
  Managers m_;
  PromoCodeValidationView* view_ = nullptr;
};

TEST_F(PromoPanelTest, TheButtonWantsThreeCharacters) {
  EXPECT_FALSE(view_->validationButton->interactable);
  Type("ab");
  EXPECT_FALSE(view_->validationButton->interactable);
  Type("ab ");
  EXPECT_TRUE(view_->validationButton->interactable) << "a blank counts";
}

TEST_F(PromoPanelTest, ACodeRedeemsOnceAndIsRecordedBeforeItPays) {
  const int before = epic();
  Redeem("HALLOFGOLD");
  EXPECT_EQ(epic(), before + 50);
  EXPECT_EQ(Result(), "HALLOFGOLD\n code redeemed");
  EXPECT_EQ(Consumed(), (std::vector<std::string>{"HALLOFGOLD"}));
  // The stored save, written while paying, already names the code.
  const auto stored = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->consumedPromoCodes.consumed, (std::vector<std::string>{"HALLOFGOLD"}));
  EXPECT_EQ(stored->playerData->epicPoints, before + 50);

  // Noted after the first redemption, so that even one further request for the same code would
  // show.
  const std::size_t asked = Requests();
  Redeem("HALLOFGOLD");
  EXPECT_EQ(Result(), "HALLOFGOLD\n<color=red>Code already used</color>");
  EXPECT_EQ(Requests(), asked) << "no request for a used code";
  EXPECT_EQ(epic(), before + 50);
  Redeem("hallofgold");
  EXPECT_EQ(Result(), "hallofgold\n<color=red>Invalid code</color>") << "letter case matters";
}

TEST_F(PromoPanelTest, ADoubleTapWhileCheckingRedeemsOnce) {
  const int before = epic();
  Type("HALLOFGOLD");
  view_->validationButton->Click();
  EXPECT_TRUE(view_->IsChecking());
  EXPECT_FALSE(view_->validationButton->interactable) << "off while the server is asked";
  // Typing the text again must not let a second check in. Validate is then called directly, past
  // the disabled button, so the guard has to be in the check itself.
  Type("HALLOFGOLD");
  view_->Validate();
  ASSERT_TRUE(RunUntilReal(*engine_, [this] { return !view_->IsChecking(); }));
  // The extra frames give a wrongly started second check time to pay before the points are
  // compared.
  engine_->RunFrames(10);
  EXPECT_EQ(epic(), before + 50);
  EXPECT_EQ(Consumed().size(), 1u);
}

TEST_F(PromoPanelTest, GloryEquipmentAndAnEmptyCode) {
  Redeem("SKALDSONG");
  EXPECT_EQ(m_.player->totalStats->totalGlory, 300);
  Redeem("THORSHAMMER");
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("axe_shaftcleaver"));
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("necklace_thor"));
  const int before = epic();
  // This code grants no points, yet it counts as redeemed and is recorded like the others.
  Redeem("EMPTYHORN");
  EXPECT_EQ(Result(), "EMPTYHORN\n code redeemed");
  EXPECT_EQ(epic(), before);
  EXPECT_EQ(Consumed(), (std::vector<std::string>{"SKALDSONG", "THORSHAMMER", "EMPTYHORN"}));
}

// HALLOFGOLD is a good code that fails here because of the server's answer. It must not be
// recorded, or the player could not redeem it later.
TEST_F(PromoPanelTest, InvalidCodesRecordNothing) {
  struct Case {
    const char* code;
    devserver::Fault fault;
    bool asks;
  } cases[] = {
      {"NOSUCHCODE", {}, true},
      {"../x", {}, true},          // one encoded segment: the server knows no such code
      {"HALLOFGOLD", {500}, true},
      {"HALLOFGOLD", {200}, true},  // a 200 whose body is an error reply
      {"HALLOFGOLD", {0, true}, true},
  };
  const int before = epic();
  for (const Case& c : cases) {
    // Set for every row, also with an empty fault, which clears what the row before left behind.
    server_->SetFault(std::string(devserver::endpoint::kPromoCodes), c.fault);
    const std::size_t asked = Requests();
    Redeem(c.code);
    EXPECT_EQ(Result(), std::string(c.code) + "\n<color=red>Invalid code</color>") << c.code;
    EXPECT_EQ(Requests(), asked + (c.asks ? 1 : 0)) << c.code;
  }
  server_->SetFault(std::string(devserver::endpoint::kPromoCodes), {});
  for (const char* code : {".", "..", ""}) {
    const std::size_t asked = Requests();
    Type(code);
    // These codes are shorter than the three characters the button wants, so the check is called
    // directly. The label is read with no frame run in between: the refusal is immediate.
    view_->Validate();
    EXPECT_EQ(Result(), std::string(code) + "\n<color=red>Invalid code</color>") << code;
    EXPECT_EQ(Requests(), asked) << "never sent: " << code;
  }
  EXPECT_EQ(epic(), before);
  EXPECT_TRUE(Consumed().empty());
}

}  // namespace
}  // namespace kelvard::test
