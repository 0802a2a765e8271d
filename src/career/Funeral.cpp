/*
 * Runs the scene shown after a character's death. Start takes the shared records, saves the
 * Funeral state, builds all the texts once, poses the figure and opens the first page. After that
 * the buttons drive everything: the page methods go through ShowPage, the background button fades
 * the button group in and out, and NewGame saves again and loads the title scene after a delay.
 * The texts and the pose depend on TakeRecords having run, since they use the records without
 * testing them.
 */
#include "career/Funeral.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "career/AdventureChoice.h"
#include "career/AdventureManager.h"
#include "career/TokenReplacer.h"
#include "combat/Attack.h"
#include "combat/CombatSceneNameRenderer.h"
#include "combat/Warrior.h"
#include "combat/Weapon.h"
#include "combat/Shield.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/CombatStats.h"
#include "core/Graveyard.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/Button.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Text.h"
#include "platform/physics/CharacterController.h"
#include "presentation/CharacterMover.h"
#include "presentation/LoadingScreen.h"
#include "rules/Aging.h"
#include "rules/AutomaticPerkManager.h"
#include "rules/CharacterFactory.h"
#include "rules/Glory.h"
#include "rules/LifeTitleFactory.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(Funeral);

namespace {
constexpr const char* kTitleScene = "MainMenu";
constexpr const char* kTitleLoadingText = "Title Menu";

// A perk's display name by its place in the character's perks; empty when the
// place is missing or the catalogue does not know the id.
std::string PerkNameAt(const CharacterData& character, size_t index) {
  if (index >= character.perks.size()) return {};
  const auto perk = Perk::Get(character.perks[index]);
  return perk ? perk->name : std::string();
}

std::string AttackName(Attack::Type type) {
  // The fight's own table has no careful power attack: it is never shown in a fight.
  if (type == Attack::Type::CarefulPower) return "Careful Power Attack";
  const auto& names = Attack::names();
  const auto it = names.find(type);
  // A type the table lacks gives an empty text, which leaves its row blank.
  return it == names.end() ? std::string() : it->second;
}

// The kind used most, compared in the order bash, fast, power, careful fast,
// careful power; a later kind wins only with strictly more.
std::string MostUsed(const std::array<int, 5>& counts) {
  // Runs parallel to counts, so callers must pass their five numbers in this same order.
  static constexpr std::array<Attack::Type, 5> kOrder{Attack::Type::Bash, Attack::Type::Fast, Attack::Type::Power,
                                                      Attack::Type::CarefulFast, Attack::Type::CarefulPower};
  // Starting at the first place means that all zeros give bash. Counts of 3, 5, 5, 0, 1 give fast:
  // 5 beats 3, and the second 5 does not beat the first.
  size_t best = 0;
  for (size_t i = 1; i < counts.size(); ++i) {
    if (counts[i] > counts[best]) best = i;
  }
  return AttackName(kOrder[best]);
}

int DefeatedOf(const CareerData& career, Clan clan) {
  const auto index = static_cast<size_t>(clan);
  // The clan's number is its place in the list; a list too short to hold it counts as no defeats.
  return index < career.defeatedClans.size() ? career.defeatedClans[index] : 0;
}

void PlaceUnder(platform::GameObject& object, const platform::Ref<platform::GameObject>& mount) {
  if (mount) object.transform().SetParent(&mount->transform(), false);
  // Set after the parent, so that zero means the mount's own place and turn. Without a mount the
  // object goes to the origin of the parent it already has.
  object.transform().localPosition = platform::Vector3::zero();
  object.transform().localRotation = platform::Quaternion::identity();
}

void SetShown(const platform::Ref<platform::Button>& button, bool shown) {
  if (button) button->gameObject().SetActive(shown);
}
}  // namespace

std::string Funeral::GetFuneralScene() { return "Funeral-1"; }

// ---- setting up ------------------------------------------------------------------------------------------------

