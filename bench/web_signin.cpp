// A token sign-in against a loopback server that answers as the accounts
// API does: from the call to VarnelAPI::SignInWithAccessToken to its callback
// on the main thread, with the engine running frames as fast as it can in
// between. The median and the 90th percentile of
// the single sign-ins are reported as counters (goal: median at most 2 ms).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "online/VarnelAPI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"

namespace {

class AccountsServer {
 public:
  AccountsServer() {
    server_.Post(".*/signIn", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"errorMessage":"","login":true,"identityId":"eu-west-1:5e1d","token":"eyJraWQiOiJldS13ZXN0LTEx)"
                      R"(In0.bench-identity-token","accessToken":"b7c1f0e2a9d8","id":"1042"})",
                      "application/json");
    });
    // As a real web server does: a reply written in pieces goes out at once
    // instead of waiting for the client's delayed acknowledgement.
    server_.set_tcp_nodelay(true);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~AccountsServer() {
    server_.stop();
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/accounts/"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// The desktop's clock: each frame advances real time by what it really took,
// so the client's time-out counts as it does in the game.
class RealClockBackend final : public platform::Backend {
 public:
  float BeginFrame(platform::InputState&) override {
    const auto now = std::chrono::steady_clock::now();
    const float seconds = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return seconds;
  }
  void Render(platform::Engine&) override {}
  const char* name() const override { return "bench"; }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  return values[index];
}

void BM_TokenSignInOnLoopback(benchmark::State& state) {
  platform::Debug::SetEcho(false);
  AccountsServer server;
  platform::Config config;
  config.Set("accountsApiBase", server.BaseUrl());
  platform::Config::SetCurrent(std::move(config));
  {
    platform::Engine engine;
    RealClockBackend backend;
    engine.SetBackend(&backend);
    engine.AddPhaseHook(platform::Engine::Phase::AfterUpdate, [] { platform::MainThreadDispatcher::RunPending(); });
    engine.CreateObject("GameManager").AddComponent<kelvard::VarnelAPI>();
    engine.RunFrame();

    std::vector<double> micros;
    for (auto _ : state) {
      bool signedIn = false;
      const auto start = std::chrono::steady_clock::now();
      kelvard::VarnelAPI::SignInWithAccessToken(
          "1042", "b7c1f0e2a9d8",
          [&](const std::string& error, const std::optional<kelvard::VarnelLoginResponseModel>& reply) {
            signedIn = error.empty() && reply && reply->login;
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
          });
      const auto size = micros.size();
      while (micros.size() == size) engine.RunFrame();
      if (!signedIn) {
        state.SkipWithError("the sign-in failed");
        break;
      }
    }
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p90_us"] = Percentile(micros, 0.9);
  }
  platform::Config::SetCurrent(platform::Config());
}
BENCHMARK(BM_TokenSignInOnLoopback)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
