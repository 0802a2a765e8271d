// One generated opponent: what a fight choice costs when its template is met
// for the first time (goal on the development machine: at most 0.5 ms).

#include <benchmark/benchmark.h>

#include "career/GenericCharactersAsset.h"
#include "career/GenericOpponent.h"
#include "core/CharacterData.h"
#include "platform/engine/Resources.h"
#include "rules/Perk.h"

namespace {

void BM_GenerateOpponent(benchmark::State& state) {
  platform::Resources::SetRoot(KELVARD_SOURCE_DATA_DIR);
  kelvard::Perk::LoadPerks();
  const auto& templates = kelvard::GenericCharactersAsset::GetInstance().genericOpponents;
  if (templates.empty()) {
    state.SkipWithError("no templates in the shipped data");
    return;
  }
  const int tier = static_cast<int>(state.range(0));
  std::size_t next = 0;
  int victories = 0;
  for (auto _ : state) {
    const auto base = templates[next].GetBaseCharacter();
    next = (next + 1) % templates.size();
    auto opponent = kelvard::GenericOpponent::GetGenericCharacterData(*base, {tier, tier * 4 - 2, ++victories});
    benchmark::DoNotOptimize(opponent);
  }
}
BENCHMARK(BM_GenerateOpponent)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
