/*
 * Prepares a physics body that takes a fighter's place as its corpse, and later switches it on.
 * Init does the setup ahead of time: equipment anchors on the matching bones, the fighter's
 * colours, and rigidbodies held kinematic. Ragdoll then moves the body to the fighter, activates
 * it, takes over the equipment, frees the rigidbodies and, at higher quality levels, copies the
 * pose and applies a push. Init must come first, because Ragdoll works on the anchors, the
 * rigidbodies list and the force target that it fills in.
 */
#include "combat/RagdollMaker.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "combat/Warrior.h"
#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/physics/Rigidbody.h"
#include "presentation/QualityMenu.h"
#include "presentation/RigidbodySpeedLimiter.h"

namespace kelvard {

KELVARD_COMPONENT(RagdollMaker);

using platform::Transform;
using platform::Vector3;

namespace {

using AnchorField = platform::Ref<platform::GameObject> Warrior::*;
using MakerField = platform::Ref<platform::GameObject> RagdollMaker::*;

// Ties an anchor on the fighter to its counterpart on the corpse through member pointers, so one
// loop can serve all of them. keepsPosition marks the weapon and shield anchors: they copy the
// fighter anchor's local offset, while the others sit at their bone's origin.
struct AnchorPair {
  const char* name;
  AnchorField fighter;
  MakerField body;
  bool keepsPosition;
};

constexpr std::array<AnchorPair, 8> kAnchors{{
    {"weaponPosHome", &Warrior::weaponPosHome, &RagdollMaker::weaponPosHome, true},
    {"weaponPosCombat", &Warrior::weaponPosCombat, &RagdollMaker::weaponPosCombat, true},
    {"shieldPos", &Warrior::shieldPos, &RagdollMaker::shieldPos, true},
    {"beardPos", &Warrior::beardPos, &RagdollMaker::beardPos, false},
    {"headGearPos", &Warrior::headGearPos, &RagdollMaker::headGearPos, false},
    {"chestPos", &Warrior::chestPos, &RagdollMaker::chestPos, false},
    {"rightHandPos", &Warrior::rightHandPos, &RagdollMaker::rightHandPos, false},
    {"leftHandPos", &Warrior::leftHandPos, &RagdollMaker::leftHandPos, false},
}};

}  // namespace

void RagdollMaker::Init(Warrior& owner) {
  warrior = owner;
  // Needs warrior, set just above, because it reads the fighter's anchors through it.
  SetEqPositions();

  rigidbodies.clear();
  for (platform::Rigidbody* body : gameObject().GetComponentsInChildren<platform::Rigidbody>(true)) {
    rigidbodies.emplace_back(body);
  }
  if (owner.mainRenderer) SetMaterial(*owner.mainRenderer);

  for (const auto& ref : rigidbodies) {
    platform::Rigidbody& body = *ref;
    body.maxDepenetrationVelocity = 1.0f;
    body.maxAngularVelocity = 1.0f;
    // Held still until Ragdoll clears this flag.
    body.isKinematic = true;
    body.drag = 2.0f;
    body.angularDrag = 0.5f;
    // The body that takes the push in SetRagdoll is the one left without a speed limiter.
    if (body.gameObject().name == "lower_spine") {
      forceTarget = body;
    } else if (!body.GetComponent<RigidbodySpeedLimiter>()) {
      body.gameObject().AddComponent<RigidbodySpeedLimiter>();
    }
  }

  // The push only decides how the corpse falls: a cosmetic draw.
  platform::Random& random = platform::Random::Cosmetic();
  // strikeForceMin is the half-width of the spread: an x of 2 adds between -2 and 2. The draw is
  // added to strikeForce itself, so each further Init would shift it again.
  strikeForce += Vector3{random.Range(-strikeForceMin.x, strikeForceMin.x),
                         random.Range(-strikeForceMin.y, strikeForceMin.y),
                         random.Range(-strikeForceMin.z, strikeForceMin.z)};
}

void RagdollMaker::SetEqPositions() {
  for (const AnchorPair& pair : kAnchors) {
    platform::GameObject& anchor = platform::GameObject::Create(pair.name);
    const platform::Ref<platform::GameObject>& fighterAnchor = (*warrior).*pair.fighter;
    // The bone is found by the name of the fighter's anchor object, not by pair.name, which only
    // names the new anchor.
    Transform* parent = fighterAnchor ? GetChild(transform(), fighterAnchor->name) : nullptr;
    // Without a matching bone the anchor hangs from the scene root.
    anchor.transform().SetParent(parent, false);
    anchor.transform().localPosition =
        pair.keepsPosition && fighterAnchor ? fighterAnchor->transform().localPosition : Vector3::zero();
    anchor.transform().localRotation = platform::Quaternion::identity();
    this->*pair.body = anchor;
  }
}

// Searches depth first, starting with target itself, and returns the first match, so a name used
// twice yields the one met first.
Transform* RagdollMaker::GetChild(Transform& target, std::string_view name) {
  if (target.gameObject().name == name) return &target;
  for (Transform* child : target.children()) {
    if (Transform* found = GetChild(*child, name)) return found;
  }
  return nullptr;
}

void RagdollMaker::MoveChildren(Transform& src, Transform* target) {
  if (!target) return;
  // Works on a copy of the list, since SetParent takes each child away from src during the loop.
  const std::vector<Transform*> children = src.children();
  for (Transform* child : children) {
    const Vector3 position = child->localPosition;
    const platform::Quaternion rotation = child->localRotation;
    child->SetParent(target, false);
    // The local pose saved above is put back, so an item sits on the new anchor just as it sat on
    // the old one.
    child->localPosition = position;
    child->localRotation = rotation;
  }
}

// Matches bones by name, level by level. A bone of dst without a namesake under the matching
// parent keeps its pose, and so does everything below it.
void RagdollMaker::CopyTransformsRecurse(const Transform& src, Transform& dst) {
  dst.localPosition = src.localPosition;
  dst.localRotation = src.localRotation;
  for (Transform* child : dst.children()) {
    for (Transform* source : src.children()) {
      if (source->gameObject().name == child->gameObject().name) {
        CopyTransformsRecurse(*source, *child);
        break;
      }
    }
  }
}

// Copies the same tree spread over several frames. The counter is a member shared by the whole
// recursion, so the limit applies to all bones together: with copiesPerFrame 10, every tenth call
// waits for the next frame before it copies. Both trees must stay alive until the routine has
// finished.
platform::Routine RagdollMaker::CopyTransformsRecurseStepwise(Transform& src, Transform& dst, int copiesPerFrame) {
  if (++iterationCounter >= copiesPerFrame) {
    iterationCounter = 0;
    co_await platform::NextFrame();
  }
  // World poses are written parent first, because moving a parent afterwards would carry its
  // placed children along.
  dst.SetPosition(src.position());
  dst.SetRotation(src.rotation());
  const std::vector<Transform*> children = dst.children();
  for (Transform* child : children) {
    for (Transform* source : src.children()) {
      if (source->gameObject().name == child->gameObject().name) {
        co_await CopyTransformsRecurseStepwise(*source, *child, copiesPerFrame);
        break;
      }
    }
  }
}

void RagdollMaker::SetMaterial(const platform::FigureRenderer& outfit) {
  platform::FigureRenderer* figure = gameObject().GetComponentInChildren<platform::FigureRenderer>(true);
  if (!figure) return;
  // Only the four colours are taken over here; attachments follow in MoveEquipment, when the
  // fighter falls.
  figure->skinColor = outfit.skinColor;
  figure->tunicColor = outfit.tunicColor;
  figure->trouserColor = outfit.trouserColor;
  figure->bootColor = outfit.bootColor;
}

void RagdollMaker::MoveEquipment() {
  if (!warrior) return;
  for (const AnchorPair& pair : kAnchors) {
    if (pair.keepsPosition) continue;  // the weapon and shield have been let go already
    const platform::Ref<platform::GameObject>& from = (*warrior).*pair.fighter;
    const platform::Ref<platform::GameObject>& to = this->*pair.body;
    // Without an anchor on the corpse the target is null, and MoveChildren leaves the items on the
    // fighter.
    if (from) MoveChildren(from->transform(), to ? &to->transform() : nullptr);
  }
  // The corpse's figure wears what the fighter's figure showed.
  if (warrior->mainRenderer) {
    if (auto* figure = gameObject().GetComponentInChildren<platform::FigureRenderer>(true)) {
      figure->attachments = warrior->mainRenderer->attachments;
    }
  }
}

void RagdollMaker::SetRagdoll() {
  if (!warrior) return;
  // The pose comes before the push, so the body starts falling from the stance the fighter was in.
  CopyTransformsRecurse(warrior->transform(), transform());
  if (!forceTarget) return;
  const Transform& t = transform();
  // strikeForce is read relative to the corpse's facing, except that y follows the world's up: (1,
  // 2, 5) pushes 5 forward, 2 up and 1 to the right.
  const Vector3 impulse = t.forward() * strikeForce.z + Vector3::up() * strikeForce.y + t.right() * strikeForce.x;
  forceTarget->AddForce(impulse, platform::ForceMode::Impulse);
  forceTarget->AddTorque(Vector3::up() * 2.0f);
}

// The order matters: the body is placed before it becomes active, and its bodies are freed before
// SetRagdoll pushes one of them.
void RagdollMaker::Ragdoll() {
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Making ragdoll...");
  if (warrior) {
    transform().SetPosition(warrior->transform().position());
    transform().SetRotation(warrior->transform().rotation());
  }
  gameObject().SetActive(true);
  MoveEquipment();
  for (const auto& ref : rigidbodies) {
    // A rigidbody listed by Init may have been destroyed since.
    if (!ref) continue;
    // Velocities are cleared so that the fall starts from rest and not with leftover motion.
    ref->SetVelocity(Vector3::zero());
    ref->SetAngularVelocity(Vector3::zero());
    ref->isKinematic = false;
  }
  // At level 1 or below the corpse falls from its own pose, with neither the fighter's stance nor
  // the push.
  if (QualityMenu::QualityLevel() > 1) SetRagdoll();
  if (auto* figure = gameObject().GetComponentInChildren<platform::FigureRenderer>(true)) {
    figure->visible = true;
  }
}

}  // namespace kelvard
