#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "DevServer.h"
#include "core/CoreTestSupport.h"
#include "online/ServerMessage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"

namespace kelvard::test {

// The dev server on a free port and the config pointing the game API at it,
// with the network reported reachable.
class GameApiServer {
 public:
  GameApiServer() : server_(std::make_unique<devserver::DevServer>(devserver::DevServerOptions{})) {
    ::setenv("KELVARD_OFFLINE", "0", 1);
    Point();
  }
  ~GameApiServer() { ::unsetenv("KELVARD_OFFLINE"); }

  // The config is reset by each test's set-up; this points it at the server again.
  void Point() const {
    platform::Config::Current().Set("gameApiBase", server_->BaseUrl() + "game/");
    platform::Config::Current().Set("gameApiKey", server_->ApiKey());
  }
  devserver::DevServer& operator*() const { return *server_; }
  devserver::DevServer* operator->() const { return server_.get(); }

 private:
  std::unique_ptr<devserver::DevServer> server_;
};

// Web replies reach the main thread through the dispatcher, which the game's
// loop runs once a frame after Update.
inline void RunDispatcherEachFrame(TestEngine& engine) {
  engine.engine().AddPhaseHook(platform::Engine::Phase::AfterUpdate, [] { platform::MainThreadDispatcher::RunPending(); });
}

// Runs frames until pred holds, giving the web worker real time between
// frames; false after `seconds` of real time.
inline bool RunUntilReal(TestEngine& engine, const std::function<bool()>& pred, double seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    engine.RunFrames(1);
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A message board laid out as the title scene has it; it fetches when it starts.
inline ServerMessage& MakeMessageBoard() {
  auto& root = platform::GameObject::Create("MessageBoard");
  root.SetActive(false);
  const auto child = [&root](const char* name) -> platform::GameObject& {
    auto& o = platform::GameObject::Create(name);
    o.transform().SetParent(&root.transform());
    return o;
  };
  auto& board = root.AddComponent<ServerMessage>();
  board.background = platform::Ref<platform::Renderer>(child("Plate").AddComponent<platform::ModelRenderer>());
  board.textObject = platform::Ref<platform::TextMesh>(child("Text").AddComponent<platform::TextMesh>());
  board.textObject->text = "as laid out";
  board.nextButton = platform::Ref<GenericButton>(child("Next").AddComponent<GenericButton>());
  board.previousButton = platform::Ref<GenericButton>(child("Previous").AddComponent<GenericButton>());
  board.actionButton = platform::Ref<GenericButton>(child("Action").AddComponent<GenericButton>());
  root.SetActive(true);
  return board;
}

}  // namespace kelvard::test
