#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"

namespace platform {
class ModelRenderer;
}

namespace kelvard {

class CharacterData;
class Warrior;

// A row of hearts for one fighter: one heart per point of health plus one,
// the last ones empty for each wound. Shown in the arena and, for the
// player's figure, on the region's display.
class HealthDisplay : public platform::Component {
 public:
  // One heart (an object with a model renderer).
  platform::ObjectTemplate heartTemplate;
  std::string fullMesh = "heart_full";
  std::string emptyMesh = "heart_empty";
  // The sense of the row along the display's right axis; 0 centres it.
  int direction = 1;
  float xDiff = 0.02f;
  platform::Ref<Warrior> warrior;
  int heartCount = 0;
  bool hasInitializedOnce = false;

  // The hearts a character has: its summed Health strength, to the nearest whole number, plus one.
  static int HeartsFor(const CharacterData& character);

  // Builds the row for the fighter (another fighter than the one shown is ignored).
  void Init(Warrior& initializingWarrior);
  // Shows the current wounds on the built row.
  void SetHearts();
  // The fighter's wound notice.
  void TakeWound();
  // The models of the built hearts, in row order (empty entries for hearts that went).
  std::vector<std::string> HeartModels() const;

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;
  ~HealthDisplay() override;

 private:
  void StopFollowingWounds();
  void Build(int count, int wounds, bool firstBuild);
  std::vector<platform::Ref<platform::ModelRenderer>> heartFilters_;
  int initToken_ = 0;
  int woundToken_ = 0;
  // The fighter whose wound notice is followed (may differ from warrior once it is changed).
  platform::Ref<Warrior> woundSource_;
};

}  // namespace kelvard
