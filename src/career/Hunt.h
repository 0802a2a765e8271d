#pragma once

#include <string>
#include <vector>

namespace kelvard {

class CharacterData;

// One kind of catch and what one animal of it is worth before perks.
struct HuntReward {
  int money = 0;
  int glory = 0;
  std::string nameSingle = "animal";
  std::string namePlural = "animals";
  // The trophy model shown for the catch: "trophies/" + trophyId.
  std::string trophyId = "animal";

  HuntReward() = default;
  HuntReward(std::string single, std::string plural, int silver, int gloryPerAnimal, std::string trophy)
      : money(silver), glory(gloryPerAnimal), nameSingle(std::move(single)), namePlural(std::move(plural)),
        trophyId(std::move(trophy)) {}
};

// One possible outcome of a hunt: so many animals of one kind, with a weight
// that sets its chance among the hunt's outcomes.
struct HuntRewardContainer {
  HuntReward baseReward;
  int count = 1;
  int weight = 1;

  HuntRewardContainer() = default;
  HuntRewardContainer(HuntReward kind, int animals, int chanceWeight)
      : baseReward(std::move(kind)), count(animals), weight(chanceWeight) {}

  // What the outcome pays the given character (or the current one): the
  // catch's worth times 1 + its money (glory) effects, to the nearest whole
  // number with ties to the even one.
  int GetRewardMoney() const;
  int GetRewardGlory() const;
  int GetRewardMoney(const CharacterData* character) const;
  int GetRewardGlory(const CharacterData* character) const;

  // The outcome's one-line text ("4 Deers - $100", "Elk - $50 +20 Glory").
  std::string ToString() const;
  std::string ToString(const CharacterData* character) const;
};

struct Hunt {
  std::string title = "A Hunt";
  std::string description = "Let's hunt!";
  std::vector<HuntRewardContainer> rewards;

  int TotalWeight() const;
};

}  // namespace kelvard
