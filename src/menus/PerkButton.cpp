/*
 * Drives one perk button's looks: mesh and material go through a ModelRenderer, label and text
 * colour through a TextMesh. The normal look is recorded once, before any other look replaces it,
 * so that UnSelect can put it back. Init then settles the locked or unlocked state and the label,
 * while Select and UnSelect change the look and leave the lock flag alone. isSelected and isLocked
 * together decide the text colour, and locked wins over selected.
 */
#include "menus/PerkButton.h"

#include "core/Player.h"
#include "core/TotalStats.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/TextMesh.h"
#include "rules/Perk.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(PerkButton);

namespace {
// Without a player or its stats the glory counts as 0, so the lock test still gets a number.
int AccountGlory() {
  const Player* player = Player::Instance();
  return player && player->totalStats ? player->totalStats->totalGlory : 0;
}

// An absent or empty path gives null, which ApplyFields takes as "keep what is there".
std::shared_ptr<platform::Material> LoadMaterial(const platform::SceneFields& fields, const char* key) {
  std::string path;
  fields.Get(key, path);
  return path.empty() ? nullptr : platform::Material::Load(path);
}
}  // namespace

platform::ModelRenderer* PerkButton::Renderer() const {
  if (auto* own = GetComponent<platform::ModelRenderer>()) return own;
  return gameObject().GetComponentInChildren<platform::ModelRenderer>(true);
}

void PerkButton::TakeNormalLook() {
  // Taken before any look is shown, so a pooled button selected before its
  // first frame still returns to the look it was made with.
  if (normalLookTaken_) return;
  normalLookTaken_ = true;
  if (!textObject) textObject = gameObject().GetComponentInChildren<platform::TextMesh>(true);
  platform::ModelRenderer* renderer = Renderer();
  if (!renderer) return;
  // The model is recorded for UnSelect. A defaultMat already set from the scene wins over the
  // renderer's own material.
  normalMesh = renderer->model;
  if (!defaultMat) defaultMat = renderer->sharedMaterial();
}

void PerkButton::Awake() { TakeNormalLook(); }

void PerkButton::Start() {
  TakeNormalLook();
  // The base button hands the perk id on with every tap.
  message = id;
}

std::string PerkButton::PerkName() const {
  const Perk* perk = Perk::Find(id);
  return perk ? perk->name : id;
}

void PerkButton::Init(const std::string& perkId) {
  TakeNormalLook();
  id = perkId;
  message = id;
  if (UnlockManager::IsLockedPerk(id, AccountGlory())) {
    Lock();
    return;
  }
  Unlock();
  const Perk* perk = Perk::Find(id);
  // Unlock has just written the bare name; a price replaces it, so a perk costing 3 reads "Name
  // €3" and one costing 0 keeps the bare name. Locked perks returned earlier and show no price.
  if (perk && perk->epicCost > 0) SetLabel(PerkName() + " \u20ac" + std::to_string(perk->epicCost));
}

void PerkButton::Lock() {
  SetTextColor(textLockedColor);
  isLocked = true;
  SetLabel(kLockMark + PerkName());
}

void PerkButton::Unlock() {
  SetTextColor(isSelected ? textSelectedColor : textDefaultColor);
  SetLabel(PerkName());
  isLocked = false;
}

void PerkButton::Select() {
  TakeNormalLook();
  isSelected = true;
  ShowMaterial(selectedMat);
  ShowMesh(selectedMesh);
  SetTextColor(isLocked ? textLockedColor : textSelectedColor);
}

void PerkButton::UnSelect() {
  TakeNormalLook();
  isSelected = false;
  ShowMaterial(defaultMat);
  ShowMesh(normalMesh);
  SetTextColor(isLocked ? textLockedColor : textDefaultColor);
}

void PerkButton::OnMouseUpAsButtonCustom() {
  if (!enabled()) return;
  GenericButton::OnMouseUpAsButtonCustom();
  // isSelected is read after the base tap, because a press handler such as
  // PerkSelectionMenu::SetPerk may have selected this button meanwhile, and that look must stay.
  if (!isSelected) ShowMaterial(defaultMat);
}

void PerkButton::ShowMaterial(const std::shared_ptr<platform::Material>& material) {
  if (!material) return;
  if (platform::ModelRenderer* renderer = Renderer()) renderer->SetSharedMaterial(material);
}

void PerkButton::ShowMesh(const std::string& mesh) {
  // With no selectedMesh the model stays as it is, and selection shows by material and text colour
  // alone.
  if (mesh.empty()) return;
  if (platform::ModelRenderer* renderer = Renderer()) renderer->SetModel(mesh);
}

void PerkButton::SetLabel(const std::string& text) {
  if (textObject) textObject->text = text;
}

void PerkButton::SetTextColor(platform::Color color) {
  if (textObject) textObject->color = color;
}

std::string PerkButton::Label() const { return textObject ? textObject->text : std::string(); }

void PerkButton::ApplyFields(const platform::SceneFields& fields) {
  GenericButton::ApplyFields(fields);
  textObject = fields.ComponentRef<platform::TextMesh>("textObject");
  fields.Get("id", id);
  if (auto m = LoadMaterial(fields, "selectedMat")) selectedMat = m;
  if (auto m = LoadMaterial(fields, "defaultMat")) defaultMat = m;
  if (auto m = LoadMaterial(fields, "highlightMat")) highlightMat = m;
  fields.Get("textDefaultColor", textDefaultColor);
  fields.Get("textSelectedColor", textSelectedColor);
  fields.Get("textLockedColor", textLockedColor);
  fields.Get("selectedMesh", selectedMesh);
}

}  // namespace kelvard
