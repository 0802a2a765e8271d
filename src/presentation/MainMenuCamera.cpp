/*
 * Takes the camera through a list of viewpoints, one at a time. Start copies the scene's list into
 * _positions, Register adds to it and MoveOn steps through it. Update picks a viewpoint when none
 * is current, then lets ShowPosition place the camera or watch the clip; ShowPosition calls MoveOn
 * when the viewpoint's turn is over.
 */
#include "presentation/MainMenuCamera.h"

#include <cmath>

#include "platform/anim/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(MainMenuCamera);

namespace {
// Null without a mount or without an animation on it; ShowPosition treats that as a clip that has
// ended.
platform::Animation* MountAnimation(const CameraHighlightPosition& p) {
  return p.animationParent ? p.animationParent->GetComponent<platform::Animation>() : nullptr;
}
}  // namespace

void MainMenuCamera::OnEnable() { instance_ = this; }

void MainMenuCamera::OnDisable() {
  // Only the registered camera clears the reference, so another one enabled in the meantime stays
  // registered.
  if (instance_.get() == this) instance_ = nullptr;
}

void MainMenuCamera::Start() {
  _positions = positions;
  started_ = true;
}

void MainMenuCamera::RegisterLocation(CameraHighlightPosition& position) {
  if (MainMenuCamera* tour = Instance()) tour->Register(position);
}

void MainMenuCamera::Register(CameraHighlightPosition& position) {
  // Before its own start the tour has no list to add to: the scene's list is
  // copied then.
  if (!started_ || firstPosition.get() == &position) return;
  // A viewpoint that registers twice keeps its one place in the tour.
  for (const auto& p : _positions) {
    if (p.get() == &position) return;
  }
  if (randomize) {
    const int count = static_cast<int>(_positions.size());
    // With no entry or just one there is nothing to draw, and the new viewpoint goes to the front.
    const int index = count > 1 ? platform::Random::Cosmetic().Range(0, count) : 0;
    _positions.insert(_positions.begin() + index, Position(position));
  } else {
    _positions.emplace_back(position);
  }
}

platform::Camera* MainMenuCamera::OwnCamera() const { return GetComponent<platform::Camera>(); }

void MainMenuCamera::Update() {
  // The opening viewpoint also waits for this: firstPosition alone does not start the tour.
  if (_positions.empty()) return;
  if (!current) {
    // Happens once. The opening viewpoint joins the end of the list and positionIndex is
    // untouched, so from -1 the next MoveOn goes to entry 0.
    if (firstPosition && !firstShown_ && platform::QualitySettings::GetQualityLevel() > 0) {
      firstShown_ = true;
      current = firstPosition;
      _positions.push_back(firstPosition);
      StartPosition(*current);
    } else {
      // Also when the viewpoint on show was destroyed: the tour moves on.
      MoveOn();
    }
    if (!current) return;
  }
  ShowPosition(*current);
  // Added after the check in ShowPosition, so a viewpoint is left on the frame after its total has
  // passed the limit.
  showTimer += platform::Time::deltaTime;
}

void MainMenuCamera::StartPosition(CameraHighlightPosition& p) {
  p.gameObject().SendMessage("ActivatePosition");
  showTimer = 0.0f;
  if (platform::Camera* camera = OwnCamera()) camera->farClipPlane = p.cameraFar;
  // On a mount the camera takes a zero local pose, so the clip that moves the mount carries it
  // along. Otherwise it is detached, because ShowPosition sets its position in the world.
  if (p.type == CameraHighlightPosition::CameraType::Animation && p.animationParent) {
    transform().SetParent(&p.animationParent->transform(), false);
    transform().localPosition = {};
    transform().localRotation = platform::Quaternion::identity();
    if (platform::Animation* animation = MountAnimation(p)) animation->Play();
  } else {
    transform().SetParent(nullptr, true);
  }
}

void MainMenuCamera::ShowPosition(CameraHighlightPosition& p) {
  if (p.type == CameraHighlightPosition::CameraType::Animation) {
    const platform::Animation* animation = MountAnimation(p);
    const bool playing = animation && animation->isPlaying();
    // The clip's end moves the tour on. A time above 0 can cut the clip short; 0 lets it play out.
    if (!playing || (p.time > 0 && showTimer > p.time)) MoveOn();
    return;
  }
  // Circles the viewpoint at a fixed height and distance. The angle is in radians, so a
  // rotateSpeed of 0.5 takes about 12.6 s per round. It follows the game clock, not showTimer, so
  // the circle can be entered at any point.
  const float t = platform::Time::time;
  const platform::Vector3 centre = p.transform().position();
  transform().SetPosition(centre + platform::Vector3{p.distance * std::sin(t * p.rotateSpeed), p.height,
                                                     p.distance * std::cos(t * p.rotateSpeed)});
  transform().LookAt(centre);
  if (showTimer > p.time) MoveOn();
}

// Ends the current viewpoint, then starts the next one that still exists. With a single viewpoint
// in the list that is the same one again, started afresh.
void MainMenuCamera::MoveOn() {
  if (current) {
    current->gameObject().SendMessage("DeactivatePosition");
    if (current->type == CameraHighlightPosition::CameraType::Animation) {
      if (platform::Animation* animation = MountAnimation(*current)) animation->Stop();
    }
  }
  current = nullptr;
  // Viewpoints that no longer exist are skipped; with none left the camera
  // holds still (each frame tries once more) until one registers.
  const int count = static_cast<int>(_positions.size());
  for (int tries = 0; tries < count; ++tries) {
    // Steps on by one and wraps to 0. With three entries -1 gives 0, 1 gives 2 and 2 gives 0; an
    // index outside the list, such as 7 or -5, also gives 0.
    positionIndex = positionIndex + 1 >= count || positionIndex < -1 ? 0 : positionIndex + 1;
    if (const Position& next = _positions[static_cast<size_t>(positionIndex)]) {
      current = next;
      StartPosition(*current);
      return;
    }
  }
  if (transform().parent()) transform().SetParent(nullptr, true);
}

void MainMenuCamera::ApplyFields(const platform::SceneFields& fields) {
  // Without this field the list already set is kept.
  if (fields.Has("positions")) {
    positions.clear();
    for (platform::GameObject* o : fields.ObjectRefs("positions")) {
      if (!o) continue;
      if (auto* p = o->GetComponent<CameraHighlightPosition>()) positions.emplace_back(*p);
    }
  }
  if (auto* p = fields.ComponentRef<CameraHighlightPosition>("firstPosition")) firstPosition = p;
  fields.Get("randomize", randomize);
  fields.Get("positionIndex", positionIndex);
}

}  // namespace kelvard
