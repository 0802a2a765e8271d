#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/Combat.h"
#include "core/CombatStats.h"
#include "core/LifeTitle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace kelvard {

class CharacterData;

// At the end of a fight it turns the outcome and the way the player fought
// into reward lines and a reward glory, pays the epic points, and shows the
// lines one by one under the arena title.
class StyleRewardManager : public platform::Component {
 public:
  static constexpr int maxRewards = 12;
  static constexpr float kGloriousDeathGlory = 1000.0f;

  // Reward name to glory, in the table's order.
  static const std::vector<std::pair<std::string, int>>& rewardGlories();
  static int GetRewardGloryOf(const std::string& name);

  // What the rewards are made from.
  struct FightFacts {
    CombatStats stats;
    float combatTime = 0.0f;
    bool hasPlayerFighter = false;
    int playerHealth = 0;
    int playerBaseHealth = 0;
    CombatAdventureContext adventure;
    std::shared_ptr<CharacterData> opponent;
  };

  // Resource path of the 3D text object of one line, and the anchor of the lines.
  std::string rewardObjectTemplate = "UI/RewardLine";
  platform::Ref<platform::GameObject> titlePosition;

  std::vector<std::string> rewards;
  int rewardGlory = -1;
  float gloryFactor = 1.0f;
  float perkGloryFactor = 1.0f;
  int rewardCount = 0;
  int surplusRewards = 0;
  bool skipped = false;
  bool readyToSkip = false;
  LifeTitle lifeTitle;
  // The reward objects shown so far.
  std::vector<platform::Ref<platform::GameObject>> shownLines;

  void MakeRewards(bool playerWon);
  void MakeRewards(bool playerWon, const FightFacts& facts);
  void AddReward(const std::string& name, int glory, bool countRewardGlory);
  void AddReward(const std::string& name, bool countRewardGlory);
  void AddReward(const std::string& name) { AddReward(name, true); }
  static std::string GetGloryRewardText(const std::string& text, int amount);
  void ShowRewards(bool playerWon);
  int GetRewardGlory() const { return rewardGlory; }
  void Init();
  const LifeTitle& GetLifeTitle() const { return lifeTitle; }

  // Where each entry of `rewards` ends up below the title (blank entries too).
  std::vector<platform::Vector3> TargetLocalPositions() const;

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine ShowRoutine();
  platform::Routine MoveLine(platform::Ref<platform::GameObject> line, platform::Vector3 from, platform::Vector3 to);
  void MakeVictoryLines(const FightFacts& facts, int combatGlory);
  void MakeDeathLines(const FightFacts& facts, int combatGlory);
  void MakeStyleRewards(bool playerWon, const FightFacts& facts);
};

}  // namespace kelvard
