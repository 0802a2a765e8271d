// The seeds are worth fuzzing from only if each loader accepts them: a seed
// refused at its first check teaches the fuzzer nothing about the rest.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/GameSaveState.h"
#include "core/Graveyard.h"
#include "core/SaveManagerLegacy.h"
#include "platform/json/Json.h"
#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfString.h"
#include "platform/services/cloud/FolderCloudStore.h"
#include "platform/gui/GUISkin.h"
#include "targets/FuzzSupport.h"

namespace kelvard::fuzz {
namespace {

const std::filesystem::path kCorpus = std::filesystem::path(KELVARD_FUZZ_DIR) / "corpus";

// A seed that cannot be opened fails the test here without ending it. The function then returns an
// empty string, which goes on to the loader, so the message with target and name tells a missing
// file from a refused one.
std::string Seed(const std::string& target, const std::string& name) {
  std::ifstream in(kCorpus / target / name, std::ios::binary);
  EXPECT_TRUE(in) << target << "/" << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeeds, TheGamesOwnFilesAreAcceptedByTheirLoaders) {
  for (const char* name : {"new-slot.sav", "lived-slot.sav", "sparse-slot.sav"}) {
    // Declared inside the loop so that the reason printed with a refused slot belongs to that slot
    // and not to the one before it.
    std::string error;
    EXPECT_TRUE(platform::nrbf::ReadLegacySlot(Seed("nrbf_slot", name), &error).has_value()) << name << ": " << error;
  }
  EXPECT_EQ(platform::nrbf::ReadString(Seed("nrbf_string", "plain-text")), "Sigrún of the Bear clan");
  EXPECT_NE(GameSaveState::FromJson(Seed("save_record", "lived-record.json"))->guid, "");
  EXPECT_TRUE(platform::FolderCloudStore::DecodeRemote(Seed("cloud_record", "service-copy.json")).has_value());
  EXPECT_TRUE(platform::FolderCloudStore::DecodeLocal(Seed("cloud_record", "device-copy.json")).has_value());
  for (const char* name : {"guiSkin768.json", "guiSkinGlobal.json"}) {
    EXPECT_NO_THROW(platform::GUISkin::FromJson(platform::json::Parse(Seed("gui_skin", name)))) << name;
  }
}

TEST(FuzzSeeds, TheGraveyardSeedIsReadThroughTheGraveyardsOwnFile) {
  // Called for its side effect: the first call makes the scratch folder the data folder, so it has
  // to come before the save path is asked for and the graveyard is read.
  ScratchDir();
  PutFile(SaveManagers::SaveManagerLegacy::GetFullSaveFilePath(Graveyard::kFileName), Seed("graveyard", "three-lives"));
  const Graveyard graveyard;
  EXPECT_FALSE(graveyard.LoadFailed());
  // An ASSERT rather than an EXPECT, because the next line indexes the first life and must not run
  // on an empty list.
  ASSERT_EQ(graveyard.characters.size(), 3u);
  EXPECT_EQ(graveyard.characters[0].Name(), "Sigrun the Unbowed");
}

}  // namespace
}  // namespace kelvard::fuzz