void Funeral::Start() {
  // The buttons begin unseen and unusable. Because interactable is false, the first click on the
  // background shows them.
  if (buttonsCanvasGroup) {
    buttonsCanvasGroup->interactable = false;
    buttonsCanvasGroup->alpha = 0.0f;
  }
  BindButtons();
  // All pages start transparent; ShowPage fades in the one it opens.
  for (const auto& page : {deathScreenCanvasGroup, statsScreenCanvasGroup, graveyardScreenCanvasGroup}) {
    if (page) page->alpha = 0.0f;
  }
  // This build signs in to no game services, so there are no boards to open.
  SetShown(leaderboardsButton, false);
  SetShown(achievementsButton, false);

  // Must come before the steps below, which read career, character and combat without a null test.
  TakeRecords();
  // The state is set before the save, the same order that NewGame follows with GameOver.
  AdventureManager::SaveState(PlayerData::State::Funeral);
  SaveManager::Save(false);
  // Comes before PoseCharacter, whose Init call marks the record alive: the trace is written only
  // for a record that is not alive.
  TraceLifeEnd();

  // A title already recorded in the career wins; one is worked out only when that is empty.
  lifeTitle = career->title;
  if (lifeTitle.title.empty()) lifeTitle = LifeTitleFactory::GetTitle(*career, *character);

  // Titles and data go to two labels side by side, matched only by their line breaks.
  statsTitlesString = CreateStatsTitles();
  statsDataString = CreateStatsData();
  if (statsScreenLabel) statsScreenLabel->text = statsTitlesString;
  if (statsScreenDataLabel) statsScreenDataLabel->text = statsDataString;

  PoseCharacter();

  const std::string title = character->name + " " + lifeTitle.title;
  if (titleLabel) titleLabel->text = title;
  if (deathScreenLabel) deathScreenLabel->text = CreateMainText();
  if (gloryLabel) {
    gloryLabel->text = std::to_string(career->glory) + " Glory, " + std::to_string(career->victories) + " Victories";
  }
  FillGraveyard();
  platform::Trace::Line("funeral: " + title);

  // Started after PoseCharacter, which sets the warrior that the routine holds in place.
  StartRoutine(HoldFigure());
  ShowDeathScreen();
}

void Funeral::TraceLifeEnd() const {
  // Only a life that was lived and written back as ended (a developer run of
  // the scene has none).
  const auto lived = Player::GetCharacterData();
  // Tests the player's own record and not the member, which TakeRecords may have replaced with an
  // empty one.
  if (!lived || lived->isAlive || lived->name.empty()) return;
  platform::Trace::Line("life: end " + character->name + " age " + std::to_string(character->aging) + " glory " +
                        std::to_string(career->glory));
}

void Funeral::TakeRecords() {
  player = Player::GetPlayerData();
  career = Player::GetCareerData();
  character = Player::GetCharacterData();
  // Opened without a life (a developer run of the scene): an empty one keeps the pages whole.
  if (!player) player = std::make_shared<PlayerData>();
  if (!career) career = std::make_shared<CareerData>();
  if (!character) character = std::make_shared<CharacterData>();
  // Has to follow the fallback for career, which is dereferenced here. A career without fight
  // statistics gets fresh ones for display, and the career itself is left unchanged.
  combat = career->combatStats ? career->combatStats : std::make_shared<CombatStats>();
}

void Funeral::BindButtons() {
  // A button's place in this table is also the place of its token in clickTokens_. UnbindButtons
  // lists the buttons in the same order, so a change here must be made there too.
  const std::array<std::pair<const platform::Ref<platform::Button>*, void (Funeral::*)()>, 5> bindings{{
      {&graveyardButton, &Funeral::ShowGraveyardScreen},
      {&statsButton, &Funeral::ShowStatsScreen},
      {&backButton, &Funeral::ShowDeathScreen},
      {&backgroundButton, &Funeral::ToggleButtonsVisibility},
      {&newGameButton, &Funeral::NewGame},
  }};
  for (size_t i = 0; i < bindings.size(); ++i) {
    const auto& [button, handler] = bindings[i];
    // The handler is copied into the callback because the table is gone by the time of a click.
    // The callback also holds this, which is why the tokens are kept for removal.
    if (*button) clickTokens_[i] = (*button)->onClick.Add([this, handler = handler] { (this->*handler)(); });
  }
}

void Funeral::UnbindButtons() {
  const std::array<const platform::Ref<platform::Button>*, 5> buttons{&graveyardButton, &statsButton, &backButton,
                                                                      &backgroundButton, &newGameButton};
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Token 0 marks a button that was not bound. Resetting the token afterwards makes a second
    // call harmless.
    if (*buttons[i] && clickTokens_[i] != 0) (*buttons[i])->onClick.Remove(clickTokens_[i]);
    clickTokens_[i] = 0;
  }
}

