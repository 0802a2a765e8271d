/*
 * Waits on an object of its own until the game is ready, opens one panel chosen by a text, then
 * destroys that object. Install creates the object and stores the text; Update does the rest,
 * frame by frame. The ready frames are counted in a row, and the same count serves both the
 * settling time and the longer wait for news.
 */
#include "online/DeveloperOpen.h"

#include <algorithm>
#include <cctype>

#include "combat/DeveloperOptions.h"
#include "core/Game.h"
#include "core/Player.h"
#include "menus/SignInForm.h"
#include "online/PriorityMessageManager.h"
#include "online/PromoCodeValidationView.h"
#include "online/SocialManager.h"
#include "online/Store.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneManager.h"
#include "presentation/LoadingScreen.h"

namespace kelvard {
namespace {

// Compares without regard to case. The casts matter: tolower is undefined for negative values,
// which a plain char above 127 can have.
bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Frames the scene is given after loading to set itself up.
constexpr int kSettleFrames = 5;
// How long the news may take to arrive before the panel is opened on what there is.
constexpr int kNewsWaitFrames = 900;

}  // namespace

// The object has to outlive scene changes, since the wait usually spans several of them. Do not
// keep the returned pointer: Update destroys the object once it has opened something.
DeveloperOpen* DeveloperOpen::Install(const std::string& what) {
  auto& object = platform::GameObject::Create("DeveloperOpen");
  platform::GameObject::DontDestroyOnLoad(object);
  auto& open = object.AddComponent<DeveloperOpen>();
  open.what = what;
  return &open;
}

void DeveloperOpen::Update() {
  const std::string& scene = platform::SceneManager::GetActiveScene().name;
  const Player* player = Player::Instance();
  bool ready = player && player->IsLoaded() && !LoadingScreen::loading && scene != "Splash" && scene != "GameLoader";
  if (DeveloperOptions::startScene && !DeveloperOptions::startScene->empty()) {
    ready = ready && SameName(scene, *DeveloperOptions::startScene);
  }
  // One frame that is not ready starts the count again, so after a scene change the full five
  // frames must pass anew.
  readyFrames_ = ready ? readyFrames_ + 1 : 0;
  if (readyFrames_ < kSettleFrames) return;
  if (what == "News") {
    // The panel opens on the fetched messages: the first fetch starts when the region loads.
    PriorityMessageManager* news = PriorityMessageManager::Instance();
    // With no messages yet, the component stays and tries again next frame. At the 900th ready
    // frame it stops waiting and opens the panel anyway.
    if (news && news->MessageCount() == 0 && readyFrames_ < kNewsWaitFrames) return;
    if (news) news->ShowDefaultMessage();
  } else if (what == "PromoCode") {
    PromoCodeValidationView::Open();
  } else if (what == "Achievements") {
    SocialManager::ShowAchievements();
  } else if (what == "Leaderboards") {
    SocialManager::ShowLeaderboards();
  } else if (what == "SignIn") {
    if (SignInForm* form = SignInForm::Find()) form->Open();
  } else {
    StoreInstanceManager::Page page = StoreInstanceManager::Page::Main;
    // Any text not matched above means a store page. Its first six characters are dropped, so ten
    // characters leave a four-letter page name; six or fewer mean "Main".
    const std::string name = what.size() > 6 ? what.substr(6) : "Main";
    // The page is found by comparing the text of each value from 0 up to the last one named here.
    // A name that matches none keeps Main. A page added after that last value would not be found
    // until the bound is moved.
    for (int i = 0; i <= static_cast<int>(StoreInstanceManager::Page::EpicPointsToSilverCoins); ++i) {
      if (ToString(static_cast<StoreInstanceManager::Page>(i)) == name) page = static_cast<StoreInstanceManager::Page>(i);
    }
    Store::Open(page, "developer");
  }
  platform::GameObject::Destroy(gameObject());
}

}  // namespace kelvard
