#pragma once

#include <string>
#include <vector>

#include "career/ButtonSubscription.h"
#include "core/CharacterMemory.h"
#include "core/Clan.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}  // namespace platform

namespace kelvard {

class GenericButton;

// A 3D board of the best remembered lives: the ten with the most glory, or the
// ten best of one clan, chosen with its filter buttons. It only reads the
// graveyard, once, when it starts.
class GraveyardView : public platform::Component {
 public:
  static constexpr std::size_t kListLength = 10;

  platform::Ref<platform::TextMesh> titleObj;
  platform::Ref<platform::TextMesh> textObj;
  // The graveyard by glory, highest first, equal glory in stored order.
  std::vector<CharacterMemory> memories;
  platform::Ref<GenericButton> allButton;
  platform::Ref<GenericButton> elkButton;
  platform::Ref<GenericButton> eagleButton;
  platform::Ref<GenericButton> bearButton;
  platform::Ref<GenericButton> clanlessButton;

  // The lines of the list; entries without a readable record are left out.
  static std::string AllText(const std::vector<CharacterMemory>& memories);
  static std::string ClanText(const std::vector<CharacterMemory>& memories, Clan clan);

  void ShowAll();
  void ShowClan(Clan clan);
  void OnButtonPress(GenericButton& button);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void SetTitle(const std::string& title);
  std::vector<ButtonSubscription> presses_;
};

}  // namespace kelvard