// The click callbacks hold a pointer to this component, so they must go before it does.
void Funeral::OnDestroy() { UnbindButtons(); }

// Puts the dead character's figure and gear on the mounts of the scene. Without a factory or a
// figure it returns early, warrior stays unset and the pages still work.
void Funeral::PoseCharacter() {
  CharacterFactory* factory = CharacterFactory::Instance();
  if (!factory) return;
  // The dead do not walk.
  Warrior* fighter = factory->GetStillFigure(character);
  if (!fighter) return;
  // Kept for HoldFigure, which goes on correcting this figure over the next frames.
  warrior = platform::Ref<Warrior>(*fighter);
  platform::GameObject* figure = &fighter->gameObject();
  fighter->Init(nullptr);  // marks the record alive
  // Must follow Init, which would otherwise leave the record marked alive.
  fighter->SetAlive(false);
  // The equipment is set up before the shield and weapon are looked at below.
  fighter->InitEquipment(false);

  PlaceUnder(*figure, warriorPos);
  if (fighter->shield) PlaceUnder(fighter->shield->gameObject(), shieldPos);
  // A spear has a mount of its own; all other weapon classes share weaponPos.
  if (fighter->weapon) {
    PlaceUnder(fighter->weapon->gameObject(),
               fighter->weapon->weaponClass == WeaponClass::Spear ? weaponPosAlt : weaponPos);
  }
}

platform::Routine Funeral::HoldFigure() {
  // Game time: the figure settles in the first frames after the scene loads.
  const float start = platform::Time::time;
  // The body runs before the time is tested, so the figure is put right at least once, and then
  // again each frame until kHoldFigureSeconds have passed.
  do {
    // Tested anew each frame, as the figure may be gone after a wait.
    if (warrior) {
      warrior->transform().localPosition = platform::Vector3::zero();
      warrior->transform().localRotation = platform::Quaternion::identity();
    }
    co_await platform::NextFrame();
  } while (platform::Time::time - start < kHoldFigureSeconds);
}

// ---- texts -----------------------------------------------------------------------------------------------------

std::string Funeral::CreateMainText() const {
  const AdventureManager* flow = AdventureManager::Instance();
  // Kept in a local so that the choice stays alive while the other overload uses the bare pointer.
  // With no manager or no choice, null is passed and the cause of death is left out.
  const auto choice = flow ? flow->LastChoice() : nullptr;
  return CreateMainText(choice.get());
}

std::string Funeral::LevelAndFaction(const CharacterData& character) {
  std::string text = "Level " + std::to_string(character.level);
  // Perk place 0 is read as the clan's and place 1 as the religion's, so the order of the perks
  // matters here. A perk without a name adds nothing.
  if (character.clan != Clan::Clanless) {
    if (const std::string clanPerk = PerkNameAt(character, 0); !clanPerk.empty()) text += " " + clanPerk;
  }
  // A clanless, worldly character of level 4 gives "Level 4 warrior"; with a clan, the ending is
  // "member" after the clan perk's name.
  if (character.religion == Religion::Worldly) {
    text += character.clan == Clan::Clanless ? " warrior" : " member";
  } else if (const std::string religionPerk = PerkNameAt(character, 1); !religionPerk.empty()) {
    text += " " + religionPerk;
  }
  return text;
}

