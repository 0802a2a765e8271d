#pragma once

#include <string>

#include "presentation/OutlineColorManager.h"

namespace kelvard {

// An outline that finds its renderer by the object's name, a second after
// it starts (the house it outlines may be placed late), and again whenever
// Init is called (a new main building).
class OutlineCMFindRenderer : public OutlineColorManager {
 public:
  std::string rendererObjectName;

  void Init();

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
