/*
 * Runs the clock and cross-fade of a figure's pose and answers which one or two poses it shows.
 * Play swaps the pose and Update moves the times on each frame. ShownPoses reads that state,
 * unless an Animation on the same object has a playing state with weight, which then takes
 * precedence. ApplyFields fills the same members from scene data.
 */
#include "platform/engine/FigureRenderer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/anim/Animation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Time.h"

namespace platform {

KELVARD_COMPONENT(FigureRenderer);

namespace {
constexpr std::array<std::pair<std::string_view, FigureRenderer::Mount>, 6> kMounts{{
    {"head", FigureRenderer::Mount::Head},
    {"chest", FigureRenderer::Mount::Chest},
    {"back", FigureRenderer::Mount::Back},
    {"rightHand", FigureRenderer::Mount::RightHand},
    {"leftHand", FigureRenderer::Mount::LeftHand},
    {"leftForearm", FigureRenderer::Mount::LeftForearm},
}};
}  // namespace

// The match is exact and case-sensitive; a name outside the table gives nullopt, which ApplyFields
// takes as a reason to skip the entry.
std::optional<FigureRenderer::Mount> FigureRenderer::ParseMount(std::string_view name) {
  for (const auto& [key, mount] : kMounts) {
    if (key == name) return mount;
  }
  return std::nullopt;
}

// A fade still running is cut short: its source pose is dropped and the current pose becomes the
// new source, so at most two poses ever blend. Without a fade time or a current pose the switch is
// immediate.
void FigureRenderer::Play(std::string poseName, float crossFadeSeconds) {
  if (crossFadeSeconds > 0.0f && !pose.empty()) {
    // The old pose and its time must be saved here, before both are overwritten below.
    fromPose = std::move(pose);
    fromTime = time;
    blend = 0.0f;
    fadeSeconds = crossFadeSeconds;
  } else {
    fromPose.clear();
    blend = 1.0f;
    fadeSeconds = 0.0f;
  }
  pose = std::move(poseName);
  time = 0.0f;
}

FigureRenderer::Shown FigureRenderer::ShownPoses() const {
  Animation* animation = animate ? GetComponent<Animation>() : nullptr;
  if (animation && animation->isActiveAndEnabled()) {
    // The two heaviest playing states; the timeline's own blending decides.
    const AnimationState* first = nullptr;
    const AnimationState* second = nullptr;
    for (const AnimationState& s : animation->states()) {
      // A state without weight is left out, which also keeps the divisor of the blend below above
      // zero.
      if (!s.enabled || s.weight <= 0.0f || s.isWaiting()) continue;
      // Weights 0.2, 0.7, 0.5 in this order: 0.2 leads, 0.7 pushes it to second, then 0.5 replaces
      // it there. The blend is 0.7 / 1.2, about 0.58. On equal weights the earlier state stays
      // first.
      if (!first || s.weight > first->weight) {
        second = first;
        first = &s;
      } else if (!second || s.weight > second->weight) {
        second = &s;
      }
    }
    if (first) {
      const auto progress = [](const AnimationState& s) { return s.length() > 0.0f ? s.time / s.length() : 0.0f; };
      Shown shown;
      shown.main = {first->name(), progress(*first), true};
      if (second) {
        shown.from = {second->name(), progress(*second), true};
        shown.blend = first->weight / (first->weight + second->weight);
      }
      return shown;
    }
  }
  Shown shown;
  // Reached when animate is off, or when no Animation state qualifies; the times here are seconds,
  // hence the false.
  shown.main = {pose, time, false};
  if (!fromPose.empty() && blend < 1.0f) {
    shown.from = {fromPose, fromTime, false};
    shown.blend = std::clamp(blend, 0.0f, 1.0f);
  }
  return shown;
}

void FigureRenderer::Attach(Mount mount, std::string model, Color color) {
  attachments.push_back({mount, std::move(model), color});
}

void FigureRenderer::Update() {
  if (!animate) return;
  // Speed scales the time into both poses but not the fade, which runs on the unscaled frame time.
  const float dt = Time::deltaTime * speed;
  time += dt;
  if (fromPose.empty()) return;
  fromTime += dt;
  // With a fade of 0.2 s and frames of 0.05 s, blend grows by 0.25 a frame and the fade ends on
  // the fourth.
  blend = fadeSeconds > 0.0f ? blend + Time::deltaTime / fadeSeconds : 1.0f;
  // The small tolerance ends the fade even if rounding leaves the sum just short of 1. Clearing
  // fromPose is what marks the fade as over.
  if (blend >= 1.0f - 1e-4f) {
    blend = 1.0f;
    fromPose.clear();
  }
}

void FigureRenderer::ApplyFields(const SceneFields& fields) {
  ApplyMaterialField(fields);
  fields.Get("pose", pose);
  fields.Get("time", time);
  fields.Get("speed", speed);
  fields.Get("animate", animate);
  fields.Get("height", height);
  fields.Get("skinColor", skinColor);
  fields.Get("tunicColor", tunicColor);
  fields.Get("trouserColor", trouserColor);
  fields.Get("bootColor", bootColor);
  fields.Get("weaponModel", weaponModel);
  fields.Get("shieldModel", shieldModel);
  fields.Get("visible", visible);
  fields.Get("ragdoll", ragdoll);
  // "attachments": [{"mount": "head", "model": "helmet_norman", "color": [r, g, b]}]
  if (const Json* list = fields.Find("attachments"); list && list->is_array()) {
    for (const Json& a : *list) {
      if (!a.is_object()) continue;
      const auto mountIt = a.find("mount");
      const auto modelIt = a.find("model");
      // A malformed entry or an unknown mount is skipped without a message, and the rest of the
      // list still loads.
      if (mountIt == a.end() || modelIt == a.end() || !mountIt->is_string() || !modelIt->is_string()) continue;
      const auto mount = ParseMount(mountIt->get<std::string>());
      if (!mount) continue;
      Attachment attachment{*mount, modelIt->get<std::string>(), Color::white()};
      if (const auto c = a.find("color"); c != a.end() && c->is_array() && c->size() >= 3) {
        bool numbers = true;
        // One part that is not a number rejects the whole colour, and the attachment stays white.
        // Three numbers give an alpha of 1.
        for (const auto& part : *c) numbers = numbers && part.is_number();
        if (numbers) {
          attachment.color = {(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(),
                              c->size() > 3 ? (*c)[3].get<float>() : 1.0f};
        }
      }
      attachments.push_back(std::move(attachment));
    }
  }
}

}  // namespace platform