std::string Funeral::CreateMainText(const AdventureChoice* lastChoice) const {
  // The text is built with bracketed tokens such as [He] and [his], which are replaced in one go
  // at the end. Sentences added here should use the tokens, not fixed pronouns.
  std::string text = LevelAndFaction(*character);
  const auto hasMemory = [this](const std::string& memory) {
    return std::find(career->memories.begin(), career->memories.end(), memory) != career->memories.end();
  };
  text += hasMemory("COURT_OF_COLD_CADAVERS") ? "\nhas joined the Court of Cold Cadavers.\n"
                                              : "\nhas joined the company of [his] ancestors.\n";
  text += "\n[He] died ";
  // At 50 and above the glory is described; 49 reads "died without Glory".
  text += career->glory >= 50 ? "with " + Glory::GetGloryDescription(career->glory) : std::string("without");
  text += " Glory at " + Aging::GetAgeTitle(character->aging) + ", and took " + GetWealthTitle(career->money) +
          " Wealth with [him] to the grave.";

  if (std::find(character->perks.begin(), character->perks.end(), "tribal_king") != character->perks.end()) {
    text += "\n[He] was once the [King] of Silver Valley.";
  }
  // These lines are independent of each other, so one life can show several of them.
  if (hasMemory("LYNX_BANNER")) text += "\n[He] retrieved the Lynx banner.";
  if (hasMemory("MIKLAGARD")) text += "\n[He] travelled as far as Miklagard.";
  if (hasMemory("ENNOBLED_EAGLE")) text += "\n[He] destroyed the Lynx Clan.";

  if (lastChoice) {
    const bool married = std::find(career->tags.begin(), career->tags.end(), Adventure::Tag::Married) != career->tags.end();
    text += married ? "\n[He] was married, and [he] " : "\n[He] ";
    // The first match decides. A cause found from the tags wins over the memory, so a choice with
    // the memory "RETIREMENT" can still name another cause, and fighting is what remains when
    // nothing else fits.
    if (const auto cause = AutomaticPerkManager::GetCauseString(lastChoice->tags); cause && !cause->empty()) {
      text += "died " + *cause + ".";
    } else if (lastChoice->memory == "RETIREMENT") {
      text += "died of old age.";
    } else if (lastChoice->memory == "FINAL_PILGRIMAGE") {
      text += "went to the Holy Land and never returned.";
    } else if (lastChoice->memory == "SUMMONED_HOME") {
      text += "was summoned home.";
    } else {
      text += "died fighting.";
    }
    // An id of zero or less means there is no opponent to name, and the whole sentence is skipped.
    if (lastChoice->characterId > 0) {
      text += "\n [He] was killed";
      // Opponent, place and adventure are each added only when known, so the sentence can shrink
      // to "was killed." A name that starts with an underscore is kept off the page.
      if (const auto opponent = AdventureManager::content().GetCharacter(lastChoice->characterId);
          opponent && !opponent->name.starts_with("_")) {
        text += " by " + opponent->name;
      }
      if (const auto place = CombatSceneNameRenderer::GetSceneName(lastChoice->tags); place && !place->empty()) {
        text += " at " + *place;
      }
      // The adventure comes from the player's record, not from the choice.
      if (const auto entry = AdventureManager::content().GetEntrypoint(player->lastAdventureId);
          entry && !entry->adventureName.empty()) {
        text += " during " + entry->adventureName;
      }
      text += ".";
    }
  }
  // Replacing the tokens last covers every sentence above, whichever of them were added.
  return TokenReplacer(TokenReplacer::Options{character->gender}).Detokenize(text);
}

std::string Funeral::GetWealthTitle(int money) {
  // The limits are tested in rising order and each is exclusive: 99 is "some", 100 is
  // "considerable", and 2500 is the first "legendary". Negative money also gives "no".
  if (money < 10) return "no";
  if (money < 100) return "some";
  if (money < 200) return "considerable";
  if (money < 500) return "abundant";
  if (money < 1000) return "immense";
  if (money < 2500) return "too much";
  return "legendary";
}

std::string Funeral::CreateStatsTitles() {
  // Row for row, this must match the order in CreateStatsData. Too many entries fail to compile,
  // but too few leave null pointers at the end, which cannot be appended to a string.
  static constexpr std::array<const char*, kStatsRows> kTitles{
      "Victories: ",
      "Glory: ",
      "Wealth: ",
      "Choices made: ",
      "Best Glory from a fight: ",
      "Best Glory opponent: ",
      "1st most acquired tag: ",
      "2nd most acquired tag: ",
      "3rd most acquired tag: ",
      "Times hit opponent: ",
      "Accuracy: ",
      "Hits received: ",
      "Favorite Attack: ",
      "Most common hit received: ",
      "Wounds received: ",
      "Wounds inflicted: ",
      "Highest kill hit damage: ",
      "Shortest fight: ",
      "Average fight length: ",
      "Longest fight: ",
      "Most movement in a fight: ",
      "Total fight movement: ",
      "Elks defeated: ",
      "Eagles defeated: ",
      "Bears defeated: ",
      "Clanless defeated: ",
      "Foreigners defeated: ",
      "Darkness defeated: ",
  };
  std::string text;
  for (const char* title : kTitles) {
    if (!text.empty()) text += "\n";
    text += title;
  }
  return text;
}

