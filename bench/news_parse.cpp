// What a delivered news reply costs the frame it arrives in: parsing a reply
// of 500 messages, fixing each up against the read and used ids, dropping the
// hidden ones and ordering the rest (goal: at most 4 ms, a quarter of a frame).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "online/PriorityMessage.h"
#include "online/PriorityMessageManager.h"
#include "platform/json/Json.h"

namespace {

// A reply as large as the game API would plausibly send: every field set,
// priorities, flags and actions mixed, texts of a paragraph.
std::string Reply(int count) {
  platform::Json messages = platform::Json::array();
  for (int i = 0; i < count; ++i) {
    messages.push_back({{"id", "news-" + std::to_string(i)},
                        {"title", "Tidings from the fjord, number " + std::to_string(i)},
                        {"message", std::string(240, 'a' + static_cast<char>(i % 26))},
                        {"imageResourcePath", i % 3 == 0 ? "News/longship" : ""},
                        {"imageWebUrl", i % 3 == 1 ? "https://api.kelvard.example/pictures/" + std::to_string(i) + ".png" : ""},
                        {"actionType", i % 3},
                        {"actionData", i % 3 == 1 ? "https://kelvard.example/saga/" + std::to_string(i) : "25"},
                        {"actionText", "Take it"},
                        {"priority", i % 3},
                        {"hideRead", i % 4 == 0},
                        {"hideConsumed", i % 5 == 0},
                        {"actionIsSingleUse", i % 2 == 0},
                        {"trackImpressions", true},
                        {"trackActionClicks", i % 2 == 1}});
  }
  return platform::json::Dump(platform::Json{{"messages", messages}});
}

// A player who has read a third of them and used a tenth.
std::vector<std::string> Ids(int count, int every) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; i += every) ids.push_back("news-" + std::to_string(i));
  return ids;
}

void BM_ParseFilterAndOrderNews(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string reply = Reply(count);
  const auto read = Ids(count, 3);
  const auto consumed = Ids(count, 10);
  for (auto _ : state) {
    auto list = kelvard::PriorityMessageList::Parse(reply);
    auto shown = kelvard::PriorityMessageManager::PrepareMessages(std::move(*list.messages), read, consumed);
    benchmark::DoNotOptimize(shown);
  }
  state.counters["replyBytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_ParseFilterAndOrderNews)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
