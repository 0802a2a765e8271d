#include <gtest/gtest.h>

#include <map>

#include "SaveEdgeTestSupport.h"

namespace kelvard::test {
namespace {

using Varnel::Authentication::Authenticator;

// Two user data folders pointed at one folder "remote": two devices of one
// account, played one after the other, with the embedded cloud client.
class CloudTwoDevicesTest : public SaveEdgeTest {
 protected:
  void SetUp() override {
    SaveEdgeTest::SetUp();
    platform::Config::Current().Set("cloudIdentityPoolId", kTestPool);
    platform::Config::Current().Set("cloudRemoteFolder", remote_.path().string());
    platform::Config::Current().Set("offline", "1");
    succeeded_ = platform::EventSubscription<>(SaveManager::SyncSucceeded, [this] { ++succeeded; });
    conflicted_ = platform::EventSubscription<>(SaveManager::SyncConflicted, [this] { ++conflicted; });
  }

  // Ends the run on the current device and starts one on the device of that folder.
  Managers OnDevice(const std::filesystem::path& folder) {
    engine_.reset();
    ResetRunState();
    ResetEdges();
    platform::PlayerSettings::Close();
    platform::Paths::SetDataDir(folder);
    EXPECT_TRUE(platform::PlayerSettings::Open(folder / "settings.db"));
    return StartRun();
  }

  // Signs the account in and waits until the first merge has decided.
  void SignInAndSettle() {
    const int before = succeeded + conflicted;
    Authenticator::Init();
    Authenticator::AddProvider(account_);
    ASSERT_TRUE(Until([&] { return succeeded + conflicted > before && !SaveManager::IsSyncing(); }));
    engine_->RunFrames(3);
  }

  // A synchronising save, as the game makes after a death, until both sides agree.
  void SaveAndSettle() {
    SaveManager::Save(true);
    ASSERT_TRUE(Until([&] {
      const auto remote = RemoteRecordText();
      return remote && *remote == SaveManager::saveGameJsonTemp().value_or("") && !SaveManager::IsSyncing();
    }));
  }

  std::optional<std::string> RemoteRecordText() const {
    const auto data = SaveManager::GameDataIfOpen();
    return data ? data->Get(SaveManager::saveKey) : std::nullopt;
  }

  TempDir remote_;
  TempDir secondDevice_;
  std::shared_ptr<FakeAccountProvider> account_ = std::make_shared<FakeAccountProvider>();
  int succeeded = 0;
  int conflicted = 0;
  platform::EventSubscription<> succeeded_;
  platform::EventSubscription<> conflicted_;
};

TEST_F(CloudTwoDevicesTest, APlayOnOneDeviceReachesTheOther) {
  // The first device plays a life to its end and saves with the cloud.
  auto a = StartRun();
  SignInAndSettle();
  a.controller->careerData->money = 1234;
  a.controller->characterData->name = "Hallbera";
  a.player->totalStats->deaths = 1;
  a.player->totalStats->totalGlory = 700;
  SaveAndSettle();
  const std::string guid = SaveManager::LocalSave()->guid;
  ASSERT_FALSE(guid.empty());

  // The second device, never played, signs in to the same account.
  auto b = OnDevice(secondDevice_.path());
  EXPECT_EQ(b.controller->careerData->money, CareerData{}.money);
  SignInAndSettle();
  ASSERT_TRUE(Until([&] { return b.controller->careerData->money == 1234; }))
      << "the second device never showed the first device's play";
  EXPECT_EQ(b.controller->characterData->name, "Hallbera");
  EXPECT_EQ(b.player->totalStats->totalGlory, 700);
  EXPECT_EQ(SaveManager::LocalSave()->guid, guid) << "one lineage on both devices";
  EXPECT_GT(conflicted, 0);

  // It plays on: a victory more, and the first device takes that up in turn.
  Until([] { return !SaveManager::IsAwaitingReload(); });
  b.controller->careerData->money = 999;
  b.player->totalStats->victories = 3;
  SaveAndSettle();

  auto again = OnDevice(dataDir());
  EXPECT_EQ(again.controller->careerData->money, 1234) << "the first device starts from its own save";
  SignInAndSettle();
  ASSERT_TRUE(Until([&] { return again.controller->careerData->money == 999; }));
  EXPECT_EQ(again.player->totalStats->victories, 3);

  // Both devices' stored saves now hold the same play.
  const auto first = GameSaveState::FromJson(StoredText());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->careerData->money, 999);
  OnDevice(secondDevice_.path());
  EXPECT_EQ(GameSaveState::FromJson(StoredText())->careerData->money, 999);
}

}  // namespace
}  // namespace kelvard::test
