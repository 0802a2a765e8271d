#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

class CareerData;
class CharacterData;
class Warrior;

// The play board's view of the living character the continue button would
// resume: its posed figure with weapon and shield (above the lowest two
// graphics levels) and a short text of name, level, faction, glory, wealth,
// epic points and age. It hides itself when no one is alive.
class PreviousCharacterView : public platform::Component {
 public:
  // Graphics levels up to this one show the texts only.
  static constexpr int kLastLevelWithoutFigure = 1;

  platform::Ref<platform::GameObject> warriorPos;
  platform::Ref<platform::GameObject> shieldPos;
  platform::Ref<platform::GameObject> weaponPos;
  platform::Ref<platform::TextMesh> nameTextObject;
  platform::Ref<platform::TextMesh> statsObject;
  platform::Ref<Warrior> warrior;

  // The view's text for the character; a perk place the record lacks (an
  // older save) is left out of the faction line.
  static std::string CreateMainText(const CharacterData& character, const CareerData& career, int epicPoints);
  std::string CreateMainText() const;

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void PoseCharacter(const std::shared_ptr<CharacterData>& character);
};

}  // namespace kelvard
