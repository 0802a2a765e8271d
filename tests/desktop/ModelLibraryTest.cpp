// The model files: their format, the ways names find models, and the
// shipped models that items and scenes name.

#include <gtest/gtest.h>

#include <filesystem>

#include "DesktopTestSupport.h"
#include "backend/desktop/ModelLibrary.h"
#include "platform/engine/Resources.h"

namespace platform {
namespace {

// Feeds model descriptions to a ModelLibrary as text and checks which definition a name leads to.
// LoadText parses and stores models, or refuses the whole text with a reason; Find returns null
// for an unknown name, while Resolve always gives a definition and falls back to a placeholder.
// Most tests use a library of their own with no files behind it; the last one loads the shipped
// data and looks up each equipment item.
TEST(ModelLibrary, PrimitivesAreModelsWithoutAFile) {
  ModelLibrary library;
  for (const char* name : {"box", "Cube", "sphere", "capsule", "cylinder", "plane", "quad", "cone"}) {
    const ModelDefinition* m = library.Find(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->parts.size(), 1u);
  }
}

TEST(ModelLibrary, ReadsAModelNamedAfterItsFile) {
  ModelLibrary library;
  std::string error;
  // The text has no "name", so the last part of the path, "barrel", becomes the model's name. The
  // lookup in capitals below shows that case is ignored.
  ASSERT_TRUE(library.LoadText("Models/barrel", R"({ "parts": [
      { "shape": "cylinder", "position": [0, 0.5, 0], "scale": [1, 0.5, 1], "color": "#804020" },
      { "shape": "box", "rotation": [0, 45, 0], "color": [0.5, 0.5, 0.5], "texture": "wood", "unlit": true } ] })",
                                &error))
      << error;
  const ModelDefinition* m = library.Find("BARREL");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->parts.size(), 2u);
  EXPECT_EQ(m->parts[0].shape, PrimitiveShape::Cylinder);
  EXPECT_EQ(m->parts[0].position, (Vector3{0, 0.5f, 0}));
  // The hex pair 80 is 128, so red is 128 / 255, about 0.502.
  EXPECT_NEAR(m->parts[0].color.r, 128 / 255.0f, 1e-4);
  EXPECT_EQ(m->parts[1].texture, "wood");
  EXPECT_TRUE(m->parts[1].unlit);
  // A colour given as three numbers is opaque.
  EXPECT_FLOAT_EQ(m->parts[1].color.a, 1.0f);
}

TEST(ModelLibrary, NamesFindModelsByExactNameAliasThenLongestPattern) {
  ModelLibrary library;
  ASSERT_TRUE(library.LoadText("Models/set", R"({ "models": [
      { "name": "sword", "aliases": ["basicsword"], "match": ["sword_*"], "parts": [ { "shape": "box" } ] },
      { "name": "firesword", "match": ["sword_of_*"], "parts": [ { "shape": "cone" } ] },
      { "name": "sword_gold", "parts": [ { "shape": "sphere" } ] } ] })"));
  EXPECT_EQ(library.Find("basicsword")->name, "sword");
  EXPECT_EQ(library.Find("sword_spatha")->name, "sword");
  // Both "sword_*" and "sword_of_*" fit this name, and the longer pattern wins. The next name fits
  // "sword_*" as well, but an exact name goes before patterns, even for a model listed last.
  EXPECT_EQ(library.Find("sword_of_ice")->name, "firesword");
  EXPECT_EQ(library.Find("Sword_Gold")->name, "sword_gold");
  EXPECT_EQ(library.Find("axe_crude"), nullptr);
}

TEST(ModelLibrary, PartsMayPlaceOtherModels) {
  ModelLibrary library;
  ASSERT_TRUE(library.LoadText("Models/set", R"({ "models": [
      { "name": "post", "parts": [ { "shape": "box", "position": [0, 1, 0], "color": [1, 0, 0] } ] },
      { "name": "gate", "parts": [
          { "model": "post", "position": [2, 0, 0], "scale": [1, 2, 1], "color": [0.5, 1, 1] },
          { "model": "post", "position": [-2, 0, 0], "rotation": [0, 0, 90] } ] } ] })"));
  const ModelDefinition* gate = library.Find("gate");
  ASSERT_NE(gate, nullptr);
  // Placed models are flattened into plain parts: two uses of the one-box post leave two boxes.
  ASSERT_EQ(gate->parts.size(), 2u);
  EXPECT_NEAR(gate->parts[0].position.x, 2, 1e-5);
  // The post's box sits at height 1 and the placing part doubles y, so 0 + 1 * 2 = 2. Its x of 0
  // simply moves to 2.
  EXPECT_NEAR(gate->parts[0].position.y, 2, 1e-5) << "the post's offset scaled by the part";
  EXPECT_FLOAT_EQ(gate->parts[0].scale.y, 2);
  EXPECT_NEAR(gate->parts[0].color.r, 0.5f, 1e-5) << "colours multiply";
  // Turned a quarter about z, the post's raise of 1 points along -x.
  EXPECT_NEAR(gate->parts[1].position.x, -3, 1e-5);
  // The raise has become a sideways step: x is -2 - 1 = -3 and no height is left.
  EXPECT_NEAR(gate->parts[1].position.y, 0, 1e-5);
}

