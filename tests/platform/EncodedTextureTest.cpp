/*
 * Checks how PNG and JPEG bytes become textures, first straight from memory and then through
 * Resources::LoadAsync in a running test engine. The pictures are generated with stb_image_write
 * and, for the refusal cases, cut short, overwritten or given false sizes in their headers. The
 * asynchronous tests share a fixture that writes files to a temporary folder and drains
 * MainThreadDispatcher once a frame; each test then advances frames and watches the request.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstddef>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"
#include "platform/os/Dispatcher.h"
#include "PlatformTestSupport.h"
#include "support/TestEngine.h"

using namespace platform;

namespace {

// stb_image_write hands over its output in pieces, so this appends instead of assigning. The
// context is the std::string whose address the caller passed.
void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Produces tightly packed RGBA rows in which red flips between 0 and 255 and blue is its opposite.
// The first two pixels therefore have red 0 and 255, which the span check below relies on.
std::vector<std::uint8_t> Checker(int w, int h) {
  std::vector<std::uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Four bytes per pixel: in a picture 4 wide, x = 1, y = 1 starts at (1 * 4 + 1) * 4 = 20.
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      const std::uint8_t v = ((x + y) % 2) ? 255 : 0;
      rgba[i] = v;
      rgba[i + 1] = 64;
      rgba[i + 2] = static_cast<std::uint8_t>(255 - v);
      rgba[i + 3] = 255;
    }
  }
  return rgba;
}

std::string Png(int w, int h) {
  std::string out;
  const auto rgba = Checker(w, h);
  // The last argument is the row stride in bytes.
  stbi_write_png_to_func(Append, &out, w, h, 4, rgba.data(), w * 4);
  return out;
}

std::string Jpeg(int w, int h) {
  std::string out;
  const auto rgba = Checker(w, h);
  // The last argument is the quality. JPEG is lossy, so the tests compare only the sizes of these
  // pictures, not their pixels.
  stbi_write_jpg_to_func(Append, &out, w, h, 4, rgba.data(), 90);
  return out;
}

// Overwrites four existing bytes, most significant first as PNG stores them, so at + 3 must lie
// inside the string. 2049 (0x801) becomes 00 00 08 01.
void PutBigEndian(std::string& s, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}

TEST(EncodedTexture, PngAndJpegBytesBecomeATextureOfTheirSize) {
  for (const auto& [name, bytes, w, h] : {std::tuple{"png", Png(512, 256), 512, 256}, std::tuple{"jpeg", Jpeg(30, 70), 30, 70}}) {
    const auto texture = Texture::FromEncodedBytes(bytes);
    ASSERT_TRUE(texture) << name;
    EXPECT_EQ(texture->width(), w) << name;
    EXPECT_EQ(texture->height(), h) << name;
    EXPECT_EQ(texture->pixels().size(), static_cast<size_t>(w) * static_cast<size_t>(h) * 4) << name;
    // Drawn by its path like any made picture while it is held.
    EXPECT_EQ(Texture::FindMade(texture->path()), texture) << name;
  }
  const std::string png = Png(4, 2);
  const auto* begin = reinterpret_cast<const std::byte*>(png.data());
  const auto fromSpan = Texture::FromEncodedBytes(std::span<const std::byte>(begin, png.size()));
  ASSERT_TRUE(fromSpan);
  EXPECT_EQ(fromSpan->pixels()[0], 0);  // the first pixel of the checker
  // Index 4 is the red byte of the second pixel; PNG is lossless, so the exact value survives.
  EXPECT_EQ(fromSpan->pixels()[4], 255);
}

TEST(EncodedTexture, TheHeaderReadersAgreeWithTheFiles) {
  int w = 0, h = 0;
  EXPECT_TRUE(Texture::ReadJpegSize(Jpeg(33, 17), w, h));
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 17);
  EXPECT_FALSE(Texture::ReadJpegSize(Png(3, 3), w, h));
  EXPECT_FALSE(Texture::ReadPngSize(Jpeg(3, 3), w, h));
  // The length is passed explicitly because the bytes include zeros, where a plain literal would
  // end.
  EXPECT_FALSE(Texture::ReadJpegSize(std::string("\xff\xd8\xff\xda\x00\x02", 6), w, h));  // scan before any frame
  EXPECT_FALSE(Texture::ReadJpegSize(std::string("\xff\xd8\xff\xe0\x00", 5), w, h));      // cut short
}

TEST(EncodedTexture, APictureOverTheSideLimitIsRefusedFromItsHeaderAlone) {
  // Headers that claim a huge picture, with no pixel data behind them: a
  // decoder would fail on them, but they must be refused before any decoding.
  std::string png = Png(8, 8);
  // A PNG opens with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so the width is at 16 and the height at 20. 2049 is one past the limit.
  PutBigEndian(png, 16, 2049);
  std::string tall = Png(8, 8);
  PutBigEndian(tall, 20, 40000);
  std::string jpeg = Jpeg(8, 8);
  // Starts after the two-byte start marker. From the FF C0 marker, two bytes of length and one of
  // precision follow, so the height is at i + 5 and i + 6: 0x0B * 256 + 0xB8 = 3000.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {  // the frame header's height field
    if (static_cast<unsigned char>(jpeg[i]) == 0xFF && static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
      jpeg[i + 5] = static_cast<char>(0x0B);  // 3000 rows
      jpeg[i + 6] = static_cast<char>(0xB8);
      break;
    }
  }
  int w = 0, h = 0;
  // Confirms that the patch landed in the field the reader uses before the refusal is tested.
  ASSERT_TRUE(Texture::ReadJpegSize(jpeg, w, h));
  ASSERT_EQ(h, 3000);
  testsupport::LogRecord log;
  for (const std::string& bytes : {png, tall, jpeg}) EXPECT_FALSE(Texture::FromEncodedBytes(bytes));
  EXPECT_TRUE(log.AnyContains("no side may exceed 2048"));
  // The limit itself is allowed.
  EXPECT_TRUE(Texture::FromEncodedBytes(Png(2048, 1)));
}

TEST(EncodedTexture, BytesThatAreNoPictureOrDoNotDecodeGiveNone) {
  std::string cut = Png(16, 16);
  cut.resize(cut.size() / 2);
  std::string corrupt = Png(16, 16);
  // The signature and header chunk occupy bytes 0 to 32 and stay intact, so the size still reads
  // as 16 by 16 and the failure has to come later, from decoding.
  for (size_t i = 40; i < corrupt.size(); ++i) corrupt[i] = static_cast<char>(i * 7);
  const std::string gif = "GIF89a\x01\x00\x01\x00\x00\x00\x00;";
  for (const std::string& bytes : {std::string(), std::string("not a picture"), cut, corrupt, gif}) {
    EXPECT_FALSE(Texture::FromEncodedBytes(bytes)) << bytes.size();
  }
}

class LoadAsyncTest : public ::testing::Test {
 protected:
  LoadAsyncTest() : t(folder.path()) {
    std::filesystem::create_directories(folder / "Textures/News");
    std::ofstream(folder / "Textures/News/Longship.png", std::ios::binary) << Png(512, 256);
    // The JSON beside the picture, under the same base name, supplies its settings; the delivered
    // texture must report Clamp.
    std::ofstream(folder / "Textures/News/Longship.json") << R"({"wrapMode": "Clamp"})";
    std::ofstream(folder / "Textures/Broken.png", std::ios::binary) << "no picture here";
    // Follows the writes because the engine member was built before these files existed.
    Resources::Refresh();
    MainThreadDispatcher::Clear();
    // As the game does: queued main-thread work runs once a frame.
    t.engine().AddPhaseHook(Engine::Phase::AfterUpdate, [] { MainThreadDispatcher::RunPending(); });
  }
  // Drops leftover actions so the static queue does not carry them into the next test. The body
  // runs before the members are destroyed, so the engine still exists at this point.
  ~LoadAsyncTest() override { MainThreadDispatcher::Clear(); }

  // The order of these two members matters: t is constructed from the folder's path, and it is
  // destroyed before the folder.
  testsupport::TempFolder folder;
  kelvard::test::TestEngine t;
};

TEST_F(LoadAsyncTest, AShippedTextureArrivesOnALaterFrameWithItsSizeAndSettings) {
  std::shared_ptr<const Texture> delivered;
  int calls = 0;
  const auto request = Resources::LoadAsync("News/Longship", [&](std::shared_ptr<const Texture> tex) {
    delivered = std::move(tex);
    ++calls;
  });
  EXPECT_FALSE(request->isDone());  // never inside the call
  // The number of frames a load takes is not fixed, so this waits for the condition and uses 600
  // only as an upper bound.
  ASSERT_TRUE(t.RunUntil([&] { return request->isDone(); }, 600));
  // A counter rather than a flag, so a second delivery would show.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(delivered);
  EXPECT_EQ(request->asset(), delivered);
  EXPECT_EQ(delivered->width(), 512);
  EXPECT_EQ(delivered->height(), 256);
  EXPECT_EQ(delivered->wrapMode(), TextureWrapMode::Clamp);
  // The same texture as a plain load: one per path.
  EXPECT_EQ(Resources::LoadTexture("News/Longship"), delivered);
  // The texture is already held here, yet the request still finishes on a later frame, so callers
  // have one order of events to handle.
  const auto again = Resources::LoadAsync("News/Longship");
  EXPECT_FALSE(again->isDone());
  ASSERT_TRUE(t.RunUntil([&] { return again->isDone(); }, 60));
  EXPECT_EQ(again->asset(), delivered);
}

TEST_F(LoadAsyncTest, APathThatNamesNoPictureIsDoneWithNone) {
  // A missing file, a file that does not decode, a path that climbs out, an empty path and an
  // absolute path end alike: the request is done and the callback runs with null, so a waiting
  // caller is not left hanging.
  for (const char* path : {"News/Missing", "Broken", "../outside", "", "/etc/passwd"}) {
    bool called = false;
    const auto request = Resources::LoadAsync(path, [&](std::shared_ptr<const Texture> tex) {
      called = true;
      EXPECT_FALSE(tex) << path;
    });
    ASSERT_TRUE(t.RunUntil([&] { return request->isDone(); }, 600)) << path;
    EXPECT_TRUE(called) << path;
    EXPECT_FALSE(request->asset()) << path;
  }
}

TEST_F(LoadAsyncTest, ACancelledLoadNeverFinishes) {
  bool called = false;
  const auto request = Resources::LoadAsync("News/Longship", [&](std::shared_ptr<const Texture>) { called = true; });
  // Cancelled before a frame has run, so the callback had no chance to fire.
  request->Cancel();
  t.RunFrames(30);
  // isDone stays false after a cancel, so a loop that waits on isDone alone would not end; it has
  // to look at cancelled() as well.
  EXPECT_FALSE(request->isDone());
  EXPECT_FALSE(called);
  EXPECT_TRUE(request->cancelled());
}

}  // namespace
