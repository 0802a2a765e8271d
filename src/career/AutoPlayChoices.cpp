#include "career/AutoPlayChoices.h"

#include <algorithm>

#include "platform/engine/Random.h"

namespace kelvard {

namespace {

bool PutsOff(const std::string& caption) { return caption == "I'll think about it..." || caption == "Back"; }

bool Shows(const std::vector<std::string>& captions, std::string_view caption) {
  return std::find(captions.begin(), captions.end(), caption) != captions.end();
}

// One chance in `in`.
bool OneIn(platform::Random& draw, int in) { return draw.Range(0, in) == 0; }

}  // namespace

std::vector<std::string> AutoPlayChoices::PreferredCaptions(std::vector<std::string> captions) {
  const bool answerOffered = std::any_of(captions.begin(), captions.end(), [](const auto& c) { return !PutsOff(c); });
  if (answerOffered) std::erase_if(captions, PutsOff);
  return captions;
}

// ---- the title's boards ------------------------------------------------------------------------------------

AutoPlayChoices::TitleBoard AutoPlayChoices::BoardOf(const std::vector<std::string>& captions) {
  if (captions.empty()) return TitleBoard::Unknown;
  // The finishing page's start button reads one of two captions; the rest are each a board's own.
  if (Shows(captions, "Start Game") || Shows(captions, "Get More \u20ac")) return TitleBoard::Finish;
  if (Shows(captions, "Choose Perk")) return TitleBoard::Creation;
  if (Shows(captions, "Next")) return TitleBoard::FirstPerk;
  if (Shows(captions, "Create Warrior")) return TitleBoard::NewGame;
  // "Continue" marks the play board too: after a crash its other buttons were not found in view.
  if (Shows(captions, "New Game") || Shows(captions, "Continue")) return TitleBoard::Play;
  if (Shows(captions, "All")) return TitleBoard::Graveyard;
  return TitleBoard::Other;
}

std::optional<std::string> AutoPlayChoices::TitleRoadCaption(TitleBoard board, const std::vector<std::string>& captions,
                                                            bool livingCharacter, bool visitGraveyard) {
  const auto offered = [&captions](const char* caption) -> std::optional<std::string> {
    if (Shows(captions, caption)) return std::string(caption);
    return std::nullopt;
  };
  switch (board) {
    case TitleBoard::Play:
      // A running life is continued, never abandoned for a new one.
      if (livingCharacter) return offered("Continue");
      if (visitGraveyard) {
        if (auto graveyard = offered("Graveyard")) return graveyard;
      }
      return offered("New Game");
    case TitleBoard::NewGame:
      return offered("Create Warrior");
    case TitleBoard::Graveyard:
    case TitleBoard::Other:
      // Boards off the road are left the way they were entered.
      if (auto back = offered("Back")) return back;
      return offered("Cancel");
    case TitleBoard::Unknown:
    case TitleBoard::Creation:
    case TitleBoard::FirstPerk:
    case TitleBoard::Finish:
      break;
  }
  return std::nullopt;
}

int AutoPlayChoices::PickPerk(const std::vector<std::string>& ids, platform::Random& draw) {
  constexpr int kWorldlyWeight = 6;
  const auto weight = [](const std::string& id) { return id == "worldly" ? kWorldlyWeight : 1; };
  int total = 0;
  for (const auto& id : ids) total += weight(id);
  int pick = draw.Range(0, total);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    pick -= weight(ids[i]);
    if (pick < 0) return static_cast<int>(i);
  }
  return 0;
}

AutoPlayChoices::FinishingStep AutoPlayChoices::NextFinishingStep(const FinishingPage& page, platform::Random& draw) {
  // The points do not cover the level asked for: one level less, or nothing to start with.
  if (page.storeShown) return page.minusShown ? FinishingStep::Minus : FinishingStep::None;
  if (!page.genderDecided) return OneIn(draw, 2) ? FinishingStep::Gender : FinishingStep::DecideOnly;
  // Now and then a life starts higher where the epic points allow it.
  if (!page.levelDecided) return page.plusShown && OneIn(draw, 4) ? FinishingStep::Plus : FinishingStep::DecideOnly;
  return page.startShown ? FinishingStep::Start : FinishingStep::None;
}

// ---- the region -----------------------------------------------------------------------------------------

AutoPlayChoices::RegionAction AutoPlayChoices::ChooseInRegion(const RegionView& view, platform::Random& draw) {
  // A wound carried into a fight is a blow that kills.
  if (view.wounded && view.saunaOffered && view.canPayForHealing) return {RegionActionKind::Sauna, 0};
  // A region that has just opened holds the stories written for the level the life has reached.
  if (view.newRegion) {
    const auto road = std::find(view.roads.begin(), view.roads.end(), *view.newRegion);
    if (road != view.roads.end()) return {RegionActionKind::Travel, static_cast<int>(road - view.roads.begin())};
  }
  // Stories weigh four each; all the roads together, a hunt and a purchase one each.
  constexpr int kStoryWeight = 4;
  const int stories = view.adventures * kStoryWeight;
  const int roads = view.roads.empty() ? 0 : 1;
  const int hunts = view.huntsOffered > 0 ? 1 : 0;
  const int purchases = view.purchaseAffordable ? 1 : 0;
  const int total = stories + roads + hunts + purchases;
  if (total == 0) return {};
  int pick = draw.Range(0, total);
  if (pick < stories) return {RegionActionKind::Adventure, pick / kStoryWeight};
  pick -= stories;
  if (pick < roads) return {RegionActionKind::Travel, draw.Range(0, static_cast<int>(view.roads.size()))};
  pick -= roads;
  if (pick < hunts) return {RegionActionKind::Hunt, draw.Range(0, view.huntsOffered)};
  return {RegionActionKind::Purchase, 0};
}

// ---- the funeral ----------------------------------------------------------------------------------------

std::vector<std::string> AutoPlayChoices::FuneralCaptions(FuneralPage page, bool graveyardSeen, bool lastLife) {
  switch (page) {
    case FuneralPage::Graveyard:
    case FuneralPage::Other:
      return {"Back", kShowButtons};
    case FuneralPage::Main:
      break;
  }
  if (!graveyardSeen) return {"Graveyard", kShowButtons};
  if (lastLife) return {};
  return {"New Game", kShowButtons};
}

// ---- the stall guard ------------------------------------------------------------------------------------

bool AutoPlayChoices::StallGuard::Ambient(std::string_view line) {
  return line.starts_with("music: ");
}

bool AutoPlayChoices::StallGuard::Frame(std::uint64_t traceLines, std::string_view lastLine, std::string_view screen) {
  const bool newLine = traceLines != lines_;
  lines_ = traceLines;
  if (!seen_ || (newLine && !Ambient(lastLine)) || screen != screen_) {
    seen_ = true;
    screen_.assign(screen);
    quiet_ = 0;
    return false;
  }
  return ++quiet_ >= limit_;
}

}  // namespace kelvard
