#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/RegionId.h"

namespace platform {
class Random;
}

namespace kelvard {

// How the self-playing life (debug builds) chooses among what a screen
// offers. Only the choice is made here, from what the screen shows; the
// driver presses it through the screen's own controls.
class AutoPlayChoices {
 public:
  // ---- pages of immediate buttons (adventure, pre-fight, level-up, ageing, sauna) --------------------------
  // A button that only puts the page off ("I'll think about it...", the
  // pre-fight "Back") is left out while anything else is offered.
  static std::vector<std::string> PreferredCaptions(std::vector<std::string> captions);

  // ---- the title's boards ------------------------------------------------------------------------------------
  // The board the title's camera shows, told by the road buttons in view.
  enum class TitleBoard { Unknown, Play, NewGame, Creation, FirstPerk, Finish, Graveyard, Other };
  static TitleBoard BoardOf(const std::vector<std::string>& captions);
  // The road's button on the play and new-game boards and on a board off the
  // road: "Continue" while a life is running, "New Game" otherwise, now and
  // then the graveyard first when lives have ended; "Back" from elsewhere.
  static std::optional<std::string> TitleRoadCaption(TitleBoard board, const std::vector<std::string>& captions,
                                                     bool livingCharacter, bool visitGraveyard);

  // Which of the offered perk buttons of a creation stack is tapped (an index
  // into ids). A life without a faith is drawn most often: under the computer's
  // hand a believer's fighter rarely lands a blow in the first duel, and the
  // life would end before its road begins.
  static int PickPerk(const std::vector<std::string>& ids, platform::Random& draw);

  // The finishing page: what is pressed next.
  struct FinishingPage {
    bool startShown = false;     // "Start Game" (the points cover the price)
    bool storeShown = false;     // "Get More €" (they do not)
    bool plusShown = false;
    bool minusShown = false;
    bool genderDecided = false;  // this visit has drawn whether to switch the gender
    bool levelDecided = false;   // ... and whether to start higher
  };
  // "Random Name" is not a step here: the driver presses it on its own draw
  // before these steps, and the name then stays as the page shows it.
  enum class FinishingStep { None, Gender, Plus, Minus, Start, DecideOnly };
  // Draws one step; DecideOnly when the draw decided to leave a choice as it is
  // (the caller marks it decided). A short purse lowers the level again.
  static FinishingStep NextFinishingStep(const FinishingPage& page, platform::Random& draw);

  // ---- the region -----------------------------------------------------------------------------------------
  struct RegionView {
    int adventures = 0;                // offered rows in the adventure list
    std::vector<RegionId> roads;       // travel buttons shown
    std::optional<RegionId> newRegion; // a shown road to a region the life has not seen
    bool wounded = false;
    bool saunaOffered = false;         // the list's sauna row
    bool canPayForHealing = false;
    int huntsOffered = 0;              // open hunting spots the purse covers
    bool purchaseAffordable = false;   // the sheet offers something the silver covers
  };
  enum class RegionActionKind { Wait, Adventure, Travel, Hunt, Sauna, Purchase };
  struct RegionAction {
    RegionActionKind kind = RegionActionKind::Wait;
    int index = 0;                     // the adventure row, the road or the hunting spot
  };
  // A wounded life that can pay goes to the sauna first; a region newly open
  // is visited next; otherwise stories weigh most, and a road, a hunt and a
  // purchase now and then.
  static RegionAction ChooseInRegion(const RegionView& view, platform::Random& draw);

  // ---- the funeral ----------------------------------------------------------------------------------------
  enum class FuneralPage { Main, Graveyard, Other };
  // The funeral's background button, which shows and hides its buttons.
  static constexpr const char* kShowButtons = "Tap for more";
  // The caption pressed on the funeral: the graveyard of past lives once, then
  // back and "New Game"; "Tap for more" while the buttons are hidden. None
  // when the run is to end here (the last of its lives).
  static std::vector<std::string> FuneralCaptions(FuneralPage page, bool graveyardSeen, bool lastLife);

  // ---- the stall guard ------------------------------------------------------------------------------------
  // Counts the frames in which nothing happened: no new trace line and no
  // other screen. Stalled once the count reaches the limit.
  class StallGuard {
   public:
    static constexpr int kFrames = 20000;
    explicit StallGuard(int limit = kFrames) : limit_(limit) {}
    // One frame with the trace's line count, its last line and the screen's
    // description; true once stalled. The music starting its track again is no sign of life
    // (a sound is: a blow, a click).
    bool Frame(std::uint64_t traceLines, std::string_view lastLine, std::string_view screen);
    static bool Ambient(std::string_view line);
    int quietFrames() const { return quiet_; }

   private:
    int limit_;
    int quiet_ = 0;
    std::uint64_t lines_ = 0;
    std::string screen_;
    bool seen_ = false;
  };
};

}  // namespace kelvard
