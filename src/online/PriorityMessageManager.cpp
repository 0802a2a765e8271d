/*
 * Runs the news from request to panel: LoadMessages fetches and parses a reply, PrepareMessages
 * marks, filters and sorts it, and Deliver swaps it in, may open the panel and then raises
 * MessagesChanged. The subscriptions made in OnEnable drive the fetches, the automatic showing and
 * the tidying after the panel closes. IsOpen goes together with ScreenManager::RenderOnGUI:
 * opening turns that drawing off, and closing turns it back on. The saved ids have to be read
 * before a fetch is delivered, since the read and used marks come from them.
 */
#include "online/PriorityMessageManager.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "career/Home.h"
#include "career/Region.h"
#include "combat/Combat.h"
#include "core/GameSaveState.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "core/VersionInfo.h"
#include "online/Authenticator.h"
#include "online/PriorityMessageView.h"
#include "online/VarnelAPI.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/Canvas.h"
#include "platform/net/WebClient.h"
#include "platform/os/OS.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(PriorityMessageManager);

namespace {

bool Holds(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void DebugLog(const std::string& text) {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(text);
}

void DebugError(const std::string& text) {
  if (GameVersion::ShouldDebug()) platform::Debug::LogError(text);
}

}  // namespace

// ---- life cycle ------------------------------------------------------------------------------------------------

void PriorityMessageManager::Awake() {
  // The first instance stays. duplicate_ makes Start and OnEnable of a second copy return at once,
  // so it neither reads the saved lists nor subscribes to anything.
  if (instance_ && instance_.get() != this) {
    duplicate_ = true;
    platform::GameObject::Destroy(gameObject());
    return;
  }
  instance_ = platform::Ref<PriorityMessageManager>(*this);
  SetCanvasEnabled(false);
  if (view) view->gameObject().SetActive(false);
}

void PriorityMessageManager::Start() {
  if (duplicate_) return;
  if (platform::SceneManager::GetActiveScene().name != "CombatProto") InitSyncV2();
}

void PriorityMessageManager::OnEnable() {
  if (duplicate_) return;
  // The callbacks hold a bare this, so the subscriptions must not outlive the component; they are
  // kept as members for OnDisable to drop.
  viewClosed_ = {PriorityMessageView::Closed, [this](PriorityMessageView& panel) { HandleMessageViewClosed(panel); }};
  actionConsumed_ = {PriorityMessageView::ActionConsumed, [this](PriorityMessage& m) { HandleActionConsumed(m); }};
  loadHome_ = {Home::OnLoadHome, [this] { HandleLoadHome(); }};
  adventureState_ = {AdventureManager::StateChanged, [this](AdventureManager::State) { ShowPriorityMessageIfAppropriate(); }};
  // After a conflicting remote save was adopted, fetch again once the run is old enough.
  syncConflicted_ = {SaveManager::SyncConflicted, [this] { lastLoaded = 0.0f; }};
  // A new identity fetches at once, without the waiting time that HandleLoadHome applies.
  identityChanged_ = {SaveManager::IdentityChanged, [this] { UpdateMessages(); }};
  sceneLoaded_ = {platform::SceneManager::sceneLoaded, [this](const platform::Scene&) {
                    // Close raises Closed even for a panel that was not showing, so a scene load
                    // also filters the list again through HandleMessageViewClosed.
                    if (view) CloseView();
                  }};
}

void PriorityMessageManager::OnDisable() {
  viewClosed_.Reset();
  actionConsumed_.Reset();
  loadHome_.Reset();
  adventureState_.Reset();
  syncConflicted_.Reset();
  identityChanged_.Reset();
  sceneLoaded_.Reset();
}

void PriorityMessageManager::OnDestroy() {
  if (request_) request_->Cancel();
  request_.reset();
  // A duplicate is not the registered instance, so its end leaves the drawing flag and instance_
  // alone.
  if (instance_.get() == this) {
    // A manager gone while its panel was up must not keep the other screens from drawing.
    if (IsOpen) ScreenManager::RenderOnGUI = true;
    instance_.Reset();
  }
}

// ---- fetching --------------------------------------------------------------------------------------------------

void PriorityMessageManager::HandleLoadHome() {
  ShowPriorityMessageIfAppropriate();
  // lastLoaded starts at -1000, so the first home load fetches at once: at 3 s, 3 > -1000 + 500.
  // After a fetch begun at 40 s, home loads wait until 540 s have passed.
  if (platform::Time::realtimeSinceStartup > lastLoaded + minTimeBetweenLoads) UpdateMessages();
}

// Restarts instead of queueing, so one fetch runs at a time. Stopping the routine and cancelling
// the request belong together: the routine holds its own reference to the operation, and resetting
// request_ alone would not end its wait.
void PriorityMessageManager::UpdateMessages() {
  if (loadRoutineHandle != 0) StopRoutine(loadRoutineHandle);
  loadRoutineHandle = 0;
  // A stopped fetch delivers nothing.
  if (request_) request_->Cancel();
  request_.reset();
  loadRoutineHandle = StartRoutine(LoadMessages());
}

// Refuses empty text, the dot segments "." and "..", and any byte outside 0x21 to 0x7e, so a
// space, a control character or a non-ASCII letter fails. A character such as "/" passes here and
// is left to the percent-encoding in MessagesRequest.
bool PriorityMessageManager::IsUsableIdentity(const std::string& identityId) {
  if (identityId.empty() || identityId == "." || identityId == "..") return false;
  return std::all_of(identityId.begin(), identityId.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
  });
}

