#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane, Quad, Cone };

// One primitive of a model, placed in the model's local space.
struct ModelPart {
  PrimitiveShape shape = PrimitiveShape::Box;
  Vector3 position;
  Vector3 rotation;  // degrees
  Vector3 scale = Vector3::one();
  Color color = Color::white();
  std::string texture;
  bool unlit = false;
};

struct ModelDefinition {
  std::string name;
  std::vector<ModelPart> parts;
};

// The named models of data/Models (see ModelLibrary.cpp for the file format).
// Names are found case-insensitively: exact names and aliases first, then the
// name patterns, the longest matching pattern winning.
class ModelLibrary {
 public:
  ModelLibrary();

  // Reads every Models/*.json under the data root; a faulty file is logged
  // and skipped. Returns the number of models read.
  int LoadAll();
  // Reads one file's text; false with a reason (naming the model or part)
  // when it is faulty, in which case none of its models is kept.
  bool LoadText(std::string_view fileName, const std::string& text, std::string* error = nullptr);

  const ModelDefinition* Find(std::string_view name) const;
  // Like Find, but logs a missing name once and gives the placeholder.
  const ModelDefinition& Resolve(std::string_view name);
  bool IsPlaceholder(const ModelDefinition& model) const { return &model == &placeholder_; }

  static std::optional<PrimitiveShape> ParseShape(std::string_view name);
  static bool MatchesPattern(std::string_view pattern, std::string_view name);

 private:
  void AddPrimitives();

  std::map<std::string, ModelDefinition, std::less<>> models_;
  std::map<std::string, std::string, std::less<>> aliases_;
  std::vector<std::pair<std::string, std::string>> patterns_;  // pattern, model
  std::set<std::string, std::less<>> warned_;
  // Names as renderers give them, resolved once (lower case, aliases and
  // patterns cost more than a frame's worth of models should pay).
  std::map<std::string, const ModelDefinition*, std::less<>> resolved_;
  ModelDefinition placeholder_;
};

}  // namespace platform
