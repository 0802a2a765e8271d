/*
 * Writes small layout files, loads them as the game loads its own, and checks that each field of
 * the sheet's components received its value. The layouts share one list of children: a field that
 * names a child has to end up as a link to it, while numbers, flags and slots are compared
 * directly. Each test goes through Load once, which writes the file, starts the engine and creates
 * the object.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/CoreTestSupport.h"
#include "menus/CharacterEquippedItemPanel.h"
#include "menus/CharacterMenuHealthPanel.h"
#include "menus/CharacterStatBar.h"
#include "menus/EmptyEquipmentSlotPanel.h"

namespace kelvard::test {
namespace {

// The sheet's layout is written by hand: every field is read under the name
// its table gives it.
class PanelFieldsTest : public CoreTest {
 protected:
  // The file is written before the engine starts on the root, and is then asked for by its path
  // without the .json ending. Callers check the result for null, which would mean that the layout
  // could not be created.
  platform::GameObject* Load(const std::string& name, const std::string& json) {
    std::filesystem::create_directories(root_.path() / "Sheet");
    std::ofstream(root_.path() / "Sheet" / (name + ".json")) << json;
    Engine(root_.path());
    return platform::GameObject::Instantiate("Sheet/" + name);
  }
  TempDir root_;
};

// The tail shared by the layouts. It closes the list of children but not the object around it, so
// each caller adds the last brace. A child must carry the component that its field expects, such
// as a Button on "Change"; "More" has none because moreSymbol links to the bare object.
constexpr const char* kChildren = R"("children": [
  {"name": "Title", "components": [{"type": "Text"}]},
  {"name": "Effect", "components": [{"type": "Text"}]},
  {"name": "Description", "components": [{"type": "Text"}]},
  {"name": "Tier", "components": [{"type": "Text"}]},
  {"name": "Upgrade", "components": [{"type": "Image"}]},
  {"name": "Change", "components": [{"type": "Button"}]},
  {"name": "Base", "components": [{"type": "Image"}]},
  {"name": "Extended", "components": [{"type": "Image"}]},
  {"name": "More"},
  {"name": "Details", "components": [{"type": "Text"}]},
  {"name": "Label", "components": [{"type": "Text"}]}
])";

TEST_F(PanelFieldsTest, AnEquippedItemCardReadsEveryField) {
  // The value "." in rect stands for the object itself, whose RectTransform is listed just before
  // the card. The two heights differ, so mixing them up would fail the test.
  auto* object = Load("ItemCard", std::string(R"({"name": "ItemCard", "components": [
    {"type": "RectTransform"},
    {"type": "CharacterEquippedItemPanel", "fields": {
      "titleText": "Title", "effectText": "Effect", "descriptionText": "Description", "tierText": "Tier",
      "upgradeSymbol": "Upgrade", "changeButton": "Change", "smallHeight": 64, "fullHeight": 230,
      "ShowFullInfo": true, "rect": "."}}],)") + kChildren + "}");
  ASSERT_NE(object, nullptr);
  auto* card = object->GetComponent<CharacterEquippedItemPanel>();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->titleText && card->effectText && card->descriptionText && card->tierText);
  EXPECT_TRUE(card->upgradeSymbol && card->changeButton && card->rect);
  EXPECT_FLOAT_EQ(card->smallHeight, 64.0f);
  // Read through the method, so the test covers the height that users of the card are given and
  // not just the stored field.
  EXPECT_FLOAT_EQ(card->FullHeight(), 230.0f);
  EXPECT_TRUE(card->ShowFullInfo);
}

TEST_F(PanelFieldsTest, AStatBarReadsEveryField) {
  auto* object = Load("StatBar", std::string(R"({"name": "StatBar", "components": [
    {"type": "RectTransform"},
    {"type": "CharacterStatBar", "fields": {"titleText": "Title", "baseLine": "Base", "extendedLine": "Extended",
      "moreSymbol": "More", "effectsByConditionText": "Details", "smallHeight": 58}}],)") + kChildren + "}");
  ASSERT_NE(object, nullptr);
  auto* bar = object->GetComponent<CharacterStatBar>();
  ASSERT_NE(bar, nullptr);
  // The links lead to different kinds of target: texts, images and, for moreSymbol, an object
  // without components.
  EXPECT_TRUE(bar->titleText && bar->baseLine && bar->extendedLine && bar->moreSymbol && bar->effectsByConditionText);
  EXPECT_FLOAT_EQ(bar->smallHeight, 58.0f);
}

TEST_F(PanelFieldsTest, TheEmptySlotAndHealthPanelsReadTheirFields) {
  // Both panels sit on one object and draw on the same children, so a single file covers them.
  auto* object = Load("Rows", std::string(R"({"name": "Rows", "components": [
    {"type": "EmptyEquipmentSlotPanel", "fields": {"label": "Label", "button": "Change", "slot": "Wrist"}},
    {"type": "CharacterMenuHealthPanel", "fields": {"text": "Title"}}],)") + kChildren + "}");
  ASSERT_NE(object, nullptr);
  auto* empty = object->GetComponent<EmptyEquipmentSlotPanel>();
  auto* health = object->GetComponent<CharacterMenuHealthPanel>();
  ASSERT_TRUE(empty && health);
  EXPECT_TRUE(empty->label && empty->button);
  // The slot is written by name in the layout and has to arrive as the matching enum value.
  EXPECT_EQ(empty->slot, Equipment::Slot::Wrist);
  EXPECT_TRUE(health->text);
}

}  // namespace
}  // namespace kelvard::test