// The POST fills request.form and the GET leaves it empty. LoadMessages relies on that difference
// to choose how to send, so a form field added to the GET would send it the other way.
platform::net::WebRequest PriorityMessageManager::MessagesRequest(bool verified, const std::string& identityId) {
  platform::net::WebRequest request;
  if (!verified || !IsUsableIdentity(identityId)) {
    request.method = platform::net::Method::Post;
    request.url = VarnelAPI::GetKelvardUrl("prioritymessages");
    request.endpoint = "prioritymessages";
    const Player* player = Player::Instance();
    platform::Json stats;
    // Without a player or its stats the post still carries totalStats, made from a default
    // TotalStats.
    to_json(stats, player && player->totalStats ? *player->totalStats : TotalStats{});
    const auto version = GameVersion::VersionInfo();
    // The field names and the getters do not match word for word: versionMinor takes Iteration,
    // and versionBuild takes MinorIteration.
    request.form = {
        {"platform", platform::OS::PlatformName()},
        {"versionType", std::string(ToString(GameVersion::versionType()))},
        {"versionMajor", std::to_string(GameVersion::MainVersion())},
        {"versionMinor", std::to_string(GameVersion::Iteration())},
        {"versionBuild", std::to_string(GameVersion::MinorIteration())},
        {"totalStats", platform::json::Dump(stats)},
        {"firstgameversion", version ? version->firstVersionCode : std::string{}},
    };
    return request;
  }
  request.method = platform::net::Method::Get;
  // The id is one segment of the address, whatever it holds.
  request.url = VarnelAPI::GetKelvardUrl(platform::net::WebClient::PercentEncodeSegment(identityId) + "/messages");
  request.endpoint = "messages";
  request.headers = {{"X-HTTP-Method-Override", "GET"}, {"content-type", "application/json"}};
  return request;
}

platform::Routine PriorityMessageManager::LoadMessages() {
  DebugLog("Getting priority messages");
  // Set at the start and not on success, so a failed fetch also holds back the next home loads for
  // 500 s.
  lastLoaded = platform::Time::realtimeSinceStartup;
  auto request = MessagesRequest(Varnel::Authentication::Authenticator::IsVerified(), SaveManager::IdentityId());
  // Has to be read before the request is moved from. An empty form means the identity's GET, which
  // goes through VarnelAPI; the form post goes straight to WebClient.
  const bool withKey = request.form.empty();
  request_ = withKey ? VarnelAPI::GameApiRequest(std::move(request)) : platform::net::WebClient::Send(std::move(request));
  // This reference keeps the operation alive after request_ is reset, because the response is read
  // from it afterwards.
  const auto operation = request_;
  while (!operation->IsDone()) co_await platform::NextFrame();
  request_.reset();
  // Cleared before the delivery, so an UpdateMessages called by a listener finds no handle and
  // does not stop the routine that is still running.
  loadRoutineHandle = 0;
  const platform::net::WebResponse& response = operation->Response();
  DebugLog(response.body);
  // The early returns from here on leave the current list and the panel as they are and raise no
  // MessagesChanged.
  if (!response.transportOk) {
    DebugError(response.error);
    co_return;
  }
  PriorityMessageList parsed;
  try {
    parsed = PriorityMessageList::Parse(response.body);
  } catch (const std::exception& e) {
    DebugError(e.what());
    co_return;
  }
  // A reply without the array keeps the old list, while an empty array goes on to Deliver and
  // clears it.
  if (!parsed.messages) co_return;
  Deliver(PrepareMessages(std::move(*parsed.messages), ReadMessageIds, ConsumedActionIds));
}