std::string Funeral::CreateStatsData() const {
  using std::to_string;
  // Safe to dereference because TakeRecords supplies statistics even when the career has none.
  const CombatStats& c = *combat;
  const auto tags = GetMostAcquiredTags();
  // Accuracy is a fraction shown as a whole percentage, so 0.456 becomes 46%. The average fight
  // length divides by victories plus one, which keeps the divisor above zero for a life without a
  // victory: a total of 300 with 4 victories gives 60.
  const std::array<std::string, kStatsRows> rows{
      to_string(career->victories),
      to_string(career->glory),
      to_string(career->money) + " Silver Coins",
      to_string(career->choices.size()),
      to_string(c.maxGlory),
      c.maxGloryOpponent,
      std::string(Adventure::ToString(tags[0])),
      std::string(Adventure::ToString(tags[1])),
      std::string(Adventure::ToString(tags[2])),
      to_string(c.hitsBash + c.hitsFast + c.hitsPower + c.hitsCFast + c.hitsCPower),
      to_string(platform::math::RoundToInt(static_cast<double>(c.GetAccuracy()) * 100.0)) + "%",
      to_string(c.hitsReceivedBash + c.hitsReceivedFast + c.hitsReceivedPower + c.hitsReceivedCFast +
                c.hitsReceivedCPower),
      GetFavoriteAttack(),
      GetMostHitBy(),
      to_string(c.wounds),
      to_string(c.woundsInflicted),
      to_string(c.killHitDamage),
      to_string(c.matchTimeMin) + "s",
      to_string(c.matchTimeTotal / (career->victories + 1)) + "s",
      to_string(c.matchTimeMax) + "s",
      to_string(c.maxMovement) + "m",
      to_string(c.movement) + "m",
      to_string(DefeatedOf(*career, Clan::Elk)),
      to_string(DefeatedOf(*career, Clan::Eagle)),
      to_string(DefeatedOf(*career, Clan::Bear)),
      to_string(DefeatedOf(*career, Clan::Clanless)),
      to_string(DefeatedOf(*career, Clan::Foreigner)),
      to_string(DefeatedOf(*career, Clan::Darkness)),
  };
  std::string text;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The break depends on the row number and not on the content, so an empty row, such as a
    // missing best opponent, still takes its line and the later rows stay level with their titles.
    if (i > 0) text += "\n";
    text += rows[i];
  }
  return text;
}

std::array<Adventure::Tag, 3> Funeral::GetMostAcquiredTags() const {
  // Places that are not filled stay Nothing, as when fewer than three different tags were
  // collected.
  std::array<Adventure::Tag, 3> best{Adventure::Tag::Nothing, Adventure::Tag::Nothing, Adventure::Tag::Nothing};
  if (!career) return best;
  // Tags in the order they were first met, with their counts; the fighting places are no deeds.
  std::vector<std::pair<Adventure::Tag, int>> counted;
  for (const Adventure::Tag tag : career->tags) {
    std::string name(Adventure::ToString(tag));
    // Lowered first so that "combat" is found in any letter case; the parameter is an unsigned
    // char because tolower does not accept negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (name.find("combat") != std::string::npos) continue;
    const auto seen = std::find_if(counted.begin(), counted.end(), [tag](const auto& entry) { return entry.first == tag; });
    if (seen != counted.end()) {
      ++seen->second;
    } else {
      counted.emplace_back(tag, 1);
    }
  }
  // A tie does not displace: equal counts keep the order of first occurrence.
  std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (size_t i = 0; i < best.size() && i < counted.size(); ++i) best[i] = counted[i].first;
  return best;
}

std::string Funeral::GetFavoriteAttack() const {
  const CombatStats& c = *combat;
  // Counts attacks made, whether or not they hit. The order must be the one MostUsed expects.
  return MostUsed({c.attacksBash, c.attacksFast, c.attacksPower, c.attacksCFast, c.attacksCPower});
}

