/*
 * Fills a temporary folder with JSON records and PNG headers, points Resources at it and checks
 * which loads share one object, which read the file again and which give null. NumberAsset counts
 * its own reads, so a test can tell a cached answer from a fresh one, while equal pointers show
 * that one copy is shared. Resources and GuiContext hold state for the whole process, so the
 * fixture sets the root and zeroes the counter before each test, and the drawing test resets the
 * GUI at both ends.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "PlatformTestSupport.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"

using namespace platform;

namespace {

// A data asset of the tests: a number read from {"value": n}; refused otherwise.
struct NumberAsset {
  int value = 0;
  static inline int reads = 0;
  static std::shared_ptr<const NumberAsset> FromAsset(const Json& json, std::string_view) {
    // Counted before the checks, so a refused file counts as a read too.
    ++reads;
    // Checked from left to right: "value" is looked up only in an object known to hold it. A text
    // such as "one" or a fraction such as 1.5 ends in null.
    if (!json.is_object() || !json.contains("value") || !json["value"].is_number_integer()) return nullptr;
    auto asset = std::make_shared<NumberAsset>();
    asset->value = json["value"].get<int>();
    return asset;
  }
};

// The 33 bytes of a PNG up to its header's size fields: enough for the size check.
std::string PngHeader(uint32_t width, uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The explicit length keeps the zero bytes, at which a plain literal would end. The block length
  // 0x0d is 13: two sizes of 4 bytes and the 5 bytes that follow them.
  bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (const uint32_t v : {width, height}) {
    // Highest byte first, as PNG stores numbers: 320 is 0x140 and becomes 00 00 01 40.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
  }
  // Four zeros fill the place of the block's checksum, so these headers load only as long as the
  // size check does not compare it.
  bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
  return bytes;
}

class AssetCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Debug::SetEcho(false);
    std::filesystem::create_directories(root_.path() / "Stories");
    std::filesystem::create_directories(root_.path() / "Textures" / "AdventureScreens");
    Write("Stories/One.json", R"({"value": 1})");
    // Well-formed JSON of the wrong type, so it gets as far as FromAsset and is refused there.
    Write("Stories/Bad.json", R"({"value": "one"})");
    Write("Textures/AdventureScreens/Wide.png", PngHeader(320, 224));
    Write("Textures/AdventureScreens/Tall.png", PngHeader(224, 448));
    // Has the same name as the picture beside it and sets its wrap mode; Wide has no such file and
    // shows the default.
    Write("Textures/AdventureScreens/Tall.json", R"({"wrapMode": "Clamp"})");
    // At 61 bytes it is longer than a 33-byte header, so it has to be refused for its content and
    // not for its length.
    Write("Textures/AdventureScreens/Words.png", "no picture here, only words and more words to pass the length");
    Resources::SetRoot(root_.path());
    // The counter is static and would otherwise carry over from the test before.
    NumberAsset::reads = 0;
  }
  void TearDown() override { Resources::SetRoot({}); }

  void Write(const std::string& file, const std::string& text) {
    // The unnamed stream is closed at the end of the statement, so the whole text is on disk
    // before the next load. Binary mode keeps the line-end bytes of the PNG signature as they are.
    std::ofstream(root_.path() / file, std::ios::binary) << text;
  }

  testsupport::TempFolder root_;
};

TEST_F(AssetCacheTest, AnAssetIsReadOnceAndSharedUntilNothingHoldsIt) {
  auto first = Resources::LoadAsset<NumberAsset>("Stories/One");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->value, 1);
  // Compares pointers: an equal value in a second object would fail here.
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("stories/ONE"), first) << "letter case ignored, one copy shared";
  EXPECT_EQ(NumberAsset::reads, 1);

  // Here first still holds the asset. The pointers returned inside the checks are gone by the end
  // of their statements, so after first.reset() nothing outside the cache holds it.
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("Stories/One"), first) << "held: kept";
  first.reset();
  Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::LoadedAssetCount(), 0u);
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("Stories/One")->value, 1);
  EXPECT_EQ(NumberAsset::reads, 2) << "read again once let go";
}

TEST_F(AssetCacheTest, MissingOrRefusedFilesAreNotCached) {
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("Stories/Bad"), nullptr);
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("Stories/Bad"), nullptr);
  // Both loads reached FromAsset, so the refusal of the first was not remembered.
  EXPECT_EQ(NumberAsset::reads, 2);
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("Stories/None"), nullptr);
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("../Stories/One"), nullptr) << "outside paths are refused";
  EXPECT_EQ(Resources::LoadedAssetCount(), 0u);
}

TEST_F(AssetCacheTest, UnloadingOneAssetAndChangingTheRootForgetIt) {
  const auto held = Resources::LoadAsset<NumberAsset>("Stories/One");
  // Unlike UnloadUnusedAssets, this drops an asset that is still held.
  Resources::UnloadAsset(held);
  EXPECT_EQ(held->value, 1) << "a holder keeps its copy";
  // As held keeps the old object alive, the new one cannot have its address, so different pointers
  // prove a second read.
  EXPECT_NE(Resources::LoadAsset<NumberAsset>("Stories/One"), held);
  Write("Stories/One.json", R"({"value": 2})");
  // The root stays the same here; Refresh alone makes the next load see the new text.
  Resources::Refresh();
  EXPECT_EQ(Resources::LoadAsset<NumberAsset>("Stories/One")->value, 2);
}

TEST_F(AssetCacheTest, AJsonRecordIsParsedOnceUntilItsFileChanges) {
  // Sets a file's stamp one hour back, so that it no longer counts as just written. Without this a
  // parsed record would not be kept, and the sharing check below would fail.
  const auto backdate = [&](const std::string& file) {
    std::filesystem::last_write_time(root_.path() / file,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  };
  Write("Stories/Old.json", R"({"value": 7})");
  backdate("Stories/Old.json");
  Write("Stories/Fresh.json", R"({"value": 1})");
  Resources::Refresh();

  const auto first = Resources::LoadJsonShared("Stories/Old");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Resources::LoadJsonShared("stories/OLD"), first) << "one parse, shared";
  EXPECT_EQ(Resources::LoadJson("Stories/Old")->at("value"), 7);

  // No Refresh follows, so the load itself has to notice the change. The text grows from 12 to 13
  // bytes, and the new stamp is an hour before a later now.
  Write("Stories/Old.json", R"({"value": 42})");
  backdate("Stories/Old.json");
  ASSERT_NE(Resources::LoadJsonShared("Stories/Old"), nullptr);
  EXPECT_EQ(Resources::LoadJsonShared("Stories/Old")->at("value"), 42) << "a changed file is read again";
  EXPECT_EQ(first->at("value"), 7) << "a holder keeps what it read";

  // Written twice within the same moment, same length: its stamp may not change, so it is never kept.
  EXPECT_EQ(Resources::LoadJsonShared("Stories/Fresh")->at("value"), 1);
  Write("Stories/Fresh.json", R"({"value": 2})");
  EXPECT_EQ(Resources::LoadJsonShared("Stories/Fresh")->at("value"), 2);

  // Cut off after the colon, so parsing fails: the shared form answers with null and the other
  // with an empty optional.
  Write("Stories/Broken.json", R"({"value": )");
  backdate("Stories/Broken.json");
  Resources::Refresh();
  EXPECT_EQ(Resources::LoadJsonShared("Stories/Broken"), nullptr);
  EXPECT_FALSE(Resources::LoadJson("Stories/Broken").has_value());
  EXPECT_EQ(Resources::LoadJsonShared("Stories/Missing"), nullptr);
}

TEST_F(AssetCacheTest, PicturesAreKnownBySizeWrapAndKind) {
  const auto wide = Resources::LoadTexture("AdventureScreens/Wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->width(), 320);
  EXPECT_EQ(wide->height(), 224);
  EXPECT_EQ(wide->wrapMode(), TextureWrapMode::Repeat);
  // The path gains the "Textures/" folder and has no file extension.
  EXPECT_EQ(wide->path(), "Textures/AdventureScreens/Wide");
  const auto tall = Resources::LoadTexture("AdventureScreens/Tall");
  ASSERT_NE(tall, nullptr) << "the sidecar never answers for the picture";
  EXPECT_EQ(tall->wrapMode(), TextureWrapMode::Clamp);
  EXPECT_EQ(tall->height(), 448);
  EXPECT_EQ(Resources::LoadTexture("AdventureScreens/Words"), nullptr) << "not a texture";
  EXPECT_EQ(Resources::LoadTexture("AdventureScreens/Gone"), nullptr);
  EXPECT_EQ(Resources::LoadTexture(""), nullptr);
  EXPECT_EQ(Resources::LoadTexture("Textures/AdventureScreens/Wide"), Resources::LoadTexture("Textures/AdventureScreens/Wide"));

  int w = 0, h = 0;
  EXPECT_FALSE(Texture::ReadPngSize(PngHeader(0, 10), w, h)) << "a picture of no width";
  // The width takes bytes 16 to 19 and the height 20 to 23, so 20 bytes end just before the
  // height.
  EXPECT_FALSE(Texture::ReadPngSize(PngHeader(10, 10).substr(0, 20), w, h)) << "cut short";
}

TEST_F(AssetCacheTest, APictureHandleDrawsByItsPathAndNoneDrawsNothing) {
  auto& gui = GuiContext::Current();
  gui.Reset();
  GuiInput input;
  input.screenSize = {800, 600};
  gui.BeginPass(input);
  GUI::DrawTexture(Rect{0, 0, 10, 10}, Resources::LoadTexture("AdventureScreens/Wide"));
  GUI::DrawTexture(Rect{0, 0, 10, 10}, std::shared_ptr<const Texture>{});
  GUI::DrawTexture(Rect{0, 0, 10, 10}, "splash");
  gui.EndPass();
  // Three calls but two commands, as the null handle adds none. ASSERT stops the test before the
  // indexing below can run past the end.
  ASSERT_EQ(gui.Commands().size(), 2u);
  std::vector<std::string> drawn{gui.Commands()[0].texture, gui.Commands()[1].texture};
  // Sorted so that the order of the commands does not matter; capital T comes before small s.
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<std::string>{"Textures/AdventureScreens/Wide", "splash"}));
  gui.Reset();
}

}  // namespace
