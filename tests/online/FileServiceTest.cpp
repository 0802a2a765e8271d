/*
 * Checks a picture cache that keeps downloaded images as files, with a table of how long each may
 * stay. Loads run through the real engine loop and a local dev server, so a test starts one, runs
 * frames until a callback comes, and then looks at the files, the table and the server's request
 * count. Age is simulated by moving a file's write time back. Addresses that nothing answers are
 * used where the bytes must come from the cache.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "online/FileService.h"
#include "online/GameApiTestSupport.h"
#include "online/VarnelAPI.h"
#include "platform/engine/Texture.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The picture must be among the shipped data, since the result is dereferenced without a check. It
// measures 512 by 256, which the size test relies on.
std::string ShippedPicture() {
  return *platform::ReadFile(ShippedDataRoot() / "Textures" / "News" / "longship.png");
}

// A PNG whose header claims the size given; its picture data is junk.
std::string PngHeader(int width, int height) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  // The explicit length matters: this text begins with a zero byte, and without the 8 the string
  // would be empty. The length field says 13, for two sizes of four bytes and the five bytes added
  // last.
  png += std::string("\0\0\0\x0dIHDR", 8);
  for (int v : {width, height}) {
    // Sizes are written with the highest byte first, as PNG has them: 4096 becomes 00 00 10 00.
    for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
  }
  // The header's last five bytes, four zeros in the checksum's place, then 64 bytes of junk. The
  // size can be read from this, but no picture can be decoded.
  png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0') + std::string(64, 'x');
  return png;
}

class FileServiceTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Engine();
    // Has to follow the base set-up, which resets the config and with it the address that the
    // server's constructor had entered.
    server_.Point();
    // Without this hook no web reply would reach the main thread, and each download would run into
    // the time limit of RunUntilReal.
    RunDispatcherEachFrame(*engine_);
    service_ = &MakeService();
  }
  // Each service sits on an object of its own, so a test can destroy one and make another to act
  // out a restart.
  FileService& MakeService() {
    auto& object = platform::GameObject::Create("FileService");
    return object.AddComponent<FileService>();
  }
  // Starts a load and runs frames until a callback came.
  struct Outcome {
    std::shared_ptr<const platform::Texture> texture;
    std::string error;
    bool done = false;
  };
  // The callbacks write into a local, so frames are run here until one of them has come. After ten
  // seconds of real time without an answer the expectation fails, and the outcome returned has no
  // texture and no error text.
  Outcome Load(const std::string& url) {
    Outcome out;
    service_->LoadImage(
        url,
        [&out](std::shared_ptr<const platform::Texture> t) {
          out.texture = std::move(t);
          out.done = true;
        },
        [&out](const std::string& e) {
          out.error = e;
          out.done = true;
        });
    EXPECT_TRUE(RunUntilReal(*engine_, [&out] { return out.done; }));
    return out;
  }
  // Only the file changes, not the table's saveTime, because expiry is measured from the file's
  // write time. The file must exist, or setting its time throws.
  static void Age(const std::string& url, std::chrono::hours hours) {
    fs::last_write_time(FileService::GetFilePathFromUrl(url), fs::file_time_type::clock::now() - hours);
  }
  std::string PictureUrl() const { return VarnelAPI::GetKelvardUrl("pictures/beacon-fires.png"); }
  // Requests are counted at the server, so an unchanged number proves that a load was served from
  // the cache.
  std::size_t Downloads() const { return server_->RequestCount(devserver::endpoint::kPictures); }

  GameApiServer server_;
  FileService* service_ = nullptr;
};

TEST_F(FileServiceTest, CacheFilesAreNamedByTheAddressesHashInsideTheCacheFolder) {
  const std::string tricky = "https://pictures.example/?>>>?" + std::string(400, 'a');  // Base64 would hold "/" and run long
  for (const std::string& url : {std::string("https://pictures.example/a.png"), tricky}) {
    const fs::path file = FileService::GetFilePathFromUrl(url);
    EXPECT_EQ(file.parent_path(), dataDir() / "FileServiceImageCache");
    const std::string name = file.filename().string();
    // The name is 64 hex digits for a short address and for one of over 400 characters alike, so
    // neither length nor odd characters can spoil the path.
    EXPECT_EQ(name.size(), 64u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos) << name;
  }
  EXPECT_EQ(FileService::GetFilePathFromUrl("https://a/x"), FileService::GetFilePathFromUrl("https://a/x"));
  // Addresses that differ only in case are different pictures and must not share a file.
  EXPECT_NE(FileService::GetFilePathFromUrl("https://a/x"), FileService::GetFilePathFromUrl("https://a/X"));

  service_->SaveImageToCache(tricky, "bytes", 180);
  EXPECT_TRUE(FileService::FileExistsInCache(tricky)) << "an address of any shape is cached";
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dataDir() / "FileServiceImageCache")) ++files;
  EXPECT_EQ(files, 1u) << "written in one step: no temporary left";
}

TEST_F(FileServiceTest, TheExpiryTableSurvivesARestartAndAnUnreadableOneIsEmpty) {
  service_->SaveImageToCache("https://a/1.png", "one", 180);
  service_->SaveImageToCache("https://a/2.png", "two", 12);
  service_->SaveImageToCache("https://a/2.png", "two again", 500);
  // Saving an address again does not extend its stay: the entry made with 12 hours ignores the
  // later 500.
  EXPECT_FLOAT_EQ(service_->ExpirationData.files.at("https://a/2.png").expirationInHours, 12) << "keeps its first hours";
  platform::GameObject::Destroy(service_->gameObject());
  // A frame passes between the two services, so the second one gets its table from storage and not
  // from a component still alive.
  engine_->RunFrames(1);
  FileService& again = MakeService();
  ASSERT_EQ(again.ExpirationData.files.size(), 2u);
  EXPECT_FLOAT_EQ(again.ExpirationData.files.at("https://a/1.png").expirationInHours, 180);
  const auto saved = again.ExpirationData.files.at("https://a/1.png").saveTime;
  EXPECT_LT(std::chrono::abs(std::chrono::system_clock::now() - saved), 10s);

  // In turn: no JSON, a key without its value, a number where the table belongs, and a save time
  // that is not a time. Each must yield no table at all, not a partly filled one.
  for (const char* stored : {"not json", R"({"files": {"keys": ["a"], "values": []}})", R"({"files": 3})",
                             R"({"files": {"keys": ["a"], "values": [{"saveTime": "yesterday"}]}})"}) {
    EXPECT_FALSE(FileService::FileExpirations::FromJson(stored)) << stored;
  }
}

TEST_F(FileServiceTest, ExpiredPicturesAreSweptAndYoungOnesStay) {
  service_->SaveImageToCache("https://a/old.png", "old", 180);
  service_->SaveImageToCache("https://a/young.png", "young", 180);
  // One hour past the 180 allowed and one hour short of it, so the limit is tested from both
  // sides.
  Age("https://a/old.png", 181h);
  Age("https://a/young.png", 179h);
  EXPECT_TRUE(service_->FileIsExpired("https://a/old.png"));
  EXPECT_FALSE(service_->FileIsExpired("https://a/young.png"));
  EXPECT_TRUE(service_->FileIsExpired("https://a/never-stored.png")) << "no entry counts as expired";
  service_->ClearExpiredFromCache();
  EXPECT_FALSE(FileService::FileExistsInCache("https://a/old.png"));
  EXPECT_FALSE(service_->ExpirationData.files.contains("https://a/old.png"));
  EXPECT_TRUE(FileService::FileExistsInCache("https://a/young.png"));

  // An entry whose file went stays in the table: only files that exist are removed.
  fs::remove(FileService::GetFilePathFromUrl("https://a/young.png"));
  // The entry is seconds old and has 180 hours, so here the missing file alone makes it count as
  // expired.
  EXPECT_TRUE(service_->FileIsExpired("https://a/young.png"));
  service_->RemoveImageFromCache("https://a/young.png");
  EXPECT_TRUE(service_->ExpirationData.files.contains("https://a/young.png"));
}

TEST_F(FileServiceTest, TheFirstLoadDownloadsAndTheSecondReadsTheFile) {
  const auto first = Load(PictureUrl());
  ASSERT_TRUE(first.texture) << first.error;
  EXPECT_GT(first.texture->width(), 0);
  EXPECT_EQ(Downloads(), 1u);
  EXPECT_TRUE(FileService::FileExistsInCache(PictureUrl()));
  EXPECT_FLOAT_EQ(service_->ExpirationData.files.at(PictureUrl()).expirationInHours, 180);

  // 100 of the 180 hours are used up, so the file is still good.
  Age(PictureUrl(), 100h);
  const auto second = Load(PictureUrl());
  ASSERT_TRUE(second.texture) << second.error;
  EXPECT_EQ(Downloads(), 1u) << "read from the cache";

  // Expired: the next load of any address sweeps it, and it is fetched again.
  Age(PictureUrl(), 181h);
  ASSERT_TRUE(Load(PictureUrl()).texture);
  EXPECT_EQ(Downloads(), 2u);
}

TEST_F(FileServiceTest, LoadingKeepsACachedPictureYoung) {
  ASSERT_TRUE(Load(PictureUrl()).texture);
  // Ten hours are left. The load that follows must set the write time to now, or a picture in
  // daily use would still be swept.
  Age(PictureUrl(), 170h);
  ASSERT_TRUE(Load(PictureUrl()).texture);
  const auto touched = fs::last_write_time(FileService::GetFilePathFromUrl(PictureUrl()));
  EXPECT_LT(fs::file_time_type::clock::now() - touched, 1h);
}

TEST_F(FileServiceTest, ACachedFileThatDoesNotDecodeIsDeletedAndOversizedPicturesAreRefused) {
  // Nothing answers these addresses: a load can only come from the cache.
  struct Case {
    const char* url;
    std::string bytes;
  } cases[] = {
      {"https://pictures.invalid/garbage.png", "not a picture at all"},
      {"https://pictures.invalid/wide.png", PngHeader(4096, 16)},
      {"https://pictures.invalid/tall.png", PngHeader(16, 2049)},
  };
  for (const Case& c : cases) {
    // The bytes are put in the cache first, so the load reads them from the file and needs no
    // server.
    service_->SaveImageToCache(c.url, c.bytes, 180);
    const auto out = Load(c.url);
    EXPECT_FALSE(out.texture) << c.url;
    EXPECT_EQ(out.error, FileService::kNotATexture) << c.url;
    EXPECT_FALSE(FileService::FileExistsInCache(c.url)) << c.url;
    // The table entry has to go together with the file, since removal does nothing once the file
    // is missing.
    EXPECT_FALSE(service_->ExpirationData.files.contains(c.url)) << c.url;
  }
  // The same kind of unreachable address with real picture bytes loads, so the refusals above are
  // due to the bytes and not to the address.
  service_->SaveImageToCache("https://pictures.invalid/good.png", ShippedPicture(), 180);
  EXPECT_TRUE(Load("https://pictures.invalid/good.png").texture);
}

TEST_F(FileServiceTest, PictureSizesComeFromTheHeader) {
  EXPECT_EQ(FileService::PictureSize(PngHeader(4096, 16)), (std::pair{4096, 16}));
  EXPECT_EQ(FileService::PictureSize(ShippedPicture()), (std::pair{512, 256}));
  // A JPEG: start, an APP0 segment, then the frame header with height 300 and width 5000.
  const unsigned char bytes[] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 'a',  'b',  0xff,
                                 0xc0, 0x00, 0x11, 0x08, 0x01, 0x2c, 0x13, 0x88};
  const std::string jpeg(reinterpret_cast<const char*>(bytes), sizeof bytes);
  // The APP0 length 00 04 counts its own two bytes and "ab", so the next marker is ff c0. After
  // its length and one more byte come the height, 01 2c = 300, and the width, 13 88 = 5000. Height
  // stands first in the file, but the pair is width, then height.
  EXPECT_EQ(FileService::PictureSize(jpeg), (std::pair{5000, 300}));
  EXPECT_FALSE(FileService::PictureSize("GIF89a"));
  // A start without a frame header has no size, and the search must stop at the end of the bytes.
  EXPECT_FALSE(FileService::PictureSize(std::string("\xff\xd8\xff", 3)));
}

TEST_F(FileServiceTest, DownloadErrorsAndStoppedLoadsCacheNothing) {
  server_->SetFault(std::string(devserver::endpoint::kPictures), devserver::Fault{404});
  const auto failed = Load(PictureUrl());
  EXPECT_FALSE(failed.texture);
  EXPECT_FALSE(failed.error.empty());
  EXPECT_FALSE(FileService::FileExistsInCache(PictureUrl()));

  devserver::Fault slow;
  slow.slowMs = 300;
  server_->SetFault(std::string(devserver::endpoint::kPictures), slow);
  bool called = false;
  const int handle = service_->LoadImage(
      PictureUrl(), [&](std::shared_ptr<const platform::Texture>) { called = true; }, [&](const std::string&) { called = true; });
  engine_->RunFrames(2);
  service_->StopLoading(handle);
  // The condition never holds, so this simply runs frames for 0.6 seconds, twice the server's
  // delay. The reply has time to arrive, and a load that was not really stopped would show itself.
  RunUntilReal(*engine_, [] { return false; }, 0.6);
  EXPECT_FALSE(called);
  EXPECT_FALSE(FileService::FileExistsInCache(PictureUrl()));
}

}  // namespace
}  // namespace kelvard::test
