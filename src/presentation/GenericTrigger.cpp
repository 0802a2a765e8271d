/*
 * Turns physics contacts into one configured action. The trigger and collision callbacks all meet
 * in On, which lets through the configured kind of contact; DoTriggerActivation then applies the
 * repeat limit and the cooldown, picks the targets and has Act carry out the action on them one
 * after another. The activation count and time are shared by all colliders, so contacts with
 * different bodies use up the same limit and cooldown.
 */
#include "presentation/GenericTrigger.h"

#include <typeinfo>

#include "platform/anim/Animation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard {

KELVARD_COMPONENT(GenericTrigger);

void GenericTrigger::OnTriggerEnter(platform::Collider& other) { On(ActivationMode::OnEnter, &other); }
void GenericTrigger::OnTriggerStay(platform::Collider& other) { On(ActivationMode::OnStay, &other); }
void GenericTrigger::OnTriggerExit(platform::Collider& other) { On(ActivationMode::OnExit, &other); }
void GenericTrigger::OnCollisionEnter(const platform::Collision& c) { On(ActivationMode::OnEnter, c.collider); }
void GenericTrigger::OnCollisionStay(const platform::Collision& c) { On(ActivationMode::OnStay, c.collider); }
void GenericTrigger::OnCollisionExit(const platform::Collision& c) { On(ActivationMode::OnExit, c.collider); }

void GenericTrigger::On(ActivationMode mode, platform::Collider* col) {
  // A collision may carry no collider, and it then does not count as an activation.
  if (mode == activationMode && col) DoTriggerActivation(*col);
}

void GenericTrigger::DoTriggerActivation(platform::Collider& col) {
  // With repeatAmount 2 the third contact stops here; 0 means no limit, just as a negative value
  // does.
  if (repeatAmount > 0 && ActivationCount >= repeatAmount) return;
  // The cooldown runs from an activation, so it never holds back the first one.
  if (activatedOnce_ && cooldown > 0.0f && platform::Time::time < LastActivationTime + cooldown) return;
  // LastActivationTime starts at 0, so without this flag a cooldown of 5 would refuse a contact at
  // time 2. All three values are written before the actions run, so an action that leads back here
  // meets the new count and cooldown.
  activatedOnce_ = true;
  LastActivationTime = platform::Time::time;
  ++ActivationCount;
  // TargetsFor returns its own list, so an action that changes targets does not disturb this loop.
  for (const Target& target : TargetsFor(col)) Act(target);
}

std::vector<GenericTrigger::Target> GenericTrigger::TargetsFor(platform::Collider& col) {
  if (useColliderAsTarget) {
    // The colliding body's object, or the collider's own when it has no body.
    platform::Rigidbody* body = col.attachedRigidbody();
    // No component is named, so Enable and Disable do nothing to a collider target.
    return {Target{body ? &body->gameObject() : &col.gameObject(), nullptr}};
  }
  // The trigger names itself as component too, which lets Enable and Disable work on it when no
  // targets are set.
  if (targets.empty()) return {Target{&gameObject(), this}};
  return targets;
}

// The receiver has to ask for the exact type stored here: GenericSpawner's "SpawnAmount" casts to
// int, so it reacts to Integer but not to Float. None gives an empty std::any, whereas an Object
// whose reference is gone gives one that holds a null pointer.
std::any GenericTrigger::Parameter() const {
  switch (messageParameter) {
    case MessageParameterType::None:
      return {};
    case MessageParameterType::Object:
      return messageParameterObject.get();
    case MessageParameterType::String:
      return messageParameterString;
    case MessageParameterType::Integer:
      return messageParameterInt;
    case MessageParameterType::Boolean:
      return messageParameterBool;
    case MessageParameterType::Float:
      return messageParameterFloat;
  }
  return {};
}

