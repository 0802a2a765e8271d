/*
 * Turns number key releases into playback on the Animation component of the same object.
 * ApplyFields fills the clip list, Start registers those clips with the player by name, and Update
 * hands a 1-based number to PlayNumber, which looks the clip up by its place in the list.
 */
#include "presentation/AnimTester.h"

#include <algorithm>
#include <array>

#include "core/GameVersion.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationState.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace kelvard {

KELVARD_COMPONENT(AnimTester);

namespace {
using platform::KeyCode;
// The place in this array plus one is the clip number, so Alpha0, at index 9, plays clip 10.
constexpr std::array<KeyCode, AnimTester::kKeys> kNumberKeys{KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3,
                                                             KeyCode::Alpha4, KeyCode::Alpha5, KeyCode::Alpha6,
                                                             KeyCode::Alpha7, KeyCode::Alpha8, KeyCode::Alpha9,
                                                             KeyCode::Alpha0};
}  // namespace

void AnimTester::Start() {
  // The clip player gets every clip it does not hold yet, so each key has its state.
  platform::Animation* player = GetComponent<platform::Animation>();
  if (!player) return;
  for (const auto& clip : animations) {
    if (clip && !player->GetState(clip->name)) player->AddClip(clip);
  }
}

bool AnimTester::PlayNumber(int n) {
  if (n < 1 || n > static_cast<int>(animations.size())) return false;
  const auto& clip = animations[static_cast<size_t>(n - 1)];
  platform::Animation* player = GetComponent<platform::Animation>();
  if (!clip || !player) return false;
  // The clamped speed is written back to the field: an animSpeed of 0 becomes 0.01. It goes on the
  // clip's state before playback starts.
  animSpeed = std::clamp(animSpeed, kMinSpeed, kMaxSpeed);
  if (platform::AnimationState* state = player->GetState(clip->name)) state->speed = animSpeed;
  if (GameVersion::ShouldDebug()) platform::Debug::Log(clip->name);
  if (blend) {
    player->CrossFade(clip->name);
  } else {
    player->Play(clip->name);
  }
  return true;
}

void AnimTester::Update() {
  for (int i = 0; i < kKeys; ++i) {
    if (platform::Input::GetKeyUp(kNumberKeys[static_cast<size_t>(i)])) PlayNumber(i + 1);
  }
}

void AnimTester::ApplyFields(const platform::SceneFields& fields) {
  if (const platform::Json* list = fields.Find("animations"); list && list->is_array()) {
    animations.clear();
    for (const auto& entry : *list) {
      // An entry that is no string still takes up a place, so the clips after it keep their key
      // numbers.
      animations.push_back(entry.is_string() ? platform::AnimationClip::Load(entry.get<std::string>()) : nullptr);
    }
  }
  fields.Get("blend", blend);
  fields.Get("animSpeed", animSpeed);
}

}  // namespace kelvard
