#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "career/AutoPlayChoices.h"
#include "career/RegionId.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {
class GameObject;
}

namespace kelvard {

class CharacterMenu;
class CharacterMover;
class Funeral;
class PerkButton;

// The developer's self-playing life (debug builds). It opens a named
// adventure once the game has started; with auto-choose it plays every screen
// of the road from the title on (the title's boards, creation, the region,
// adventures, the pre-fight screen, level-up and ageing, the sauna, hunts,
// the funeral and the graveyard) by draws from the gameplay stream, always
// through the control a player would use: an immediate button's press, a
// retained button's click, a 3D button's tap messages, a list row, the
// avatar's walk. What is on offer is read from the screens; the rules are
// never called to choose.
//
// It is a component on a persistent object of its own, so a bench or a test
// installs it on any engine with Install and reads its outcome afterwards.
class AdventureAutoPlay : public platform::Component {
 public:
  static constexpr int kFramesBetweenActions = 2;
  // Frames a fade of buttons is given before they are tapped.
  static constexpr int kFadeFrames = 60;
  // Frames the avatar is given to arrive where it was sent.
  static constexpr int kWalkFrames = 1800;
  // A walk that has not come this much nearer its target for kStuckFrames is stuck.
  static constexpr float kWalkProgress = 0.5f;
  static constexpr int kStuckFrames = 90;

  enum class Outcome { Playing, LivesDone, Stalled };

  // The adventure to open once a region scene is up (the resume wins when it opens one).
  std::optional<int> adventureId;
  bool autoChoose = false;
  // With autoChoose: the run ends (Application::Quit) once this many lives have
  // ended in it and the last one's funeral has been shown; none plays on.
  std::optional<int> lives;
  // Quiet frames (no new trace line, no other screen) that make a stall.
  int stallFrames = AutoPlayChoices::StallGuard::kFrames;

  // Made on its own persistent object; nullptr when nothing is asked of it.
  static AdventureAutoPlay* Install(std::optional<int> adventureId, bool autoChoose,
                                    std::optional<int> lives = std::nullopt);

  // The captions that a draw may press in the last GUI pass.
  static std::vector<std::string> PressableCaptions();
  static std::vector<std::string> PreferredCaptions(std::vector<std::string> captions) {
    return AutoPlayChoices::PreferredCaptions(std::move(captions));
  }

  // A 3D button as the player sees it: its shown caption and the object that takes its taps.
  struct Tappable {
    std::string caption;
    platform::Ref<platform::GameObject> object;
    platform::Vector2 point;
  };
  // The 3D buttons on screen that would take a tap now (active, enabled, with a collider in a camera's view).
  static std::vector<Tappable> TappablesInView();
  // A tap as the pointer scheme delivers it: the press, then the release over the same object.
  static void Tap(platform::GameObject& button);

  // What the screen shows, for the stall guard and the stall report.
  static std::string ScreenDescription();

  Outcome outcome() const { return outcome_; }
  int livesEnded() const { return livesEnded_; }

  void Update() override;

 private:
  // What the stall guard watches of the screen, cheap to take every frame.
  struct ScreenMarks {
    bool loading = false;
    std::optional<int> adventurePage;
    std::optional<int> adventureScreen;
    std::optional<int> fight;
    int fightMinute = 0;
    bool sauna = false;
    std::optional<int> hunt;
    bool adventureList = false;
    bool sheet = false;
    std::optional<int> funeralPage;
    bool paused = false;
    bool operator==(const ScreenMarks&) const = default;
  };
  static ScreenMarks CurrentMarks();
  static std::string Describe(const std::string& scene, const ScreenMarks& marks);

  bool InRegionScene() const;
  bool OverlayOpen() const;
  bool Watch();
  void Act();
  bool AnswerDialog();
  bool LeaveStore();
  void ActOnTitle();
  void ActOnCreationBoard(const std::vector<Tappable>& inView);
  void ActOnFirstPerkBoard(const std::vector<Tappable>& inView);
  void ActOnFinishingPage(const std::vector<Tappable>& inView);
  void ActAtFuneral();
  void ActInRegion();
  void ActInSheet(CharacterMenu& sheet);
  bool OpenSheetToShop();
  bool ActInHunt();
  bool ReadingThePage();
  void PressAButton();
  bool TapCaption(const std::vector<Tappable>& inView, const std::string& caption);
  bool TapGraveyardFilter(const std::vector<Tappable>& inView);
  bool TapOneOf(const std::vector<platform::Ref<PerkButton>>& buttons, const std::vector<Tappable>& inView);
  bool WalkTo(platform::GameObject& place);
  void PressRow(const std::string& row);
  bool WalkStuck();
  void CountFuneral();
  void Stall();

  int framesWaited_ = 0;
  int walkFrames_ = 0;
  std::optional<float> walkClosest_;
  int framesWithoutProgress_ = 0;
  Outcome outcome_ = Outcome::Playing;
  std::optional<AutoPlayChoices::StallGuard> guard_;
  ScreenMarks marks_;
  std::optional<std::string> description_;
  std::set<RegionId> visited_;
  std::string scene_;
  // The title: the last view (a board is tapped only once the camera stands
  // still on it), the board being played and what was decided on it.
  std::vector<std::pair<std::string, platform::Vector2>> lastView_;
  AutoPlayChoices::TitleBoard board_ = AutoPlayChoices::TitleBoard::Unknown;
  std::set<int> decided_;
  bool visitGraveyard_ = false;
  bool titleGraveyardSeen_ = false;
  // The region: the list row to press once the list is open, the avatar's walk.
  std::optional<std::string> pendingRow_;
  // The open story page's whole text has been on screen.
  bool pageRead_ = false;
  // The creation's choices cost more epic points than the account has: chosen again among the free ones,
  // from the creation board on.
  bool shortOfPoints_ = false;
  bool backToCreation_ = false;
  platform::Ref<CharacterMover> walker_;
  // A row was pressed that sends the avatar: its walk starts once the list takes the press.
  bool awaitingWalk_ = false;
  // A visit to the character sheet to buy: the steps taken in it, whether
  // something was bought, and the cards already folded open in this visit.
  bool shopping_ = false;
  int shopSteps_ = 0;
  bool bought_ = false;
  // A card is known by its section, slot and title: the sheet rebuilds its lists, and a
  // rebuilt card is the same card to a player.
  std::set<std::string> openedCards_;
  // The rows that lead to a shop ("Change", an empty slot's "Choose") already followed in this visit.
  std::set<std::string> followedLeads_;
  // The funeral being shown, counted once; whether its graveyard page was seen.
  platform::Ref<Funeral> funeral_;
  bool funeralGraveyardSeen_ = false;
  int livesEnded_ = 0;
};

}  // namespace kelvard
