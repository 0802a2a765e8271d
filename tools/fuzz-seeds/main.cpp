// Writes the seed files of tests/fuzz/corpus that the game itself produces:
// a saved-game record, a graveyard file, slot and string files of the older
// format, cloud copies, an encrypted value and a fresh config. The shipped
// data (perks, skins, scenes) is copied by hand, as it is already a file.
//
//   fuzz-seeds OUT_DIR     (OUT_DIR/<target>/<name>)

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/CharacterMemory.h"
#include "core/GameSaveState.h"
#include "core/SaveManagerLegacy.h"
#include "platform/crypto/Crypto.h"
#include "platform/json/Json.h"
#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfString.h"
#include "platform/os/Config.h"
#include "platform/os/Paths.h"
#include "platform/services/cloud/FolderCloudStore.h"

namespace fs = std::filesystem;
using namespace kelvard;

namespace {

// Set once by main before the writers run; Put builds each path from it.
fs::path outDir;

// Missing folders are created, and a file of the same name is replaced, so the program can be run
// again over an existing corpus. Binary mode keeps the bytes exactly as they were given.
void Put(const std::string& target, const std::string& name, std::string_view bytes) {
  const fs::path file = outDir / target / name;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
}
// Views the vector's bytes without copying them; the view is used only during the call, while the
// vector is alive.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  Put(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Builds a filled-in character and career for the saved-game and graveyard seeds. Only the name
// and the glory vary; the other fields are set to fixed values, and the glory also goes into the
// title. Each call makes new objects, so lives do not share data.
std::pair<std::shared_ptr<CharacterData>, std::shared_ptr<CareerData>> Life(const std::string& name, int glory) {
  auto character = std::make_shared<CharacterData>();
  auto career = std::make_shared<CareerData>();
  character->name = name;
  character->id = 7;
  character->level = 9;
  character->aging = 3;
  character->clan = Clan::Bear;
  character->religion = Religion::Pagan;
  character->gender = Gender::Female;
  character->model = "female_b";
  character->perks = {"bear_clan", "berserker"};
  character->selectedEquipment = {"iron_helmet", "broadaxe"};
  career->glory = glory;
  career->victories = 12;
  career->money = 321;
  career->memories = {"MIKLAGARD", "TRIBAL_KING"};
  career->defeatedReligions = {2, 0, 5};
  career->title = LifeTitle("the Unbowed", glory);
  return {character, career};
}

// Writes one record as the constructor leaves it and one with a life, statistics, equipment and
// read messages filled in, so the seeds cover both sparse and full input.
void SaveRecords() {
  GameSaveState fresh;
  Put("save_record", "new-record.json", fresh.ToJson());
  GameSaveState lived;
  lived.guid = "5d1b6a02-8f0c-4e57-9f40-2b8f1c2d9e11";
  auto [character, career] = Life("Sigrun", 4200);
  lived.characterData = character;
  lived.careerData = career;
  lived.totalStats->deaths = 3;
  lived.totalStats->victories = 40;
  lived.persistentEquipment.equipment = {"axe_crude", "iron_helmet"};
  lived.readMessages.read = {"welcome"};
  lived.lastDevice = "desktop";
  Put("save_record", "lived-record.json", lived.ToJson());
}

// Collects three lives in one JSON object under the keys "0", "1" and "2", and wraps its text as
// an NRBF string. The same bytes go to two targets: one gets them as a graveyard, the other as a
// plain string that happens to be long.
void Graveyard() {
  platform::Json object = platform::Json::object();
  const std::array<std::pair<const char*, int>, 3> lives = {{{"Sigrun", 4200}, {"Halvard", 900}, {"Eydis", 12000}}};
  for (std::size_t n = 0; n < lives.size(); ++n) {
    auto [character, career] = Life(lives[n].first, lives[n].second);
    CharacterMemory memory(character, career);
    memory.Glory = lives[n].second;
    object[std::to_string(n)] = memory.ToFileValue();
  }
  const auto file = platform::nrbf::WriteString(platform::json::Dump(object));
  Put("graveyard", "three-lives", file);
  // Here the wrapped text is an empty JSON object, while the last seed below wraps a text of no
  // characters at all.
  Put("graveyard", "empty", platform::nrbf::WriteString("{}"));
  Put("nrbf_string", "graveyard-text", file);
  // The accented letter takes two bytes in UTF-8, so this text has 23 characters but 24 bytes,
  // which matters to a reader that goes by a length prefix.
  Put("nrbf_string", "plain-text", platform::nrbf::WriteString("Sigrún of the Bear clan"));
  Put("nrbf_string", "empty-text", platform::nrbf::WriteString(""));
}

// Writes three slots: an untouched one, one with entries in its dictionaries and a checksum, and
// one with two dictionaries missing altogether.
void Slots() {
  using namespace platform::nrbf;
  Put("nrbf_slot", "new-slot.sav", WriteLegacySlot(LegacySlot{}));
  LegacySlot slot;
  slot.booleans = LegacyDictionary<bool>{{"tutorial_done", true}, {"muted", false}};
  // The values include a negative number that does not fit 16 bits.
  slot.integers = LegacyDictionary<int32_t>{{"alpha1", 7}, {"alpha2", -40000}, {"glory", 123456}};
  slot.floats = LegacyDictionary<float>{{"home--x", 1.5f}, {"home--y", -0.25f}};
  slot.vector3s = LegacyDictionary<platform::Vector3>{{"camp", {1, 2, 3}}, {"ship", {-4.5f, 0, 9}}};
  // "nullk" is present with no value, which differs from both an absent key and an empty text.
  slot.strings = LegacyDictionary<std::optional<std::string>>{
      {"equipment_persistence", "axe|shield"}, {"nullk", std::nullopt}, {"name", "Sigrún"}};
  // Computed from the slot after its dictionaries are filled; an entry changed later would leave
  // the checksum out of step with the contents.
  slot.checksum = LegacySlotChecksum(slot, "salt");
  Put("nrbf_slot", "lived-slot.sav", WriteLegacySlot(slot));
  LegacySlot sparse;
  // reset() removes the dictionary itself, not just its entries.
  sparse.floats.reset();
  sparse.vector3s.reset();
  sparse.integers = LegacyDictionary<int32_t>{{"Level", 3}};
  Put("nrbf_slot", "sparse-slot.sav", WriteLegacySlot(sparse));
}

// Encodes the same two records twice, once as the service's copy and once as the device's. The two
// states carry different fields around the records: the service's has its own modification time
// and author, the device's an identity and the last sync.
void Cloud() {
  using Clock = std::chrono::system_clock;
  // A fixed time, so the seeds do not change from run to run. It lies 123 ms past a whole second,
  // so the encoders also get a fraction to deal with.
  const Clock::time_point t(std::chrono::milliseconds(1767225600123));
  platform::CloudRecord record;
  record.key = "GameState";
  record.value = R"({"guid":"5d1b6a02"})";
  record.syncCount = 4;
  record.lastModified = t;
  // Three minutes before lastModified, so the two times in the record differ.
  record.deviceLastModified = t - std::chrono::minutes(3);
  record.lastModifiedBy = "0b8e6a3c-7d1f-4b2a-9c55-1e2f3a4b5c6d";
  // Copied once the first record is complete, so it shares the sync count, times and author. It
  // then loses its value and is marked as modified, which gives the seeds a record without a value
  // beside an ordinary one.
  platform::CloudRecord removed = record;
  removed.key = "LastSynced";
  removed.value.reset();
  removed.isModified = true;

  platform::RemoteDatasetState remote;
  remote.generation = "3f1c";
  remote.syncCount = 4;
  remote.creationDate = t - std::chrono::hours(48);
  remote.lastModified = t;
  remote.lastModifiedBy = record.lastModifiedBy;
  remote.records = {record, removed};
  Put("cloud_record", "service-copy.json", platform::FolderCloudStore::EncodeRemote(remote));

  platform::LocalDatasetState local;
  local.identityId = "eu-west-1:6a8d";
  local.generation = "3f1c";
  local.lastSyncCount = 4;
  local.lastSyncTime = t;
  local.creationDate = t - std::chrono::hours(48);
  local.records = {record, removed};
  Put("cloud_record", "device-copy.json", platform::FolderCloudStore::EncodeLocal(local));
}

void Encrypted() {
  // The fuzz target's own key, so its decoder gets past the tag check on these.
  std::array<uint8_t, 32> key{};
  // The bytes run from 1 to 32: key[0] is 1 and key[31] is 32. A change here has to be made in the
  // fuzz target too.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i + 1);
  GameSaveState fresh;
  // One long and one very short plaintext, both under the same key and the same name.
  Put("encrypted_value", "saved-game", platform::AesGcmEncrypt(key, fresh.ToJson(), "GameStateLocal"));
  Put("encrypted_value", "short-value", platform::AesGcmEncrypt(key, "1", "GameStateLocal"));
}

// Lets Config write its own default file in a scratch folder, then reads that file back as text,
// so the seed has the layout the game writes.
void Configs() {
  const fs::path scratch = fs::temp_directory_path() / "kelvard-fuzz-seeds";
  // A file left by an interrupted run would be loaded instead of a new one being written, so the
  // folder is cleared first.
  fs::remove_all(scratch);
  const auto file = scratch / "config.json";
  platform::Config::Load(file);  // written with the defaults and fresh store keys
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The shape of a first start, with made-up keys in place of the generated ones.
  platform::Json j = platform::json::Parse(text);
  // Each replacement is 64 hex digits, or 32 bytes. Being fixed, they give the same seed on each
  // run and keep generated keys out of the corpus.
  j["storeKey"] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
  j["storeVerifyKey"] = "1f1e1d1c1b1a191817161514131211100f0e0d0c0b0a09080706050403020100";
  Put("config", "first-start.json", platform::json::DumpPretty(j));
  Put("config", "keys-missing.json", R"({"gameApiBase":"","supportMail":"help@example.org"})");
  // Removes the file with the generated keys once its text has been used.
  fs::remove_all(scratch);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz-seeds OUT_DIR\n");
    return 2;
  }
  // Must come before the writers, which all go through Put. They do not depend on one another, so
  // their order is free.
  outDir = argv[1];
  SaveRecords();
  Graveyard();
  Slots();
  Cloud();
  Encrypted();
  Configs();
  return 0;
}
