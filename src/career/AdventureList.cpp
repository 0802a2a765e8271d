/*
 * Builds a region's drop-down list of destinations and turns a press on a row into a walk.
 * Home::OnLoadHome triggers Init, which rebuilds the rows from the current offer; Update then adds
 * or removes the sauna row as the character's wounds change, so row indices can shift between
 * frames. OnGUI draws the rows in the same geometry that PointerOver tests and hands a pressed one
 * to Choose, which directs the guide and the mover or opens the sauna.
 */
#include "career/AdventureList.h"

#include "career/AdventureFactory.h"
#include "career/AdventureManager.h"
#include "career/DirectionIndicator.h"
#include "career/HealingScreen.h"
#include "career/Home.h"
#include "career/Region.h"
#include "combat/Warrior.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GUISkin.h"
#include "platform/physics/Collider.h"
#include "presentation/CharacterMover.h"
#include "presentation/LoadingScreen.h"
#include "presentation/ScreenManager.h"
#include "presentation/TouchToMouseEvent.h"
#include "presentation/TransformArray.h"

namespace kelvard {

KELVARD_COMPONENT(AdventureList);

namespace {

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

// Null when the scene has no such object or the object lacks the component; Init then works with
// zero slots.
const TransformArray* RegionSlots() {
  const platform::GameObject* slots = platform::GameObject::Find("AdventureEntryPointSlots");
  return slots ? slots->GetComponent<TransformArray>() : nullptr;
}

bool Playing() {
  const Game* game = Game::Instance();
  return game && game->State() == Gamestate::Play && !Game::IsPaused();
}

}  // namespace

AdventureList::AdventureList() = default;

// The list is centred: its left edge lies a quarter of the screen height left of the middle, and
// its width is half the height. On a 1600 by 800 screen it spans x from 600 up to, but not
// including, 1000, with rows 50 pixels high. y is flipped because rows count down from the top.
// OnGUI repeats this geometry, so change both together.
bool AdventureList::PointerOver(platform::Vector2 pointer, float width, float height, int rows) {
  const float x0 = width * 0.5f - height * 0.25f;
  const float fromTop = height - pointer.y;
  return x0 <= pointer.x && pointer.x < x0 + height * kWidth && 0.0f <= fromTop &&
         fromTop < height * kRowHeight * static_cast<float>(rows);
}

// The region's offset turns giver ids into array indices: with an offset of 20, giver 23 gets slot
// 3, provided there are at least four slots. The sign is tested before the cast, since a negative
// number would become a huge size_t.
std::optional<size_t> AdventureList::SlotIndexOf(const AdventureEntryPoint& entryPoint, RegionId region,
                                                 size_t slotCount) {
  const int slot = entryPoint.giverId - Region::GetEntrypointOffset(region);
  if (slot < 0 || static_cast<size_t>(slot) >= slotCount) return std::nullopt;
  return static_cast<size_t>(slot);
}

bool AdventureList::IsMouseOver() const {
  if (entries.empty() || !Playing()) return false;
  const platform::Vector3 pointer = TouchToMouseEvent::PointerPosition();
  // The header takes a row of its own, so three entries make four rows when open and one when
  // closed.
  const int rows = isOpen ? static_cast<int>(entries.size()) + 1 : 1;
  return PointerOver({pointer.x, pointer.y}, static_cast<float>(platform::Screen::width),
                     static_cast<float>(platform::Screen::height), rows);
}

void AdventureList::OnEnable() {
  instance_ = this;
  loadHome_ = platform::EventSubscription<>(Home::OnLoadHome, [this] { Init(); });
}

void AdventureList::OnDisable() {
  loadHome_.Reset();
  // Only the registered list clears the reference; if another list has been enabled since, that
  // one stays registered.
  if (instance_.get() == this) instance_ = nullptr;
}

void AdventureList::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

// Starting from scratch also drops the sauna row; the next Update puts it back if the character is
// still wounded.
void AdventureList::Init() {
  entries.clear();
  entries.push_back(ListEntry{kCustomizeLabel, customizationEntry, false});
  const TransformArray* slots = RegionSlots();
  const size_t slotCount = slots ? slots->array.size() : 0;
  for (const AdventureEntryPoint& offer : AdventureFactory::availableAdventures) {
    if (offer.id <= 0) continue;
    const auto slot = SlotIndexOf(offer, Region::current, slotCount);
    // With no slot array slotCount is 0, so SlotIndexOf returns none and the null slots pointer is
    // never dereferenced.
    if (!slot || !slots->array[*slot]) continue;
    entries.push_back(ListEntry{offer.adventureName, slots->array[*slot], false});
  }
  if (DebugBuild()) platform::Debug::Log("AdventureList loaded with " + std::to_string(entries.size()) + " entries");
}

bool AdventureList::hasSaunaEntry() const {
  return std::any_of(entries.begin(), entries.end(), [](const ListEntry& e) { return e.sauna; });
}

// Changes the list only when the row and the wounds disagree, so calling it every frame cannot add
// a second sauna row. The row goes in front and moves the others down by one.
void AdventureList::UpdateSaunaRow() {
  const auto character = Player::GetCharacterData();
  const bool wounded = character && character->wounds >= 1;
  if (hasSaunaEntry() && !wounded) {
    std::erase_if(entries, [](const ListEntry& e) { return e.sauna; });
  } else if (!hasSaunaEntry() && wounded) {
    entries.insert(entries.begin(), ListEntry{kSaunaLabel, nullptr, true});
  }
}

void AdventureList::Update() {
  UpdateSaunaRow();
  // A release over the list is left to the buttons in OnGUI; one anywhere else closes it.
  if (isOpen && platform::Input::GetMouseButtonUp(0) && !IsMouseOver()) {
    Invoke("Close", kCloseDelay, [this] { Close(); });
  }
}

bool AdventureList::ShouldDraw() const {
  const AdventureManager* overlay = AdventureManager::Instance();
  return ScreenManager::RenderOnGUI && !Game::IsPaused() && Playing() && !(overlay && overlay->enabled()) &&
         !LoadingScreen::loading;
}

void AdventureList::Choose(size_t row) {
  if (row >= entries.size()) return;
  // Copied, so the entry stays intact even if entries changes while the row is being carried out.
  const ListEntry entry = entries[row];
  // Scheduled before the early returns below, so the list closes even when the row leads nowhere.
  Invoke("Close", kCloseDelay, [this] { Close(); });
  if (entry.sauna) {
    // The sauna opens at once, as the heal button does: it is a screen, not a place.
    if (HealingScreen* sauna = HealingScreen::Instance()) sauna->OnPlayerActivate();
    return;
  }
  if (!entry.position) return;
  platform::GameObject& place = *entry.position;
  if (DebugBuild()) {
    platform::Debug::Log("AdventureList entry " + entry.name + " at " + place.transform().position().ToString());
  }
  PlayerController* controller = PlayerController::Instance();
  Warrior* avatar = controller ? controller->combatController.get() : nullptr;
  if (indicator && avatar) {
    indicator->MoveTo(avatar->transform().position() + avatar->transform().up() * kGuideLift, place);
  }
  platform::Collider* collider = place.GetComponent<platform::Collider>();
  if (!collider) {
    if (DebugBuild()) platform::Debug::Log("No collider in " + entry.name);
    // The place's own collider comes first; one on a child object serves when it has none.
    collider = place.GetComponentInChildren<platform::Collider>();
    if (!collider && DebugBuild()) platform::Debug::Log("No collider in " + entry.name);
  }
  CharacterMover* mover = controller ? controller->character.get() : nullptr;
  if (!collider || !mover) return;
  // Set before MoveTo, so the mover already knows its target when the walk begins.
  mover->targetCollider = collider;
  mover->MoveTo(place.transform().position(), false);
}

void AdventureList::OnGUI() {
  if (!ShouldDraw()) return;
  ScreenManager::SetGUISkin();
  const float w = static_cast<float>(platform::Screen::width);
  const float h = static_cast<float>(platform::Screen::height);
  const float x0 = w * 0.5f - h * 0.25f;
  const float rowHeight = h * kRowHeight;
  const auto& skin = platform::GUI::skin;
  // Falls back to the default button look when there is no skin or the skin lacks the named style.
  const auto styled = [&skin](const platform::Rect& r, const std::string& text, const std::string& style) {
    if (skin) {
      if (const platform::GUIStyle* found = skin->FindStyle(style)) return platform::GUI::Button(r, text, *found);
    }
    return platform::GUI::Button(r, text);
  };
  if (styled({x0, 0, h * kWidth, rowHeight}, kHeaderLabel, buttonStyleHL)) isOpen = !isOpen;
  if (!isOpen) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Row 0 belongs to the header, so entry i is drawn at i + 1.
    const platform::Rect row{x0, rowHeight * static_cast<float>(i + 1), h * kWidth, rowHeight};
    if (styled(row, entries[i].name, buttonStyle)) {
      Choose(i);
      break;
    }
  }
}

void AdventureList::ApplyFields(const platform::SceneFields& fields) {
  customizationEntry = fields.ObjectRef("customizationEntry");
  fields.Get("buttonStyle", buttonStyle);
  fields.Get("buttonStyleHL", buttonStyleHL);
  indicator = fields.ComponentRef<DirectionIndicator>("indicator");
}

}  // namespace kelvard
