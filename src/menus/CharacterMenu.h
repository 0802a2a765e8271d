#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "career/Adventure.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Button.h"
#include "platform/gui/Image.h"
#include "platform/gui/Text.h"

namespace kelvard {

class CareerData;
class CharacterData;
class CharacterMainViewController;
class CharacterMenuHealthPanel;
class CharacterRotator;
class EquipmentContainer;

// The character sheet: a full-screen view over the hidden world that shows
// one character's header, health, posed figure and sections. For the player
// it is also the shop of the current life; for an opponent it is read-only.
// The sheet's object is built from the template "CharacterView".
class CharacterMenu : public platform::Component {
 public:
  static constexpr const char* kTemplate = "CharacterView";
  static constexpr const char* kBuilderScene = "CharacterViewBuilder";
  static constexpr const char* kStoreContext = "CharacterView";

  std::function<void()> closeCallBack;
  platform::Ref<platform::Text> nameText;
  platform::Ref<platform::Text> levelText;
  platform::Ref<platform::Text> factionText;
  platform::Ref<platform::Text> ageText;
  platform::Ref<platform::Text> epicPointsText;
  platform::Ref<platform::Text> silverText;
  platform::Ref<platform::Image> experienceFill;
  platform::Ref<platform::Image> ageFill;
  platform::Ref<CharacterMainViewController> mainViewController;
  platform::Ref<platform::GameObject> previewTransform;
  platform::Ref<CharacterMenuHealthPanel> healthDisplay;
  platform::Ref<platform::GameObject> warriorPos;
  platform::Ref<platform::GameObject> weaponPos;
  platform::Ref<platform::GameObject> weaponPosInvertedPos;
  platform::Ref<platform::GameObject> shieldPos;
  std::vector<platform::Ref<platform::GameObject>> hideInOpponentView;
  platform::Ref<platform::Camera> characterCamera;
  platform::Ref<platform::GameObject> characterObject;
  CareerData* career = nullptr;
  CharacterData* character = nullptr;
  platform::Ref<platform::GameObject> previewedEquipment;
  // While true, a sheet in the development scene loads the saved game and
  // shows the player's character as it starts.
  bool playerLoaded = true;
  bool handleWorldHiding = false;
  bool isOpponent = false;
  CharacterData* opponent = nullptr;
  std::optional<std::vector<Adventure::Tag>> tags;
  // Controls of the layout: the close button and the counters, which open the store.
  platform::Ref<platform::Button> closeButton;
  platform::Ref<platform::Button> epicPointsButton;
  platform::Ref<platform::Button> silverButton;

  // Builds and shows a sheet; whether it opened (callers hide themselves only then).
  static bool Open(CareerData* career, CharacterData* character, std::function<void()> onClose, bool forOpponent,
                   CharacterData* opponent, const std::optional<std::vector<Adventure::Tag>>& tags);

  void Init(CareerData* careerRecord, CharacterData* shown, bool forOpponent, CharacterData* otherFighter,
            std::optional<std::vector<Adventure::Tag>> adventureTags);
  void Refresh();
  void RefreshEpic();
  void RefreshMoney();
  void MakeCharacter();
  // Shows an item beside the figure; none removes the preview.
  void PreviewEquipment(const EquipmentContainer* item);
  void SetCharacterSkin(const std::string& skinId);
  void OpenEpicStore();
  void OpenSilverStore();
  void OnReturnFromStore();
  void Close();

  // The header's lines, as Refresh writes them.
  static std::string FactionLine(const CharacterData& shown);
  static std::string AgeLine(const CharacterData& shown);
  // A bar's fill: empty when there is nothing to divide by.
  static float Fill(float amount, float whole);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void OpenStore(int page);
  void MountEquipmentOnAnchors();
  void ScalePreview(platform::GameObject& model);

  platform::EventSubscription<> storeExit_;
  bool closed_ = false;
  bool initialized_ = false;
};

}  // namespace kelvard
