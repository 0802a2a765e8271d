/*
 * Checks the region map: where world places land on it, which adventure icons it builds, and when
 * the map, the treasure and the player's marker show. The tests create the scene objects first,
 * instantiate the map prefab, and run a frame so that its components start. After that, raising
 * OnLoadHome builds the icons from the available adventures, while opening and closing the map
 * switches them on and off. Treasure and marker are updated frame by frame, so a change in the
 * career or the figure needs a frame before it can be seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/AdventureFactory.h"
#include "career/Home.h"
#include "career/Region.h"
#include "career/RegionMap.h"
#include "career/ShowTreasure.h"
#include "combat/Warrior.h"
#include "core/CoreTestSupport.h"
#include "presentation/TransformArray.h"

namespace kelvard::test {
namespace {

using platform::GameObject;
using platform::Vector3;

class RegionMapTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    m_ = MakeManagers();
    Player::Load();
    m_.controller->careerData = std::make_shared<CareerData>();
    // The list is static and shared by the tests; it is emptied here and again in TearDown so that
    // no offer carries over.
    AdventureFactory::availableAdventures.clear();
  }
  void TearDown() override {
    AdventureFactory::availableAdventures.clear();
    CoreTest::TearDown();
  }

  // A map like the shipped ones, with the scene's slots at the given places.
  RegionMap& Map(const std::vector<Vector3>& slotPlaces) {
    // The slots object is made even for an empty list, so a map without slots still finds its
    // array.
    GameObject& slots = GameObject::Create(RegionMap::kSlotsObject);
    auto& array = slots.AddComponent<TransformArray>();
    for (std::size_t i = 0; i < slotPlaces.size(); ++i) {
      GameObject& slot = GameObject::Create("Slot" + std::to_string(i));
      slot.transform().SetPosition(slotPlaces[i]);
      array.array.emplace_back(slot);
    }
    GameObject* map = GameObject::Instantiate("Regions/RegionMap_Home");
    EXPECT_NE(map, nullptr);
    return *map->GetComponent<RegionMap>();
  }
  static AdventureEntryPoint Offer(int id, int giverId) {
    AdventureEntryPoint entry;
    entry.id = id;
    entry.giverId = giverId;
    return entry;
  }

  Managers m_;
};

TEST_F(RegionMapTest, WorldPlacesAreMirroredScaledAndFloatAboveTheMap) {
  RegionMap& map = Map({});
  map.mapOffset = {10, 0, 20};
  map.mapScale = 0.5f;
  // Worked through: (14, 3, 18) less the offset is (4, 3, -2), halved (2, 1.5, -1), and mirrored x
  // = -2, z = 1. The height of the place is dropped in favour of a fixed 0.01; the second call
  // adds its own 0.01 to that.
  EXPECT_EQ(map.GetMapPosition({14, 3, 18}), (Vector3{-2, 0.01f, 1}));
  EXPECT_EQ(map.GetMapPosition({10, 0, 20}, Vector3::up() * 0.01f), (Vector3{0, 0.02f, 0}));
}

TEST_F(RegionMapTest, TheOfferGetsIconsOnItsSlotsAndSpecialOnesPulse) {
  Region::current = RegionId::RuinedVillage;
  RegionMap& map = Map({{0, 0, 0}, {10, 0, -10}, {-20, 0, 5}});
  map.specialAdventures = {102};
  // Offer 101 goes to slot 1 and 102 to slot 2. Offer 105 would need slot 5, but the scene has
  // slots 0 to 2.
  AdventureFactory::availableAdventures = {Offer(101, 101), Offer(0, 0), Offer(102, 102), Offer(105, 105)};
  engine_->RunFrames(1);
  EXPECT_FALSE(map.mapObject->activeSelf());
  Home::OnLoadHome.Raise();
  ASSERT_EQ(map.adventureIcons.size(), 2u);  // the empty place and the slot the scene lacks get none
  GameObject& plain = *map.adventureIcons[0];
  GameObject& special = *map.adventureIcons[1];
  // A reference that notices destruction: the rebuild below removes this icon, after which the
  // plain C++ references to the old icons must not be used.
  const platform::Ref<GameObject> specialRef(special);
  EXPECT_EQ(plain.transform().parent(), &map.mapObject->transform());
  EXPECT_EQ(plain.transform().localPosition, map.GetMapPosition({10, 0, -10}));
  EXPECT_EQ(special.transform().localPosition, map.GetMapPosition({-20, 0, 5}));
  EXPECT_NEAR(plain.transform().localRotation.eulerAngles().y, 180, 0.01f);
  EXPECT_FALSE(plain.activeSelf());

  map.mapButton = nullptr;  // no button in this scene: opened by hand
  map.OpenMap();
  EXPECT_TRUE(plain.activeSelf());
  EXPECT_TRUE(special.activeSelf());
  float largest = 0, smallestAfterTop = 10;
  for (int frame = 0; frame < 90; ++frame) {  // 1.5 s: out and back
    engine_->RunFrames(1);
    largest = std::max(largest, special.transform().localScale.x);
    // The first frames are left out because the icon also starts at its normal size; past frame 50
    // a small scale proves that it came back from the top of 1.25.
    if (frame > 50) smallestAfterTop = std::min(smallestAfterTop, special.transform().localScale.x);
    EXPECT_EQ(plain.transform().localScale, Vector3::one());
  }
  EXPECT_NEAR(largest, 1.25f, 0.01f);
  EXPECT_LT(smallestAfterTop, 1.05f);

  // A new start of the region rebuilds the icons.
  AdventureFactory::availableAdventures = {Offer(100, 100)};
  Home::OnLoadHome.Raise();
  // The old icons get a frame to disappear before the reference is tested.
  engine_->RunFrames(1);
  ASSERT_EQ(map.adventureIcons.size(), 1u);
  EXPECT_FALSE(specialRef);
  map.CloseMap();
  EXPECT_FALSE(map.adventureIcons[0]->activeSelf());
}

TEST_F(RegionMapTest, TheMapButtonTogglesTheMap) {
  // The button exists under its expected name before the map does; nothing in the test connects
  // the two by hand.
  GameObject& button = GameObject::Create(RegionMap::kMapButtonObject);
  auto& press = button.AddComponent<GenericButton>();
  press.sound = false;
  RegionMap& map = Map({});
  engine_->RunFrames(1);
  press.OnMouseUpAsButtonCustom();
  EXPECT_TRUE(map.isMapOpen);
  EXPECT_TRUE(map.mapObject->activeSelf());
  press.OnMouseUpAsButtonCustom();
  EXPECT_FALSE(map.isMapOpen);
  EXPECT_FALSE(map.mapObject->activeSelf());
}

TEST_F(RegionMapTest, TheTreasureShowsWhileTheCareerHasTheMapButNotTheDigging) {
  GameObject& place = GameObject::Create(ShowTreasure::kTreasurePositionObject);
  place.transform().SetPosition({-5, 0, 8});
  RegionMap& map = Map({});
  auto& decision = *map.GetComponent<ShowTreasure>();
  // The memory names come from the prefab. They are asserted first because the cases below spell
  // them out and would otherwise test nothing.
  ASSERT_EQ(decision.showMemory, "HOME_TREASURE_MAP");
  ASSERT_EQ(decision.dontShowMemory, "HOME_TREASURE_DUG");
  engine_->RunFrames(1);
  map.OpenMap();
  // A reference into the career, so assigning to it changes what the decision reads on its next
  // turn.
  auto& memories = m_.controller->careerData->memories;
  // The four combinations of the two memories: the map without the digging is the one that shows
  // the treasure.
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{}, false}, {{"HOME_TREASURE_MAP"}, true}, {{"HOME_TREASURE_MAP", "HOME_TREASURE_DUG"}, false},
      {{"HOME_TREASURE_DUG"}, false}};
  for (const auto& [held, shown] : cases) {
    memories = held;
    engine_->RunFrames(2);
    EXPECT_EQ(map.treasureIcon->activeSelf(), shown) << held.size();
    if (shown) {
      // The marker's world place goes through the same conversion as the adventure slots.
      EXPECT_EQ(map.treasureIcon->transform().localPosition, map.GetMapPosition({-5, 0, 8}));
    }
  }
  // Closing hides it; opening again shows it by the next decision.
  memories = {"HOME_TREASURE_MAP"};
  engine_->RunFrames(2);
  map.CloseMap();
  EXPECT_FALSE(map.treasureIcon->activeSelf());
  engine_->RunFrames(1);
  EXPECT_FALSE(map.treasureIcon->activeSelf());  // a closed map shows no treasure
  map.OpenMap();
  engine_->RunFrames(1);
  EXPECT_TRUE(map.treasureIcon->activeSelf());
  // A decision that is switched off ends for good.
  decision.SetEnabled(false);
  engine_->RunFrames(2);
  memories.clear();
  engine_->RunFrames(2);
  EXPECT_TRUE(map.treasureIcon->activeSelf());
}

TEST_F(RegionMapTest, TheAvatarMarkerFollowsTheFigureWhileOpen) {
  RegionMap& map = Map({});
  map.mapOffset = {10, 0, 20};
  map.mapScale = 0.5f;
  GameObject& figure = GameObject::Create("Avatar");
  // The marker takes its place from the controller's combat figure, so the figure is registered
  // there before the map opens.
  m_.controller->combatController = &figure.AddComponent<Warrior>();
  figure.transform().SetPosition({14, 0, 18});
  engine_->RunFrames(1);
  map.OpenMap();
  engine_->RunFrames(1);
  // The same conversion as for (14, 3, 18) above, but at height 0.02, which puts the marker 0.01
  // above the adventure icons.
  EXPECT_EQ(map.playerIcon->transform().localPosition, (Vector3{-2, 0.02f, 1}));
}

}  // namespace
}  // namespace kelvard::test
