// The cost of saving and loading the game against the disk's own cost: one
// full save (rebuild, text, encryption, durable store write) and one full
// load (read, verification, parse, hand-out to the live objects) of a long
// life, next to a plain write + fsync of as many bytes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "career/GenericOpponent.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameSaveState.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/TotalStats.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/os/Config.h"
#include "platform/os/Paths.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "rules/EquipmentPersistentData.h"

namespace {

using namespace kelvard;

// The numbered perks and items are there for their bulk in the save. They go straight into the
// lists, and perkCount sets the size: 40 for the player's own character, 20 for each cached
// opponent.
std::shared_ptr<CharacterData> Warrior(int id, int perkCount) {
  auto c = std::make_shared<CharacterData>();
  c->id = id;
  c->name = "Hallbjorn the Unbending " + std::to_string(id);
  c->genericKey = "_warrior_veteran_bearclan";
  c->level = 14;
  for (int i = 0; i < perkCount; ++i) c->perks.push_back("perk_of_the_long_road_" + std::to_string(i));
  for (int i = 0; i < 24; ++i) c->equipment.push_back("item_from_the_far_markets_" + std::to_string(i));
  c->selectedEquipment = {"axe_bearded", "shield_bear_color", "helmet_norman", "beard_mighty", "boots_fur"};
  c->availableSkins = {"warrior_plain", "warrior_red", "warrior_bear"};
  c->aging = 5;
  c->wounds = 2;
  c->isAlive = true;
  return c;
}

// A life of many seasons: hundreds of tags, memories, choices and
// adventures, and a full cache of opponents.
struct LongLife {
  // The order matters: directory and paths first, then the settings store and its keys, then the
  // engine and the game's components, and only then the load, the filling and the first save.
  LongLife() {
    // A random suffix gives each run its own directory, so runs do not share a store and the
    // destructor can delete the whole tree.
    dir = std::filesystem::temp_directory_path() / ("kelvard-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    platform::Debug::SetEcho(false);
    platform::Config::SetCurrent(platform::Config{});
    platform::Paths::SetDataDir(dir);
    platform::PlayerSettings::Open(dir / "settings.db");
    std::array<uint8_t, 32> cipher{}, naming{};
    for (std::size_t i = 0; i < cipher.size(); ++i) {
      // The cast keeps the low byte: at i = 20 the first formula gives 261, which is stored as 5.
      // The keys come out the same in every run.
      cipher[i] = static_cast<uint8_t>(i * 13 + 1);
      naming[i] = static_cast<uint8_t>(i * 29 + 7);
    }
    platform::EncryptedSettings::SetKeys(cipher, naming);

    engine = std::make_unique<platform::Engine>();
    engine->SetBackend(&backend);
    auto& manager = platform::GameObject::Create("GameManager");
    manager.AddComponent<Game>();
    manager.AddComponent<SaveManager>();
    controller = &manager.AddComponent<PlayerController>();
    player = &manager.AddComponent<Player>();
    Player::Load();

    // Taken after Player::Load, so that the values below go into the career data that is live once
    // loading is done.
    auto& career = *controller->careerData;
    // Cycles through the tag values 1 to 34 and never uses 0; 600 entries repeat each tag 17 or 18
    // times.
    for (int i = 0; i < 600; ++i) career.tags.push_back(static_cast<Adventure::Tag>(1 + i % 34));
    for (int i = 0; i < 300; ++i) career.memories.push_back("MEMORY_OF_A_HARD_WINTER_" + std::to_string(i));
    for (int i = 0; i < 800; ++i) career.choices.push_back(1000 + i);
    for (int i = 0; i < 200; ++i) career.adventures.push_back(i);
    // Eight kinds of hunt, five times each, make 40 AddHunt calls.
    for (const char* hunt : {"Bear", "Stag", "Fishing", "Beaver", "Tier1", "Tier2", "Tier3", "ThickwoodTier1"}) {
      for (int n = 0; n < 5; ++n) career.AddHunt(hunt);
    }
    career.SetRegionPosition(RegionId::Home, {1.5f, 0, -3.25f});
    career.SetRegionPosition(RegionId::Thickwood, {12.0f, 0.5f, 7.75f});
    career.glory = 48211;
    career.money = 3120;
    controller->characterData = Warrior(88, 40);
    player->totalStats->gamesStarted = 88;
    for (int i = 0; i < 60; ++i) player->totalStats->purchases.push_back("epic_points_c_3");

    for (int i = 0; i < 6; ++i) {
      GenericOpponent::AddOpponentToList(OpponentContainer(100 + i, "_warrior_veteran", Warrior(900 + i, 20)));
    }
    for (int i = 0; i < 120; ++i) EquipmentPersistentData::Unlock("unlocked_item_" + std::to_string(i));
    // Promo codes and achievements are set on the save record itself, not on the live objects. The
    // save that follows puts the whole life into storage, so BM_FullLoad finds something to read
    // even when it is run alone.
    auto save = SaveManager::LocalSave();
    for (int i = 0; i < 60; ++i) save->consumedPromoCodes.consumed.push_back("CODE" + std::to_string(i));
    save->completedAchievements = "1;2;5;6;7;8;9;10;11;15;16;17;18;28;29";
    SaveManager::Save(false);
  }

  // The engine is reset by hand because, as a member, it would otherwise outlive this body and be
  // torn down after the store is closed and the directory removed. The error_code overload keeps a
  // failed removal from throwing out of a destructor.
  ~LongLife() {
    engine.reset();
    platform::PlayerSettings::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  platform::HeadlessBackend backend;
  std::unique_ptr<platform::Engine> engine;
  PlayerController* controller = nullptr;
  Player* player = nullptr;
};

// Built on the first call and shared by the benchmarks of this program, so the set-up is paid once
// and outside their loops. Changes carry over: the money that BM_FullSave adds is still there for
// those that run later.
LongLife& Life() {
  static LongLife life;
  return life;
}

void BM_FullSave(benchmark::State& state) {
  auto& life = Life();
  for (auto _ : state) {
    ++life.controller->careerData->money;  // a changed game, so every save writes
    SaveManager::Save(false);
  }
  // Multiplies the size of the last save by the iterations. This is very slightly off when the
  // money gains a digit on the way, as from 9999 to 10000.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(SaveManager::saveGameJsonTemp()->size()));
  state.counters["save_bytes"] = static_cast<double>(SaveManager::saveGameJsonTemp()->size());
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond);

// The parts of a save on their own: the record's text, and the encrypted
// store's write of it (encryption, SQLite, the commit's sync).
void BM_SaveText(benchmark::State& state) {
  Life();
  // The record is fetched once, outside the loop, so only the making of the text is timed.
  const auto record = SaveManager::LocalSave();
  for (auto _ : state) benchmark::DoNotOptimize(record->ToJson());
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond);

void BM_StoreText(benchmark::State& state) {
  Life();
  std::string text = SaveManager::LocalSave()->ToJson();
  for (auto _ : state) {
    // Swapping one character for another keeps the length constant, so each write stores the same
    // amount. The store takes the text as a plain string, so it need not remain valid JSON.
    text.back() = text.back() == '}' ? ' ' : '}';  // a changed value every time
    if (!platform::EncryptedSettings::SetString("bench_store_text", text)) {
      state.SkipWithError("the store refused the text");
      break;
    }
  }
}
BENCHMARK(BM_StoreText)->Unit(benchmark::kMillisecond);

void BM_FullLoad(benchmark::State& state) {
  auto& life = Life();
  for (auto _ : state) {
    // Without this the load could be served from the save already held in memory.
    SaveManager::SetSaveGameTemp(nullptr);  // the next use reads storage again
    Player::Load();
    benchmark::DoNotOptimize(life.controller->careerData.get());
  }
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond);

void BM_PlainWriteFsync(benchmark::State& state) {
  auto& life = Life();
  // As long as the save's JSON text, which makes the two timings comparable.
  const std::string bytes(SaveManager::LocalSave()->ToJson().size(), 'x');
  const std::string file = (life.dir / "plain.bin").string();
  for (auto _ : state) {
    // O_TRUNC empties the same file on each pass, so it does not grow with the iterations.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    // The result is checked only after the sync and the close, so the descriptor is released on
    // the error path too. A failed write returns -1, which also differs from the size and ends the
    // run.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::fsync(fd);
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size())) {
      state.SkipWithError("short write");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
