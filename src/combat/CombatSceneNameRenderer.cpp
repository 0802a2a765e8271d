/*
 * Puts up the arena's title card and takes it away again. Awake blackens the cover and notes the
 * load time; Init then fills in the place and the cause and starts two fades, or destroys the
 * object when there is no cause. The place comes from the fight's location if one is set,
 * otherwise from the adventure's tags, and a tag without a title falls back to the scene's own
 * name. ForceHide cuts the fades short and ends by destroying the object, while Hide calls it only
 * under a condition. The static GetSceneName uses its own table and needs no component.
 */
#include "combat/CombatSceneNameRenderer.h"

#include <algorithm>
#include <cctype>

#include "career/AdventureManager.h"
#include "combat/Combat.h"
#include "combat/CombatLocation.h"
#include "core/Gamestate.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Image.h"
#include "platform/gui/Text.h"
#include "rules/AutomaticPerkManager.h"

namespace kelvard {

KELVARD_COMPONENT(CombatSceneNameRenderer);

namespace {
using Tag = Adventure::Tag;

// The chronicle's way of naming a place of death ("killed at the Hillfort").
const std::map<Tag, std::string>& SpokenPlaceNames() {
  // Kept apart from sceneNames() because these names carry their article for use inside a
  // sentence: CombatHome is "the Home Farm" here but "Home" on the title.
  static const std::map<Tag, std::string> kNames{
      {Tag::CombatForest, "the Forest"},
      {Tag::CombatHillfort, "the Hillfort"},
      {Tag::CombatHill, "the Hill"},
      {Tag::CombatVillage, "the Village"},
      {Tag::CombatHuntingCabin, "the Hunting Cabin"},
      {Tag::CombatHome, "the Home Farm"},
      {Tag::CombatThickwoodBridge, "the Thickwood Bridge"},
      {Tag::CombatThickwoodPit, "the Wolf Pit of Thickwood"},
      {Tag::CombatThickwoodClearing, "the Thickwood Clearing"},
      {Tag::CombatThickwoodHill, "the Thickwood Hill"},
      {Tag::CombatThickwoodLoneCabin, "the Lone Cabin"},
      {Tag::CombatThickwoodHuntingCabin, "the Thickwood Hunting Cabin"},
      {Tag::CombatForeignPlatform, "the Foreign Platform"},
      {Tag::CombatForeignWild, "the Foreign Wilds"},
      {Tag::CombatForeignSacredStones, "the Sacred Stones"},
      {Tag::CombatForeignChieftainsHall, "the Chieftain's Hall"},
      {Tag::CombatRuinsEastRuins, "the Eastern Ruins"},
      {Tag::CombatRuinsEastShelter, "the Eastern Shelter"},
      {Tag::CombatRuinsHarbor, "the Ruined Harbour"},
      {Tag::CombatRuinsEastForest, "the Eastern Woods"},
      {Tag::CombatRuinsWestRuins, "the Western Ruins"},
      {Tag::CombatRuinsWestShelter, "the Western Shelter"},
      {Tag::CombatRuinsWestForest, "the Western Woods"},
      {Tag::CombatRuinsCabin, "the Ruined Cabin"},
      {Tag::CombatNight, "the Night Field"},
      {Tag::CombatDarkForest, "the Dark Forest"},
      {Tag::CombatKantele, "the Singing Stones"},
      {Tag::CombatCliffside, "the Cliffside"},
      {Tag::CombatCampsite, "the Campsite"},
      {Tag::CombatSmallVillage, "the Small Village"},
      {Tag::CombatCursedForest, "the Cursed Forest"},
      {Tag::CombatGathering, "the Gathering"},
      {Tag::CombatBroadhouse, "the Broadhouse"},
      {Tag::CombatDarkTree, "the Dark Tree"},
      {Tag::CombatHillNight, "the Hill by night"},
      {Tag::CombatHillDawn, "the Hill at dawn"},
      {Tag::CombatDevilChurch, "the Devil's Church"},
  };
  return kNames;
}

// Strips spaces only, not tabs or line breaks; a text of nothing but spaces comes back empty. For
// " Dark Forest" first is 1 and the last letter is at 11, so 11 characters are kept.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// A tag needs an entry here to give the fight its title, since GetSceneName() passes over tags it
// cannot find. Tags may share a title, as the three Hill tags do with "Lichen Hills".
const std::map<Tag, std::string>& CombatSceneNameRenderer::sceneNames() {
  static const std::map<Tag, std::string> kNames{
      {Tag::CombatForest, "Forest"},
      {Tag::CombatHillfort, "Hillfort of Stag's Peak"},
      {Tag::CombatHill, "Lichen Hills"},
      {Tag::CombatHillNight, "Lichen Hills"},
      {Tag::CombatHillDawn, "Lichen Hills"},
      {Tag::CombatVillage, "Village"},
      {Tag::CombatSmallVillage, "Village"},
      {Tag::CombatHuntingCabin, "Hunting Cabin"},
      {Tag::CombatHome, "Home"},
      {Tag::CombatThickwoodBridge, "Bridge"},
      {Tag::CombatThickwoodPit, "Thickwood Kettle Hole"},
      {Tag::CombatThickwoodClearing, "Thickwood Clearing"},
      {Tag::CombatThickwoodHill, "Thickwood Hill"},
      {Tag::CombatThickwoodLoneCabin, "A Lone Cabin in Thickwood"},
      {Tag::CombatThickwoodHuntingCabin, "Thickwood Hunting Cabin"},
      {Tag::CombatForeignPlatform, "The Platform"},
      {Tag::CombatForeignWild, "Foreign Wilderness"},
      {Tag::CombatForeignSacredStones, "Sacred Stone"},
      {Tag::CombatForeignChieftainsHall, "In front of Chieftain's Hall"},
      {Tag::CombatRuinsEastRuins, "East Ruins"},
      {Tag::CombatRuinsEastShelter, "East Shelter"},
      {Tag::CombatRuinsHarbor, "Ruined Village Harbor"},
      {Tag::CombatRuinsEastForest, "East Forest"},
      {Tag::CombatRuinsWestRuins, "West Ruins"},
      {Tag::CombatRuinsWestShelter, "West Shelter"},
      {Tag::CombatRuinsWestForest, "West Forest"},
      {Tag::CombatRuinsCabin, "Cabin"},
      {Tag::CombatNight, "Darkness"},
      {Tag::CombatDarkForest, "Dark Forest"},
      {Tag::CombatKantele, "The Kantele"},
      {Tag::CombatCliffside, "Cliffside"},
      {Tag::CombatCampsite, "Camp Site"},
      {Tag::CombatCursedForest, "Cursed Forest"},
      {Tag::CombatGathering, "The Gathering Circle"},
      {Tag::CombatBroadhouse, "Broadhouse"},
      {Tag::CombatDarkTree, "The Tree on the Hill"},
      {Tag::CombatDevilChurch, "Outside Church"},
  };
  return kNames;
}

// Puts a space before each ASCII capital, the first letter's included: "Arena-DarkForest" loses
// its prefix and becomes " Dark Forest". GetSceneName() trims that leading space, so another
// caller has to expect it.
std::string CombatSceneNameRenderer::NameFromScene(const std::string& sceneName) {
  std::string name = sceneName;
  // The search restarts from the beginning after each removal, so repeated markers go too; 6 is
  // the length of "Arena-".
  for (auto at = name.find("Arena-"); at != std::string::npos; at = name.find("Arena-")) name.erase(at, 6);
  std::string spaced;
  for (const char c : name) {
    if (c >= 'A' && c <= 'Z') spaced += ' ';
    spaced += c;
  }
  return spaced;
}

std::optional<std::string> CombatSceneNameRenderer::GetSceneName(const std::vector<Adventure::Tag>& tags) {
  // The order of the tags decides: with two fighting places in the list, the earlier one is told.
  // Tags that name no place are passed over.
  for (const Tag tag : tags) {
    if (const auto it = SpokenPlaceNames().find(tag); it != SpokenPlaceNames().end()) return it->second;
  }
  return std::nullopt;
}

// Settles on one tag first and turns it into text afterwards. Tag::Nothing has no entry in
// sceneNames(), so leaving key untouched leads to the scene's name.
std::string CombatSceneNameRenderer::GetSceneName() const {
  Tag key = Tag::Nothing;
  // The fight handed to Init comes first; without one the current instance is used, and that may
  // be null as well.
  const Combat* combat = combatManager ? combatManager.get() : Combat::Instance();
  // A set location settles the matter. Even if its id has no title, the adventure's tags are not
  // consulted and the scene's name is used.
  if (combat && combat->currentLocation) {
    key = combat->currentLocation->id;
  } else if (combat) {
    const CombatAdventureContext adventure = combat->GetAdventureContext();
    if (adventure.hasOverlay && adventure.hasLastChoice) {
      for (const Tag tag : adventure.tags) {
        // Choices carry other tags too, so only one with a title may end the search.
        if (sceneNames().contains(tag)) {
          key = tag;
          break;
        }
      }
    }
  }
  const auto it = sceneNames().find(key);
  const std::string name =
      Trimmed(it != sceneNames().end() ? it->second : NameFromScene(platform::SceneManager::GetActiveScene().name));
  // The plain arena scene has no place to tell. The comparison ignores case and comes after
  // trimming, because NameFromScene turns "Arena" into " Arena".
  return Lower(name) == "arena" ? std::string() : name;
}

void CombatSceneNameRenderer::Awake() {
  loadedAt_ = platform::Time::time;
  if (!canvasGroup) canvasGroup = GetComponent<platform::CanvasGroup>();
  // The cover is opaque from the start, so the arena stays hidden until the fade that Init sets
  // up.
  if (background) background->color = {0, 0, 0, 1};
}

// The label must be filled before SetCauseText decides, since the log and trace lines read the
// place back from it.
void CombatSceneNameRenderer::Init(Combat& combat) {
  combatManager = combat;
  if (label) label->text = GetSceneName();
  if (labelRoot) labelRoot->alpha = 0.0f;
  if (SetCauseText()) {
    const std::string place = label ? label->text : std::string();
    platform::Debug::Log("Showing combat scene name " + place);
    platform::Trace::Line("arena: " + place + " | " + (causeLabel ? causeLabel->text : std::string()));
    platform::Ref<platform::Image> cover = background;
    // The cover waits 1.8 seconds and clears over 0.6, so the arena is fully visible after 2.4.
    // The callback holds its own Ref and tests it at each step, as the image may be gone by then.
    platform::Tween::Value(gameObject(), 1.0f, 0.0f, 0.6f, [cover](float a) {
      if (cover) cover->color.a = a;
    }).SetDelay(1.8f).SetEase(platform::Ease::InQuad);
    platform::Ref<platform::CanvasGroup> part = labelRoot;
    // The text starts earlier than the cover, fading in from 0.3 to 0.9 seconds, and so is
    // readable while the screen is still black.
    platform::Tween::Value(gameObject(), 0.0f, 1.0f, 0.6f, [part](float a) {
      if (part) part->alpha = a;
    }).SetDelay(0.3f).SetEase(platform::Ease::InQuad);
  } else {
    platform::Debug::Log("No combat cause to show.");
    platform::GameObject::Destroy(gameObject());
  }
}

// Outside the test arena the cause comes from the tags of the overlay's last choice. No overlay,
// no choice or no matching cause all leave it empty, and Init then drops the title.
bool CombatSceneNameRenderer::SetCauseText() {
  std::string cause;
  if (platform::SceneManager::GetActiveScene().name == Combat::kTestArenaScene) {
    cause = "For Test";
  } else if (const AdventureManager* overlay = AdventureManager::Instance()) {
    if (const auto choice = overlay->LastChoice()) cause = AutomaticPerkManager::GetCauseString(choice->tags).value_or("");
  }
  // Written even when empty, so no earlier text remains in the label.
  if (causeLabel) causeLabel->text = cause;
  return !cause.empty();
}

void CombatSceneNameRenderer::ForceHide() {
  // The flag lets repeated calls through only once; a second fade would schedule a second Destroy.
  if (isTransitionOut || !isActiveAndEnabled()) return;
  isTransitionOut = true;
  // Init's fades run on this same object and have to stop first, or they would go on changing the
  // cover and the text during the fade-out.
  platform::Tween::Cancel(gameObject());
  platform::Ref<platform::CanvasGroup> whole = canvasGroup;
  platform::GameObject* self = &gameObject();
  // Starts from the group's present alpha, so there is no jump. Without a group the tween still
  // runs its 0.25 seconds, because its completion is what destroys the object.
  platform::Tween::Value(gameObject(), whole ? whole->alpha : 1.0f, 0.0f, 0.25f, [whole](float a) {
    if (whole) whole->alpha = a;
  }).OnComplete([self] { platform::GameObject::Destroy(*self); });
}

void CombatSceneNameRenderer::Hide() {
  // In the first second a call is ignored unless play has begun, and it is not remembered: the
  // caller has to ask again later.
  if (platform::Time::time - loadedAt_ > 1.0f || Combat::state == Gamestate::Play) ForceHide();
}

void CombatSceneNameRenderer::ApplyFields(const platform::SceneFields& fields) {
  label = fields.ComponentRef<platform::Text>("label");
  causeLabel = fields.ComponentRef<platform::Text>("causeLabel");
  background = fields.ComponentRef<platform::Image>("background");
  canvasGroup = fields.ComponentRef<platform::CanvasGroup>("canvasGroup");
  labelRoot = fields.ComponentRef<platform::CanvasGroup>("labelRoot");
}

}  // namespace kelvard
