#pragma once

#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The sauna, where wounds are healed for epic points. One exists at a time,
// made on demand and destroyed when it closes.
class HealingScreen : public platform::Component {
 public:
  static constexpr const char* kPicture = "AdventureScreens/Sauna";
  // Real time between Close and the screen going away.
  static constexpr float kCloseDelay = 0.05f;

  // Raised with true when the sauna opens and false when it closes.
  static inline platform::Event<bool> OnSaunaOpen;
  // Raised with the number of wounds healed.
  static inline platform::Event<int> OnHeal;

  // The sauna screen, made when there is none.
  static HealingScreen* Instance();
  // The screen if one exists; never makes one.
  static HealingScreen* Existing() { return instance_.get(); }

  bool isActive = false;
  // The sauna picture's resource path; empty when the data has none.
  std::string saunaImage;
  // The main camera, off while the screen lives.
  platform::Ref<platform::Camera> lastCamera;

  // Opens the sauna from the region (also the activation message's name).
  void OnPlayerActivate();
  void Open();
  // Closes the screen kCloseDelay seconds of real time later.
  void Close();
  // Takes wounds off the current character, saves, and raises OnHeal.
  void Heal(int wounds);
  // The character sheet over the sauna; the sauna hides only when the sheet opened.
  void OpenCharacterSheet();

  void Awake() override;
  void Start() override;
  void OnGUI() override;
  void OnDestroy() override;

 private:
  void Close2();
  void HealOne(int price);
  void HealAll(int price, int wounds);

  static inline platform::Ref<HealingScreen> instance_;
};

// Placed on a region's sauna: passes the player's arrival on to the sauna
// screen, which is made only then (a screen placed in the scene would switch
// the camera off as the scene starts).
class SaunaEntrance : public platform::Component {
 public:
  void Awake() override;
};

}  // namespace kelvard
