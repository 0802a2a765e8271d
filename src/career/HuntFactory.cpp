/*
 * Builds the hunts from fixed tables. Small functions give the worth of one animal of each kind,
 * and the switch combines them into outcomes of kind, count and weight. Weights are relative
 * within one hunt, so changing one shifts the chances of the whole table. The order of the entries
 * counts too: the hunting screen lays out its cards in this order and reveals them from the last
 * entry up to the winner.
 */
#include "career/HuntFactory.h"

#include <initializer_list>
#include <utility>

namespace kelvard {
namespace {

// In order: singular, plural, silver and glory per animal before perks, and the trophy id.
HuntReward Rabbit() { return {"Rabbit", "Rabbits", 10, 0, "rabbit"}; }
HuntReward Deer() { return {"Deer", "Deers", 25, 0, "deer"}; }
HuntReward Elk() { return {"Elk", "Elks", 50, 20, "elk"}; }
// The second trip tier passes 40 instead of the usual 60.
HuntReward Fox(int money = 60) { return {"Fox", "Foxes", money, 0, "fox"}; }
HuntReward Wolf() { return {"Wolf", "Wolves", 20, 25, "wolf"}; }
HuntReward Beaver() { return {"Beaver", "Beavers", 100, 0, "beaver"}; }
// HuntManager::Hunt compares this trophy id to record the bear memory and achievement, so both
// places must change together.
HuntReward Bear() { return {"Bear", "Bears", 100, 200, "bear"}; }
HuntReward Salmon() { return {"Salmon", "Salmons", 10, 0, "salmon"}; }
HuntReward FishBucket() { return {"Bucket of Fish", "Buckets of Fish", 5, 0, "fishbucket"}; }

Hunt Make(std::string title, std::string description, std::initializer_list<HuntRewardContainer> rewards) {
  Hunt hunt;
  hunt.title = std::move(title);
  hunt.description = std::move(description);
  hunt.rewards = rewards;
  return hunt;
}

}  // namespace

Hunt HuntFactory::GetHunt(HuntId id) {
  switch (id) {
    case HuntId::Bear:
      // The weights add up to 19, so two bears have a chance of 1 in 19, and a catch with a bear
      // in it 4 in 19.
      return Make("Bear Hunt",
                  "Bear, the King of the Forest, is a mighty catch, and hunting one is considered a ritual of its own.",
                  {{Bear(), 2, 1}, {Bear(), 1, 3}, {Fox(), 2, 3}, {Elk(), 2, 4}, {Wolf(), 1, 2}, {Deer(), 1, 5},
                   {Rabbit(), 1, 1}});
    case HuntId::Fishing:
    // Shares the fishing table but remains a hunt of its own, with its own name.
    case HuntId::ThickwoodFishing:
      return Make("Fishing",
                  "A good fishing trip not only provides food for your family, but can also be a source for a little "
                  "extra income.",
                  {{Salmon(), 7, 1}, {Salmon(), 4, 4}, {FishBucket(), 7, 6}, {FishBucket(), 5, 7}, {FishBucket(), 3, 3},
                   {Salmon(), 1, 2}, {FishBucket(), 1, 1}});
    case HuntId::Beaver:
      return Make("A Beaver Hunt",
                  "Beaver is especially prized for its fur, and people can sometimes go to great lengths to acquire it.",
                  {{Beaver(), 6, 1}, {Beaver(), 2, 3}, {Beaver(), 1, 4}, {Wolf(), 4, 2}, {Fox(), 1, 3}, {Deer(), 2, 6},
                   {Rabbit(), 3, 3}, {Rabbit(), 1, 1}});
    case HuntId::Tier1:
    case HuntId::ThickwoodTier1:
    case HuntId::RuinedVillage1:
      // The weights add up to 8: the elk comes up 1 time in 8, four deers 3 times in 8.
      return Make("A Quick Hunt", "A quick hunting trip to the nearby woods to gather some resources.",
                  {{Elk(), 1, 1}, {Deer(), 4, 3}, {Rabbit(), 4, 3}, {Rabbit(), 1, 1}});
    case HuntId::Tier2:
    case HuntId::ThickwoodTier2:
      return Make("A Hunting Trip", "A good trip to the hunting grounds.",
                  {{Beaver(), 2, 1}, {Elk(), 3, 2}, {Elk(), 1, 4}, {Deer(), 4, 7}, {Fox(40), 1, 4}, {Deer(), 1, 7},
                   {Rabbit(), 4, 2}});
    case HuntId::Tier3:
      // No entry here is worth less than 100 silver before perks.
      return Make("A Great Hunting Trip", "A long trip to the hunting grounds with a good group of family and friends.",
                  {{Bear(), 1, 1}, {Elk(), 3, 1}, {Elk(), 2, 3}, {Beaver(), 1, 1}, {Wolf(), 6, 2}, {Fox(), 2, 3}});
    case HuntId::ForeignStrongholdT3:
      return Make("A Hunting Trip", "An arduous hunting trip in a foreign land.",
                  {{Bear(), 1, 1}, {Deer(), 6, 3}, {Elk(), 2, 4}, {Beaver(), 1, 1}, {Deer(), 3, 6}, {Fox(), 2, 5},
                   {Rabbit(), 3, 4}, {Rabbit(), 1, 2}});
    case HuntId::RuinedVillage2:
      return Make("A Beaver Hunt", "A Beaver has been spotted nearby. Time to go hunting!.",
                  {{Beaver(), 2, 1}, {Beaver(), 1, 4}, {Wolf(), 7, 3}, {Wolf(), 3, 6}, {Deer(), 2, 6}, {Rabbit(), 3, 3},
                   {Rabbit(), 2, 2}, {Rabbit(), 1, 1}});
    // Undefined, Stag and ForeignStrongholdFishing have no case and end here.
    default:
      return Make("A Hunt", "An ordinary hunting trip.",
                  {{Beaver(), 1, 1}, {Elk(), 1, 2}, {Rabbit(), 4, 3}, {Rabbit(), 1, 1}});
  }
}

}  // namespace kelvard
