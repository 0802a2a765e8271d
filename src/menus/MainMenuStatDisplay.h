#pragma once

#include <string>
#include <vector>

#include "career/ButtonSubscriptions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

class GenericButton;
class TotalStats;

// The title's board of the account's totals over all lives: titles in the
// first column, values in the second, filled when its button is pressed.
class MainMenuStatDisplay : public platform::Component {
 public:
  static constexpr int kColumnCount = 4;

  std::vector<platform::Ref<platform::TextMesh>> columns;
  int titleColumnWidth = 20;
  int statColumnWidth = 10;
  platform::Ref<GenericButton> initButton;
  platform::Ref<GenericButton> clearButton;
  platform::Ref<GenericButton> resetAchievementsButton;

  // Appends the entry cut to width, after a line break when text is not empty.
  static std::string AddRow(const std::string& text, const std::string& entry, int width);
  static std::string GetTimeString(int seconds);
  std::string TitlesText() const;
  std::string ValuesText(const TotalStats& totals) const;

  void MakeStats();
  void OnButtonPress(GenericButton& button);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  ButtonSubscriptions presses_;
};

}  // namespace kelvard
