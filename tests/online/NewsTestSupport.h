#pragma once

#include <string>
#include <vector>

#include "career/AdventureManager.h"
#include "core/CoreTestSupport.h"
#include "online/GameApiTestSupport.h"
#include "online/PriorityMessage.h"
#include "online/PriorityMessageManager.h"
#include "online/PriorityMessageView.h"
#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Image.h"
#include "platform/gui/Text.h"

namespace kelvard::test {

// A loaded player standing at home, and the shipped news panel (the manager
// with its canvas and view) on a persistent object, as the game manager has it.
class NewsTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    RunDispatcherEachFrame(*engine_);
    engine_->RunFrames(3);
    AdventureManager::EnsureInstance();
    m_.player->playerData->playerState = PlayerData::State::Home;
    BeforeNews();
    news_ = platform::GameObject::Instantiate("UI/NewsPanel");
    ASSERT_NE(news_, nullptr);
    platform::GameObject::DontDestroyOnLoad(*news_);
    engine_->RunFrames(1);
    ASSERT_NE(Manager(), nullptr);
  }

  // What the game manager creates before the news panel.
  virtual void BeforeNews() {}

  PriorityMessageManager* Manager() { return PriorityMessageManager::Instance(); }
  PriorityMessageView& View() { return *Manager()->view; }
  bool PanelShown() { return Manager()->view && View().gameObject().activeInHierarchy(); }

  static PriorityMessage Message(std::string id, PriorityMessage::Priority priority = PriorityMessage::Priority::Default) {
    PriorityMessage m;
    m.id = id;
    m.title = "Title " + id;
    m.message = "Text of " + id;
    m.priority = priority;
    return m;
  }
  static PriorityMessage Reward(std::string id, std::string amount) {
    PriorityMessage m = Message(std::move(id));
    m.actionType = PriorityMessage::ActionType::EpicPoints;
    m.actionData = std::move(amount);
    m.actionText = "Collect";
    return m;
  }
  // A list as a fetch delivers it: fixed up against the saved ids and ordered.
  void Deliver(std::vector<PriorityMessage> list) {
    Manager()->Deliver(PriorityMessageManager::PrepareMessages(std::move(list), Manager()->ReadMessageIds,
                                                                Manager()->ConsumedActionIds));
  }
  int epic() const { return m_.player->playerData->epicPoints; }
  bool Shown(const platform::Ref<platform::Button>& b) { return b && b->gameObject().activeInHierarchy(); }

  Managers m_;
  platform::GameObject* news_ = nullptr;
};

}  // namespace kelvard::test