std::string Funeral::GetMostHitBy() const {
  const CombatStats& c = *combat;
  // A character who was never hit still gets the name of the bash attack, as all five counts are
  // zero.
  return MostUsed({c.hitsReceivedBash, c.hitsReceivedFast, c.hitsReceivedPower, c.hitsReceivedCFast,
                   c.hitsReceivedCPower});
}

void Funeral::FillGraveyard() {
  // Cleared first, so filling again replaces the lists instead of adding to them.
  graveyardNames.clear();
  graveyardGlories.clear();
  const Graveyard graveyard;
  for (const CharacterMemory& memory : graveyard.GetCharactersSorted()) {
    // An entry that could not be read has no name nor date to show.
    if (!memory.isValid) continue;
    // Both texts gain one line per entry in the same pass, which keeps each glory beside its name.
    // A skipped entry is missing from both.
    graveyardNames += memory.Name() + "\n";
    graveyardGlories += std::to_string(memory.Glory) + " Glory\n";
  }
  if (graveyardNamesLabel) graveyardNamesLabel->text = graveyardNames;
  if (graveyardGloriesLabel) graveyardGloriesLabel->text = graveyardGlories;
}

// ---- pages and buttons -----------------------------------------------------------------------------------------

void Funeral::ShowPage(const platform::Ref<platform::CanvasGroup>& page, bool isMainPage, MenuState state,
                       const platform::Ref<platform::GameObject>& cameraPlace, platform::Color background) {
  // Shows the chosen page's object and switches the other two off.
  for (const auto& group : {deathScreenCanvasGroup, statsScreenCanvasGroup, graveyardScreenCanvasGroup}) {
    if (group) group->gameObject().SetActive(group.get() == page.get());
  }
  // Ends the fade of the page shown before, so that a quick change of pages does not leave two
  // fades running.
  pageTween_.Cancel();
  if (page) {
    // Made transparent at once, so the page is not seen at its old alpha before the fade begins.
    page->alpha = 0.0f;
    // The fade runs on after this method returns, so the callback keeps its own reference and
    // tests it before each write.
    platform::Ref<platform::CanvasGroup> fading = page;
    pageTween_ = platform::Tween::Alpha(page->gameObject(), 0.0f, 1.0f, kPageFadeSeconds, [fading](float alpha) {
      if (fading) fading->alpha = alpha;
    });
  }
  // The back button is shown exactly where the other three are not: on the pages reached from the
  // main one.
  SetShown(backButton, !isMainPage);
  SetShown(graveyardButton, isMainPage);
  SetShown(newGameButton, isMainPage);
  SetShown(statsButton, isMainPage);
  menuState = state;
  if (platform::Camera* camera = platform::Camera::main()) {
    // Without a camera place the camera stays where it is, but the background colour still
    // changes.
    if (cameraPlace) {
      camera->transform().SetPosition(cameraPlace->transform().position());
      camera->transform().SetRotation(cameraPlace->transform().rotation());
    }
    camera->backgroundColor = background;
  }
}

void Funeral::ShowDeathScreen() {
  // The main page looks at the character against white; the two pages below share mainCamPos and a
  // black background.
  ShowPage(deathScreenCanvasGroup, true, MenuState::Character, characterCamPos, platform::Color{1, 1, 1, 1});
}

void Funeral::ShowStatsScreen() {
  ShowPage(statsScreenCanvasGroup, false, MenuState::Stats, mainCamPos, platform::Color{0, 0, 0, 1});
}

void Funeral::ShowGraveyardScreen() {
  ShowPage(graveyardScreenCanvasGroup, false, MenuState::Graveyard, mainCamPos, platform::Color{0, 0, 0, 1});
}

void Funeral::ToggleButtonsVisibility() {
  // The interactable flag decides the direction, not the alpha. It is false during either fade, so
  // a click in the middle of one leads to ShowButtons.
  if (buttonsCanvasGroup && buttonsCanvasGroup->interactable) {
    HideButtons();
  } else {
    ShowButtons();
  }
}