// The order of the steps matters: FilterHidden reads the flags that the loop sets, and sorting
// comes last, on what is left.
std::vector<PriorityMessage> PriorityMessageManager::PrepareMessages(std::vector<PriorityMessage> list,
                                                                     const std::vector<std::string>& readIds,
                                                                     const std::vector<std::string>& consumedIds) {
  // A player's lists grow with every message ever read: looked up by hash,
  // not searched once per message.
  const std::unordered_set<std::string_view> read(readIds.begin(), readIds.end());
  // The views point into the id vectors, so those must not change while the sets are in use.
  const std::unordered_set<std::string_view> consumed(consumedIds.begin(), consumedIds.end());
  for (PriorityMessage& m : list) {
    // hideConsumed wins over hideRead: with both set, a message that was read stays until its
    // action has been used.
    if (m.hideConsumed) m.hideRead = false;
    if (read.contains(m.id)) m.isRead = true;
    if (consumed.contains(m.id)) m.isActionConsumed = true;
    if (m.actionType == PriorityMessage::ActionType::EpicPoints) {
      // Epic points are paid once per id: a message without one offers nothing to collect.
      if (m.id.empty()) {
        m.actionType = PriorityMessage::ActionType::None;
      } else {
        // Overrides the reply: ActionUsable turns false after one use even if the server sent this
        // flag as false.
        m.actionIsSingleUse = true;
      }
    }
  }
  list = FilterHidden(std::move(list));
  // Unread Default, read Low, unread Important, read Important become read Important, read Low,
  // unread Important, unread Default. The read ones thus lie to the left of the unread ones in the
  // panel.
  std::stable_sort(list.begin(), list.end(), [](const PriorityMessage& a, const PriorityMessage& b) {
    if (a.isRead != b.isRead) return a.isRead;
    return static_cast<int>(a.priority) > static_cast<int>(b.priority);
  });
  return list;
}

// Keeps the order of the remaining messages but moves them, so indexes, pointers and references
// into the old list no longer hold afterwards.
std::vector<PriorityMessage> PriorityMessageManager::FilterHidden(std::vector<PriorityMessage> list) {
  std::erase_if(list, [](const PriorityMessage& m) {
    return (m.hideConsumed && m.isActionConsumed) || (m.hideRead && m.isRead);
  });
  return list;
}

void PriorityMessageManager::Deliver(std::vector<PriorityMessage> list) {
  messages = std::move(list);
  platform::Trace::Line("news: " + std::to_string(MessageCount()) + " messages, " +
                        std::to_string(UnreadMessageCount()) + " unread");
  if (IsOpen) {
    // The panel stays on the message it shows; its place is taken from the new list.
    if (messages.empty()) {
      // IsOpen is reset by the handler of Closed, not here.
      CloseView();
    } else {
      const auto shown = view && view->message ? view->message->id : std::string{};
      const auto it = std::find_if(messages.begin(), messages.end(),
                                   [&shown](const PriorityMessage& m) { return !shown.empty() && m.id == shown; });
      // With index 4 and a new list of 3 that lacks the shown id, the clamp gives 2. The panel
      // goes on showing its own copy; only the arrows are refreshed.
      CurrentMessageIndex = it != messages.end() ? static_cast<int>(it - messages.begin())
                                                 : std::clamp(CurrentMessageIndex, 0, MessageCount() - 1);
      if (view) view->RefreshNavigation();
    }
  }
  // Comes before the event on purpose of order: a message opened here is already marked read when
  // listeners count the unread ones.
  ShowPriorityMessageIfAppropriate();
  MessagesChanged.Raise(messages);
}

// ---- showing ---------------------------------------------------------------------------------------------------

int PriorityMessageManager::UnreadMessageCount() const {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const PriorityMessage& m) {
    return !m.isRead && m.priority != PriorityMessage::Priority::Low;
  }));
}

