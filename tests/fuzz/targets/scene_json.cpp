// A scene file (data/Scenes/<name>.json) with its objects, components and
// templates, built by the engine the way a scene load builds it. A template
// path may name the scene itself.

#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_scene_json(const uint8_t* data, size_t size) {
  const auto root = ScratchDir() / "scene-resources";
  PutFile(root / "Scenes" / "Fuzz.json", AsText(data, size));
  platform::Resources::SetRoot(root);
  platform::HeadlessBackend backend;
  auto engine = std::make_unique<platform::Engine>();
  engine->SetBackend(&backend);
  (void)engine->BuildScene("Fuzz");
  engine.reset();
  return 0;
}

}  // namespace kelvard::fuzz
