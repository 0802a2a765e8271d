/*
 * Moves the texture offset of the renderer's material a little each frame, in proportion to the
 * frame time.
 */
#include "presentation/RiverRenderer.h"

#include <cmath>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Material.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(RiverRenderer);

void RiverRenderer::Start() {
  // Its own copy, so other rivers sharing the material keep their flow.
  if (auto* r = GetComponent<platform::Renderer>()) r->material();
}

void RiverRenderer::Update() {
  const float dt = platform::Time::deltaTime;
  // Because of the factor 2, a speed of 0.5 moves the offset by 1 per second. The remainder keeps
  // it between -1 and 1, with the sign of the movement, so it does not lose precision as it grows.
  offset.x = std::fmod(offset.x + dt * speed.x * 2, 1.0f);
  offset.y = std::fmod(offset.y + dt * speed.y * 2, 1.0f);
  if (auto* r = GetComponent<platform::Renderer>()) r->material().SetTextureOffset(platform::Material::kMainTex, offset);
}

void RiverRenderer::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("speed", speed);
  fields.Get("offset", offset);
}

}  // namespace kelvard