// A failed test ends the attempt and nothing is remembered. The next home load, adventure state
// change or delivery tries again.
void PriorityMessageManager::ShowPriorityMessageIfAppropriate() {
  const AdventureManager* adventures = AdventureManager::Instance();
  if (!adventures || adventures->AdventureState() != AdventureManager::State::Closed) return;
  if (Combat::Instance()) return;
  const auto player = Player::GetPlayerData();
  if (!player || player->playerState != PlayerData::State::Home) return;
  if (Region::current != RegionId::Home) return;
  if (IsOpen) return;
  const bool pressing = std::any_of(messages.begin(), messages.end(), [](const PriorityMessage& m) {
    return m.priority == PriorityMessage::Priority::Important && !m.isRead;
  });
  if (pressing) ShowDefaultMessage();
}

// Three picks in turn: the first unread Important message, the first unread one that is not Low,
// then the head of the list. After a delivery the head is a read message if there is one, so an
// unread Low message is not sought out.
void PriorityMessageManager::ShowDefaultMessage() {
  if (messages.empty()) return;
  const auto first = [this](auto pred) { return std::find_if(messages.begin(), messages.end(), pred); };
  auto it = first([](const PriorityMessage& m) { return !m.isRead && m.priority == PriorityMessage::Priority::Important; });
  if (it == messages.end()) {
    it = first([](const PriorityMessage& m) { return !m.isRead && m.priority != PriorityMessage::Priority::Low; });
  }
  if (it == messages.end()) it = messages.begin();
  CurrentMessageIndex = static_cast<int>(it - messages.begin());
  ShowMessage(*it);
}

// The argument must be an element of messages: SetMessageRead writes the flag through the
// reference, and a copy would leave the list's entry unread.
void PriorityMessageManager::ShowMessage(PriorityMessage& message) {
  if (!IsOpen) ScreenManager::RenderOnGUI = false;
  IsOpen = true;
  SetCanvasEnabled(true);
  // The panel sees the read flag as it was before this showing.
  if (view) view->Init(&message);
  SetMessageRead(message);
}

void PriorityMessageManager::NextMessage() {
  ++CurrentMessageIndex;
  if (CurrentMessageIndex >= 0 && CurrentMessageIndex < MessageCount()) {
    ShowMessage(messages[static_cast<std::size_t>(CurrentMessageIndex)]);
  } else if (view) {
    // The index stays one past the end. ShowDefaultMessage sets it anew at the next opening.
    CloseView();
  }
}

// With index 5 and a list that shrank to 3, min(5, 3) - 1 gives 2. From index 0 the result is -1,
// which is set back to 0 and leaves the panel unchanged.
void PriorityMessageManager::PreviousMessage() {
  // An index past the end of a list that shrank comes back to its last message.
  CurrentMessageIndex = std::min(CurrentMessageIndex, MessageCount()) - 1;
  if (CurrentMessageIndex >= 0) {
    ShowMessage(messages[static_cast<std::size_t>(CurrentMessageIndex)]);
  } else {
    CurrentMessageIndex = 0;
  }
}

// The saved list is replaced as a whole by ReadMessageIds, so that list must have been loaded
// before. Showing a message again does not add its id twice.
void PriorityMessageManager::SetMessageRead(PriorityMessage& message) {
  message.isRead = true;
  if (!Holds(ReadMessageIds, message.id)) ReadMessageIds.push_back(message.id);
  SaveManager::LocalSave()->readMessages.read = ReadMessageIds;
}

// Appends the message as it is, without marking, filtering, sorting or an event. Growing the
// vector can move its elements, so references to them do not survive the call.
void PriorityMessageManager::AddMessage(PriorityMessage message) { messages.push_back(std::move(message)); }

