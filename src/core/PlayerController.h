#pragma once

#include <memory>
#include <string>

#include "career/Adventure.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class CareerData;
class CharacterData;

// Holds the live career and character and carries out every change to them.
class PlayerController : public platform::Component {
 public:
  static constexpr float holdRunThreshold = 1.0f;

  static platform::Event<> OnInitialized;

  std::shared_ptr<CareerData> careerData;
  std::shared_ptr<CharacterData> characterData;
  // Particles per second of the tap effect.
  float cursorEmission = 4.0f;

  static PlayerController* Instance() { return instance_.get(); }

  void AddMoney(int amount, bool applyFactors);
  void AddMoney(int amount) { AddMoney(amount, false); }
  void AddGlory(int amount, bool applyAllGloryModifiers);
  void AddGlory(int amount) { AddGlory(amount, false); }
  void AddExperience(int amount);
  bool PaySilver(int amount);
  bool PayEpic(int amount);
  void AddEpic(int amount);
  void AddEquipment(const std::string& itemId);
  void AddMemory(const std::string& memory);
  void ResetAging();
  void AddTag(Adventure::Tag tag);
  void AddChoice(int choiceId);
  void AddAdventure(int adventureId);

  void Awake() override;
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static inline platform::Ref<PlayerController> instance_;
};

}  // namespace kelvard