void GenericTrigger::Act(const Target& target) {
  // A component stands for its object; a destroyed target gets nothing.
  platform::GameObject* object = target.component ? &target.component->gameObject() : target.object.get();
  // An earlier target of the same pass may have marked this object: listed twice under Replace, it
  // would otherwise leave two copies.
  if (!object || object->destroyRequested()) return;
  const auto option =
      messageOption ? platform::SendMessageOptions::RequireReceiver : platform::SendMessageOptions::DontRequireReceiver;
  switch (action) {
    case Mode::None:
      break;
    case Mode::SendMessage:
      object->SendMessage(messageToSend, Parameter(), option);
      break;
    case Mode::BroadcastMessage:
      object->BroadcastMessage(messageToSend, Parameter(), option);
      break;
    case Mode::Replace:
      // Without a template the old object stays, as nothing could take its place. The copy is made
      // first because it takes its position and rotation from the old object.
      if (source.valid()) {
        source.Instantiate(object->transform().position(), object->transform().rotation());
        platform::GameObject::Destroy(*object);
      }
      break;
    case Mode::Activate:
      object->SetActive(true);
      break;
    case Mode::Deactivate:
      object->SetActive(false);
      break;
    case Mode::Enable:
      if (target.component) target.component->SetEnabled(true);
      break;
    case Mode::Disable:
      if (target.component) target.component->SetEnabled(false);
      break;
    case Mode::Animate:
      if (auto* animation = object->GetComponent<platform::Animation>()) {
        if (animationName.empty()) {
          animation->Play();
        } else {
          animation->Play(animationName);
        }
      }
      break;
    case Mode::Destroy:
      platform::GameObject::Destroy(*object);
      break;
  }
}

void GenericTrigger::ApplyFields(const platform::SceneFields& fields) {
  fields.GetEnum("messageParameter", messageParameter);
  messageParameterObject = fields.ObjectRef("messageParameterObject");
  fields.Get("messageParameterString", messageParameterString);
  fields.Get("messageParameterInt", messageParameterInt);
  fields.Get("messageParameterFloat", messageParameterFloat);
  fields.Get("messageParameterBool", messageParameterBool);
  fields.Get("animationName", animationName);
  fields.Get("messageOption", messageOption);
  fields.GetEnum("action", action);
  fields.GetEnum("activationMode", activationMode);
  fields.Get("messageToSend", messageToSend);
  fields.Get("repeatAmount", repeatAmount);
  fields.Get("cooldown", cooldown);
  fields.Get("useColliderAsTarget", useColliderAsTarget);
  fields.GetTemplate("source", source);
  // Targets: scene paths of objects, or {"object": path, "component": type} for a component.
  if (const platform::Json* list = fields.Find("targets"); list && list->is_array()) {
    // A list in the scene replaces the present targets; without one they stay as they are.
    targets.clear();
    // Read below with the index of the list, so it needs one element for each entry, null where an
    // entry gives no object.
    const std::vector<platform::GameObject*> objects = fields.ObjectRefs("targets");
    for (size_t i = 0; i < list->size(); ++i) {
      const platform::Json& entry = (*list)[i];
      if (entry.is_string()) {
        if (objects[i]) targets.push_back({objects[i], nullptr});
        continue;
      }
      if (!entry.is_object()) continue;
      // The path is wrapped as a field of its own, so that the same resolver finds it as for any
      // other object reference.
      const platform::Json one = {{"object", entry.value("object", std::string())}};
      platform::GameObject* object = platform::SceneFields(one, fields.resolver()).ObjectRef("object");
      if (!object) continue;
      // The first component of the named type on that object.
      platform::Component* component = nullptr;
      // The probe exists just to give the type behind the name. The comparison is exact, so a
      // component of a derived class does not match.
      if (const auto probe = platform::ComponentRegistry::Create(entry.value("component", std::string()))) {
        for (const auto& c : object->components()) {
          if (typeid(*c) == typeid(*probe)) {
            component = c.get();
            break;
          }
        }
      }
      // Kept even when no component was found: messages and the other object actions still work,
      // while Enable and Disable pass it by.
      targets.push_back({object, component});
    }
  }
}

}  // namespace kelvard
