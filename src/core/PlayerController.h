#pragma once

#include <memory>
#include <string>

#include "career/Adventure.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class CameraController;
class CareerData;
class CharacterData;
class CharacterMover;
class Warrior;

// Holds the live career and character and carries out every change to them.
class PlayerController : public platform::Component {
 public:
  static constexpr float holdRunThreshold = 1.0f;

  static platform::Event<> OnInitialized;

  std::shared_ptr<CareerData> careerData;
  std::shared_ptr<CharacterData> characterData;
  // The mover of the player's figure in a region scene.
  platform::Ref<CharacterMover> character;
  // The fighter component of the player's figure, at home and in the arena.
  platform::Ref<Warrior> combatController;
  // The main camera's mode switch in a region scene.
  platform::Ref<CameraController> cameraController;
  // The tap effect (scene data; optional).
  platform::Ref<platform::GameObject> cursorParticles;
  // Clips of the walking figure (under Animations/).
  static constexpr const char* kWalkClip = "Avatar/walk";
  static constexpr const char* kRunClip = "Avatar/run";
  static constexpr const char* kIdleClip = "Avatar/idle";
  static constexpr float kTouchRayLength = 100.0f;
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

  // ---- the player's figure ----
  // Builds the player's fighter at the fight's first spawn point; the fight controller raises it.
  void OnLoadCombat();
  // The record a development arena fights with when no life is under way.
  static void SetTestCharacter(std::shared_ptr<CharacterData>& record);
  // Builds the player's walking figure at the region scene's spawn point (plus the career's
  // offset for the region), on the region's set-up notice.
  void OnLoadHome();
  // The same at a given spawn point.
  void OnLoadHome(const platform::Transform* spawnPoint);
  // The region's taps and holds become walking; the display calls it each frame while none
  // of its own controls is touched.
  void HandleTouch();
  // Shows the shield resting on the scene's "ShieldRestPos", or hides it where there is none.
  void SetHomeShield();
  // Holds the figure on its spawn point for its first 0.1 s (game time), until the ground is under it.
  platform::Routine InitHomeDelayd(const platform::Transform* spawnPoint, platform::Vector3 offset);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static inline platform::Ref<PlayerController> instance_;
  float holdTimer_ = 0.0f;
  // The scene handlers are registered once per run.
  static inline bool handlersRegistered_ = false;
};

}  // namespace kelvard
