// The cloud folders' copies are files another program may have replaced: a
// FIFO or a copy nested thousands deep is an unreadable copy, never a hang or
// a crash.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "PlatformTestSupport.h"
#include "platform/crypto/Crypto.h"
#include "platform/services/cloud/FolderCloudStore.h"

namespace platform {
namespace {

using testsupport::TempFolder;

TEST(CloudCopyLimitsTest, AFifoInPlaceOfTheLocalCopyIsUnreadableWithoutWaiting) {
  TempFolder dir;
  FolderCloudStore store(dir / "remote", dir / "local");
  const auto datasets = dir / "local" / Sha1Hex("pool") / "datasets";
  std::filesystem::create_directories(datasets);
  ASSERT_EQ(::mkfifo((datasets / "Game.json").c_str(), 0600), 0);
  const auto load = store.ReadLocal("pool", "Game");
  EXPECT_TRUE(load.found);
  EXPECT_NE(load.problem.find("not a regular file"), std::string::npos) << load.problem;
}

TEST(CloudCopyLimitsTest, CopiesNestedDeeperThanAnyCopyAreUnreadable) {
  const std::string deep = R"({"records": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_FALSE(FolderCloudStore::DecodeRemote(deep).has_value());
  EXPECT_FALSE(FolderCloudStore::DecodeLocal(deep).has_value());
}

}  // namespace
}  // namespace platform
