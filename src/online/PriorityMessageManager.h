#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/AdventureManager.h"
#include "online/PriorityMessage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class Canvas;
struct Scene;
namespace net {
class WebOperation;
struct WebRequest;
}  // namespace net
}  // namespace platform

namespace kelvard {

class PriorityMessageView;
class Player;

// The news messages of the game API: fetches the list when a region scene
// loads (at most once every 500 s) and when the cloud identity changes, marks
// what the player read or used, hides and orders the messages, opens the most
// pressing one by itself when the player stands idle at home, and keeps the
// read and used ids in the saved game. Lives on the game manager, so it
// survives scene loads; a second copy removes its own object.
class PriorityMessageManager : public platform::Component {
 public:
  static constexpr const char* readMessagesKey = "readPriorityMessages";
  static constexpr const char* consumedActionsKey = "consumedActions";
  static constexpr float minTimeBetweenLoads = 500.0f;

  // Raised after each delivered fetch with the new list.
  static inline platform::Event<const std::vector<PriorityMessage>&> MessagesChanged;

  platform::Ref<PriorityMessageView> view;
  platform::Ref<platform::Canvas> canvas;
  std::vector<PriorityMessage> messages;
  std::vector<std::string> ReadMessageIds;
  std::vector<std::string> ConsumedActionIds;
  // Real time since start at which the last fetch began.
  float lastLoaded = -1000.0f;
  platform::RoutineHandle loadRoutineHandle = 0;

  static PriorityMessageManager* Instance() { return instance_.get(); }

  int MessageCount() const { return static_cast<int>(messages.size()); }
  // Messages neither read nor of Low priority.
  int UnreadMessageCount() const;
  int CurrentMessageIndex = 0;
  bool IsOpen = false;

  void UpdateMessages();
  void ShowPriorityMessageIfAppropriate();
  void ShowDefaultMessage();
  void ShowMessage(PriorityMessage& message);
  void NextMessage();
  void PreviousMessage();
  void SetMessageRead(PriorityMessage& message);
  void AddMessage(PriorityMessage message);
  static std::vector<PriorityMessage> FilterHidden(std::vector<PriorityMessage> list);

  // What a delivered reply becomes: each message fixed up against the read
  // and used ids, hidden ones dropped, the rest ordered (read ones first,
  // then by priority from the highest value down, ties in reply order).
  static std::vector<PriorityMessage> PrepareMessages(std::vector<PriorityMessage> list,
                                                      const std::vector<std::string>& readIds,
                                                      const std::vector<std::string>& consumedIds);
  // The request of a fetch: the form post without a verified account or a
  // usable identity id, else the identity's GET.
  static platform::net::WebRequest MessagesRequest(bool verified, const std::string& identityId);
  // Whether an identity id can stand as one path segment of the address.
  static bool IsUsableIdentity(const std::string& identityId);

  // The saved lists.
  void InitSyncV2();
  void InitSyncV1();
  static void MigrateSaveManager();

  void HandleMessageViewClosed(PriorityMessageView& panel);
  void HandleActionConsumed(PriorityMessage& message);
  void HandleLoadHome();
  // A fetched list arrives: it replaces the current one (the panel, when
  // open, stays on a message of the new list), then MessagesChanged.
  void Deliver(std::vector<PriorityMessage> list);

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine LoadMessages();
  void CloseView();
  void SetCanvasEnabled(bool enabled);
  bool ViewActive() const;

  std::shared_ptr<platform::net::WebOperation> request_;
  platform::EventSubscription<PriorityMessageView&> viewClosed_;
  platform::EventSubscription<PriorityMessage&> actionConsumed_;
  platform::EventSubscription<> loadHome_;
  platform::EventSubscription<AdventureManager::State> adventureState_;
  platform::EventSubscription<> syncConflicted_;
  platform::EventSubscription<> identityChanged_;
  platform::EventSubscription<const platform::Scene&> sceneLoaded_;
  bool duplicate_ = false;

  static inline platform::Ref<PriorityMessageManager> instance_;
};

}  // namespace kelvard