void PriorityMessageManager::Update() {
  if (ViewActive()) {
    // The bound matters: from the last message NextMessage would close the panel, which the arrow
    // key is not meant to reach.
    if (platform::Input::GetKeyUp(platform::KeyCode::RightArrow) && CurrentMessageIndex < MessageCount() - 1) {
      NextMessage();
    } else if (platform::Input::GetKeyUp(platform::KeyCode::LeftArrow) && CurrentMessageIndex > 0) {
      PreviousMessage();
    }
  }
  // Catches a panel or canvas that was switched off without Close, which would otherwise leave
  // RenderOnGUI off. With a view, Close leads to HandleMessageViewClosed, which does the same
  // tidying as the branch below.
  if (IsOpen && (!canvas || !canvas->isActiveAndEnabled() || !ViewActive())) {
    if (view) {
      view->Close();
    } else {
      // Without a panel nothing raises Closed.
      IsOpen = false;
      ScreenManager::RenderOnGUI = true;
      SetCanvasEnabled(false);
      messages = FilterHidden(std::move(messages));
    }
  }
}

bool PriorityMessageManager::ViewActive() const { return view && view->isActiveAndEnabled(); }

void PriorityMessageManager::CloseView() {
  if (view) view->Close();
}

void PriorityMessageManager::SetCanvasEnabled(bool enabled) {
  if (canvas) canvas->SetEnabled(enabled);
}

void PriorityMessageManager::HandleMessageViewClosed(PriorityMessageView&) {
  // Closed also arrives when nothing was open, so the drawing flag is touched only if ShowMessage
  // had turned it off.
  if (IsOpen) ScreenManager::RenderOnGUI = true;
  IsOpen = false;
  SetCanvasEnabled(false);
  // Filtering waits for the close, so a hideRead message just read can still be reached with the
  // arrows while the panel is up.
  messages = FilterHidden(std::move(messages));
}

void PriorityMessageManager::HandleActionConsumed(PriorityMessage& message) {
  // A repeatable action adds its id here at each use, while the saved list takes it once. The view
  // raises this event before it pays, so the id is in the save object by then.
  ConsumedActionIds.push_back(message.id);
  auto& consumed = SaveManager::LocalSave()->consumedMessageActions.consumed;
  if (!Holds(consumed, message.id)) consumed.push_back(message.id);
  // The list the manager holds is the one the next fetch and the panel read.
  for (PriorityMessage& m : messages) {
    if (m.id == message.id) m.isActionConsumed = true;
  }
}

// ---- saved lists -----------------------------------------------------------------------------------------------

void PriorityMessageManager::InitSyncV2() {
  SetCanvasEnabled(false);
  const auto save = SaveManager::LocalSave();
  // These are working copies: SetMessageRead writes the read ids back whole, while
  // HandleActionConsumed adds single ids to the save.
  ReadMessageIds = save->readMessages.read;
  ConsumedActionIds = save->consumedMessageActions.consumed;
}

// Reads the same two lists from comma-separated text in the General datastore. A missing key or
// empty text gives an empty list, and empty parts are dropped: "a,,b" gives "a" and "b".
void PriorityMessageManager::InitSyncV1() {
  SetCanvasEnabled(false);
  const auto read = [](const char* key) {
    if (!SaveManager::HasKey(Datastore::General, key)) return std::vector<std::string>{};
    const auto text = SaveManager::GetString(Datastore::General, key);
    return text && !text->empty() ? text::Split(*text, ",", /*dropEmpty=*/true) : std::vector<std::string>{};
  };
  ReadMessageIds = read(readMessagesKey);
  ConsumedActionIds = read(consumedActionsKey);
}

// The read key alone decides: without it the used ids are not copied either. Both saved lists are
// replaced, not merged, so this has to run before new ids are recorded in them.
void PriorityMessageManager::MigrateSaveManager() {
  using platform::PlayerSettings;
  if (!PlayerSettings::HasKey(readMessagesKey)) return;
  const auto save = SaveManager::LocalSave();
  save->readMessages.read = text::Split(PlayerSettings::GetString(readMessagesKey), ",", /*dropEmpty=*/true);
  save->consumedMessageActions.consumed =
      text::Split(PlayerSettings::GetString(consumedActionsKey), ",", /*dropEmpty=*/true);
}

// ---- scene fields ----------------------------------------------------------------------------------------------

void PriorityMessageManager::ApplyFields(const platform::SceneFields& fields) {
  // A field the scene lacks leaves its reference unset, which is why view and canvas are tested
  // before use.
  if (auto* v = fields.ComponentRef<PriorityMessageView>("view")) view = platform::Ref<PriorityMessageView>(*v);
  if (auto* c = fields.ComponentRef<platform::Canvas>("canvas")) canvas = platform::Ref<platform::Canvas>(*c);
}

}  // namespace kelvard
