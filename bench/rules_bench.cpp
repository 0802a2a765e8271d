// The perk catalogue's cost: loading it whole from the shipped data, and
// summing a fully equipped character's perks per effect type (what every
// fight and every price asks for).

#include <benchmark/benchmark.h>

#include <memory>

#include "core/CharacterData.h"
#include "platform/engine/Resources.h"
#include "rules/Equipment.h"
#include "rules/Perk.h"
#include "rules/PerkCatalogue.h"

namespace {

// Has to run before perks are loaded, since the root decides where resources are read from.
void UseShippedData() { platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR); }

void BM_LoadWholeCatalogue(benchmark::State& state) {
  UseShippedData();
  for (auto _ : state) {
    // Reads the catalogue directly in each iteration, so the whole load is paid again every time.
    auto catalogue = kelvard::Perk::GetPerksFromDisk();
    benchmark::DoNotOptimize(catalogue);
  }
}
BENCHMARK(BM_LoadWholeCatalogue)->Unit(benchmark::kMillisecond);

kelvard::CharacterData FullyEquipped() {
  kelvard::CharacterData c;
  for (const char* perk : {"elk_clan", "pagan", "stable", "honor_code", "weak_hearted"}) c.AddPerk(perk);
  c.level = 12;
  // The items must be owned before AutoSelectEquipment runs, as it chooses what to wear from them.
  for (const char* item : {"axe_bearded", "shield_elk", "helmet_norman", "beard_big_blond", "bracelet_1",
                           "necklace_thor"}) {
    c.equipment.push_back(item);
  }
  c.AutoSelectEquipment();
  return c;
}

void BM_SumPerksPerEffectType(benchmark::State& state) {
  UseShippedData();
  // The catalogue is loaded before the character takes its perks by name and before the strengths
  // are summed.
  kelvard::Perk::LoadPerks();
  const auto character = FullyEquipped();
  for (auto _ : state) {
    // The total has no meaning as a number; it ties the results together so that the compiler
    // cannot drop the calls. One iteration makes three calls per effect type, for the character,
    // its equipment perks and its home upgrades, so the reported time is that of a full sweep.
    float total = 0;
    for (int t = 0; t < kelvard::Perk::kEffectTypeCount; ++t) {
      const auto type = static_cast<kelvard::Perk::EffectType>(t);
      total += kelvard::Perk::GetMaximumEffectStrength(type, character);
      total += kelvard::Perk::GetMaximumEffectStrength(type, character.equipmentPerks);
      total += kelvard::Perk::GetMaximumEffectStrength(type, character.homeUpgrades);
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_SumPerksPerEffectType)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