void Funeral::HideButtons() {
  if (!buttonsCanvasGroup) return;
  // Stops a fade in progress, so that two of them do not write the same alpha.
  buttonsTween.Cancel();
  platform::Ref<platform::CanvasGroup> group = buttonsCanvasGroup;
  // Starts from the present alpha, so turning back halfway does not make the buttons jump.
  buttonsTween = platform::Tween::Alpha(group->gameObject(), group->alpha, 0.0f, kHideButtonsSeconds,
                                        [group](float alpha) {
                                          if (group) group->alpha = alpha;
                                        });
  // Switched off at the start of the fade, not at its end, so that vanishing buttons cannot be
  // pressed.
  group->interactable = false;
}

void Funeral::ShowButtons() {
  if (!buttonsCanvasGroup) return;
  buttonsTween.Cancel();
  platform::Ref<platform::CanvasGroup> group = buttonsCanvasGroup;
  buttonsTween = platform::Tween::Alpha(group->gameObject(), group->alpha, 1.0f, kShowButtonsSeconds,
                                        [group](float alpha) {
                                          if (group) group->alpha = alpha;
                                        });
  // The buttons become usable only once fully shown, the reverse of HideButtons, which disables
  // them first.
  buttonsTween.OnComplete([group] {
    if (group) group->interactable = true;
  });
}

void Funeral::NewGame() {
  // The state and the save are done before the wait, so they do not depend on the scene change
  // that follows.
  AdventureManager::SaveState(PlayerData::State::GameOver);
  SaveManager::Save(false);
  LoadingScreen::SetLoading(true, kTitleLoadingText);
  SetEnabled(false);
  // Keeps the group's buttons from being pressed during the delay before loading.
  if (buttonsCanvasGroup) buttonsCanvasGroup->interactable = false;
  // Game time, like every delayed load of the flow.
  Invoke("LoadMain", kLoadMainDelaySeconds, [this] { LoadMain(); });
}

// The second half of NewGame, run once its delay is over; it leaves this scene for the title menu.
void Funeral::LoadMain() {
  LoadingScreen::SetLoading(true, kTitleLoadingText);
  platform::SceneManager::LoadScene(kTitleScene);
}

// ---- scene data ------------------------------------------------------------------------------------------------

void Funeral::ApplyFields(const platform::SceneFields& fields) {
  using platform::Ref;
  // These helpers turn a key of the scene data into a typed reference. The keys must match the
  // names stored in the scene.
  const auto object = [&fields](const char* key) { return Ref<platform::GameObject>(fields.ObjectRef(key)); };
  const auto text = [&fields](const char* key) { return Ref<platform::Text>(fields.ComponentRef<platform::Text>(key)); };
  const auto button = [&fields](const char* key) {
    return Ref<platform::Button>(fields.ComponentRef<platform::Button>(key));
  };
  const auto group = [&fields](const char* key) {
    return Ref<platform::CanvasGroup>(fields.ComponentRef<platform::CanvasGroup>(key));
  };
  // The rest of the class tests these references before use, so one that is unset drops its own
  // part of the scene and leaves the others working.
  mainCamPos = object("mainCamPos");
  characterCamPos = object("characterCamPos");
  warriorPos = object("warriorPos");
  weaponPos = object("weaponPos");
  weaponPosAlt = object("weaponPosAlt");
  shieldPos = object("shieldPos");
  titleLabel = text("titleLabel");
  gloryLabel = text("gloryLabel");
  deathScreenLabel = text("deathScreenLabel");
  statsScreenLabel = text("statsScreenLabel");
  statsScreenDataLabel = text("statsScreenDataLabel");
  graveyardNamesLabel = text("graveyardNamesLabel");
  graveyardGloriesLabel = text("graveyardGloriesLabel");
  newGameButton = button("newGameButton");
  graveyardButton = button("graveyardButton");
  statsButton = button("statsButton");
  backButton = button("backButton");
  backgroundButton = button("backgroundButton");
  leaderboardsButton = button("leaderboardsButton");
  achievementsButton = button("achievementsButton");
  // These three groups are the pages. Start and ShowPage each list them by name, so a further page
  // must be added in both places as well as here.
  deathScreenCanvasGroup = group("deathScreenCanvasGroup");
  statsScreenCanvasGroup = group("statsScreenCanvasGroup");
  graveyardScreenCanvasGroup = group("graveyardScreenCanvasGroup");
  buttonsCanvasGroup = group("buttonsCanvasGroup");
}

}  // namespace kelvard