TEST(ModelLibrary, FaultyFilesAreRefusedWithAReasonAndKeepNothing) {
  // The reason is a piece of the expected message. An empty one is found in every string, so for
  // text that is not JSON only the refusal counts.
  struct Case {
    const char* text;
    const char* reason;
  };
  // A nameless model is refused in a list, although a single one may take the file's name. In the
  // last case "a" and "b" place each other, and a limit on nesting ends the loop.
  const Case cases[] = {
      {"not json", ""},
      {R"({ "models": [ { "parts": [ { "shape": "box" } ] }, { "name": "a", "parts": [ { "shape": "box" } ] } ] })",
       "needs a \"name\""},
      {R"({ "name": "a", "parts": [] })", "\"parts\""},
      {R"({ "name": "a", "parts": [ { "shape": "pyramid" } ] })", "unknown shape \"pyramid\""},
      {R"({ "name": "a", "parts": [ { "shape": "box", "position": [1, 2] } ] })", "\"position\" must be [x, y, z]"},
      {R"({ "name": "a", "parts": [ { "shape": "box", "color": "red" } ] })", "\"color\""},
      {R"({ "name": "a", "parts": [ { "model": "nowhere" } ] })", "unknown model \"nowhere\""},
      {R"({ "name": "a", "parts": [ { "position": [0, 0, 0] } ] })", "a \"shape\" or a \"model\""},
      {R"({ "models": [ { "name": "a", "parts": [ { "model": "b" } ] }, { "name": "b", "parts": [ { "model": "a" } ] } ] })",
       "too deeply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ModelLibrary library;
    std::string error;
    EXPECT_FALSE(library.LoadText("Models/bad", c.text, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // In several cases "a" is sound by itself, but one fault discards the whole text. A fresh
    // library for each case keeps earlier ones from affecting this.
    EXPECT_EQ(library.Find("a"), nullptr);
  }
}

TEST(ModelLibrary, AMissingNameResolvesToThePlaceholderAndIsLoggedOnce) {
  desktoptest::LogLines log;
  ModelLibrary library;
  const ModelDefinition& first = library.Resolve("ghost_ship");
  const ModelDefinition& again = library.Resolve("ghost_ship");
  EXPECT_TRUE(library.IsPlaceholder(first));
  // The same address comes back both times, and the log holds one line, so a name asked for again
  // and again does not flood it.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(log.Count("ghost_ship"), 1);
  EXPECT_FALSE(library.IsPlaceholder(library.Resolve("box")));
}

TEST(ModelLibrary, PatternsMatchWithStarsAnywhere) {
  // One star may span several words: here it takes "long_braided", underscore included.
  EXPECT_TRUE(ModelLibrary::MatchesPattern("hair_*_blond", "hair_long_braided_blond"));
  EXPECT_TRUE(ModelLibrary::MatchesPattern("*", ""));
  EXPECT_TRUE(ModelLibrary::MatchesPattern("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(ModelLibrary::MatchesPattern("hair_*_blond", "hair_long_dark"));
  // A star may stand for nothing, but the underscore before it must be there.
  EXPECT_FALSE(ModelLibrary::MatchesPattern("sword_*", "sword"));
  EXPECT_TRUE(ModelLibrary::MatchesPattern("SWORD_*", "sword_x"));
}

// Every model file the game ships reads cleanly, and every equipment item
// has a model of its own (none falls to the placeholder).
TEST(ShippedModels, LoadWithoutErrorsAndCoverEveryItem) {
  Resources::SetRoot(desktoptest::ShippedData());
  // Starts listening before the library loads, so that complaints from LoadAll are counted.
  desktoptest::LogLines log;
  ModelLibrary library;
  EXPECT_GT(library.LoadAll(), 20);
  EXPECT_EQ(log.Count("Models:"), 0);
  const auto items = Resources::ListFolder("Equipment", ".json");
  // An empty list would let the loop below pass without checking a single item.
  ASSERT_FALSE(items.empty());
  for (const std::string& path : items) {
    const std::string id = std::filesystem::path(path).filename().string();
    // Find is used because Resolve would hide a missing model behind the placeholder.
    EXPECT_NE(library.Find(id), nullptr) << id;
  }
}

}  // namespace
}  // namespace platform
