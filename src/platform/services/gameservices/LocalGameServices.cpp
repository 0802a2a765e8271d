/*
 * Keeps a local player's achievements and scores in memory and stores them as one JSON file
 * through a writer thread. Definitions and kept state are loaded once, on the first call that
 * needs them. Reports change the maps at once and queue a full copy for the writer, while
 * callbacks go through the main thread dispatcher. writeMutex_ guards only the hand-over to the
 * writer (pending_, writing_, stopping_); the maps have no lock, so calls that touch them belong
 * on one thread. The end of the code holds the process-wide slot that creates these services on
 * demand.
 */
#include "platform/services/gameservices/LocalGameServices.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/OS.h"
#include "platform/os/Paths.h"
#include "platform/services/ServiceSheet.h"
#include "platform/storage/AtomicFile.h"

namespace platform::gameservices {
namespace {

constexpr const char* kStateFile = "state.json";
constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

// Asks the password database first, then the USER variable, then falls back to a fixed name, so
// the result is never empty.
std::string SystemUserName() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
  // pw_name points into buffer, and the returned string copies it before buffer goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name &&
      *result->pw_name) {
    return result->pw_name;
  }
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "Player";
}

std::string Text(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing key or a value that is not a JSON integer gives 0: "steps": 10.0 reads as 0, which
// makes the achievement a non-incremental one.
int Int(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
}

}  // namespace

LocalGameServices::LocalGameServices(std::filesystem::path definitionsFolder, std::filesystem::path stateFolder)
    : definitionsFolder_(std::move(definitionsFolder)), stateFolder_(std::move(stateFolder)), userName_(SystemUserName()) {
  // Started in the body, once all members are constructed, because the thread uses the mutex and
  // the condition variables straight away.
  writer_ = std::thread([this] { Writer(); });
}

// The writer leaves its loop only when nothing is pending, so the join also waits for a last
// queued state to be written.
LocalGameServices::~LocalGameServices() {
  {
    std::lock_guard lock(writeMutex_);
    stopping_ = true;
  }
  writeWake_.notify_all();
  if (writer_.joinable()) writer_.join();
}

template <class F>
void LocalGameServices::Later(F&& f) {
  // A weak reference lets a queued call lapse when the services are gone by then. It needs the
  // object to be owned by a shared_ptr; otherwise lock() gives null and no callback would run.
  std::weak_ptr<LocalGameServices> self = weak_from_this();
  MainThreadDispatcher::Enqueue([self, f = std::forward<F>(f)]() mutable {
    if (auto services = self.lock()) f(*services);
  });
}

void LocalGameServices::LoadDefinitions() {
  if (loaded_) return;
  // Set before reading, so missing or broken files are not read again on every call.
  loaded_ = true;
  const auto folder = definitionsFolder_.empty() ? Paths::DataRoot() / "GameServices" : definitionsFolder_;
  std::string error;
  if (auto text = ReadFileAtMost(folder / "achievements.json", kMaxFileBytes, &error)) {
    if (auto parsed = json::TryParse(*text, &error); parsed && parsed->is_object() && (*parsed)["achievements"].is_array()) {
      for (const auto& a : (*parsed)["achievements"]) {
        if (!a.is_object() || Text(a, "id").empty()) continue;
        Definition d;
        // The one "description" text serves as both the achieved and the unachieved description.
        d.description = {Text(a, "id"), Text(a, "title"), Text(a, "description"), Text(a, "description"), Int(a, "points"),
                         false};
        d.steps = Int(a, "steps");
        definitions_.push_back(std::move(d));
      }
    }
  }
  if (auto text = ReadFileAtMost(folder / "leaderboards.json", kMaxFileBytes, &error)) {
    if (auto parsed = json::TryParse(*text, &error); parsed && parsed->is_object() && (*parsed)["leaderboards"].is_array()) {
      for (const auto& b : (*parsed)["leaderboards"]) {
        if (b.is_object() && !Text(b, "id").empty()) boards_.push_back({Text(b, "id"), Text(b, "title")});
      }
    }
  }
  if (definitions_.empty()) Debug::LogError("Local game services: no achievements are defined");
  LoadState();
}

// Fills the maps from the state file. No file simply leaves them empty, as on a first run; the
// stored player name is not read back, since the name comes from the system. Ids that are no
// longer defined are kept too and go back to disk with the next write.
void LocalGameServices::LoadState() {
  const auto folder = stateFolder_.empty() ? Paths::DataDir() / "gameservices" : stateFolder_;
  std::string error;
  const auto text = ReadFileAtMost(folder / kStateFile, kMaxFileBytes, &error, Links::Refuse);
  if (!text) return;
  const auto parsed = json::TryParse(*text, &error);
  if (!parsed || !parsed->is_object()) {
    Debug::LogError("Local game services: the kept achievements cannot be read; they start again");
    return;
  }
  // Held in a named variable because items() only refers to the object it walks; a temporary would
  // be gone before the loop ran.
  const Json progress = parsed->value("progress", Json::object());
  for (const auto& [key, value] : progress.items()) {
    if (value.is_number()) progress_[key] = value.get<double>();
  }
  const Json steps = parsed->value("steps", Json::object());
  for (const auto& [key, value] : steps.items()) {
    if (value.is_number_integer()) steps_[key] = value.get<int>();
  }
  const Json scores = parsed->value("scores", Json::object());
  for (const auto& [key, value] : scores.items()) {
    if (value.is_number_integer()) best_[key] = value.get<long long>();
  }
}

// Hands over the whole state, not a change, so skipping an intermediate one loses nothing. If
// three reports arrive during one write, a single further write stores all three.
void LocalGameServices::QueueWrite() {
  // Copied before the lock is taken, so the writer is held up only for the move.
  State state{userName_, progress_, steps_, best_};
  {
    std::lock_guard lock(writeMutex_);
    pending_ = std::move(state);
  }
  writeWake_.notify_all();
}

// The keys "progress", "steps" and "scores" must stay the same as those LoadState looks up.
std::string LocalGameServices::StateText(const State& state) {
  Json text = Json::object();
  text["player"] = state.player;
  text["progress"] = Json(state.progress);
  text["steps"] = Json(state.steps);
  text["scores"] = Json(state.best);
  return json::DumpPretty(text);
}

void LocalGameServices::Writer() {
  // Must pick the same folder as LoadState, or the state written would not be found on the next
  // run.
  const auto folder = stateFolder_.empty() ? Paths::DataDir() / "gameservices" : stateFolder_;
  std::unique_lock lock(writeMutex_);
  while (true) {
    writeWake_.wait(lock, [this] { return stopping_ || pending_; });
    // Pending work is tested rather than stopping_, so a state queued just before the destructor
    // is still stored.
    if (!pending_) return;  // stopping with nothing left to write
    State state = std::move(*pending_);
    pending_.reset();
    // Set under the same lock that empties pending_; in between, Flush would take the writer for
    // idle with a state still unwritten.
    writing_ = true;
    // Formatting and disk work run without the lock, so QueueWrite does not wait for the disk.
    lock.unlock();
    const std::string text = StateText(state);
    std::string error;
    if (auto reason = Paths::CreatePrivateFolder(folder)) {
      Debug::LogError("Local game services: " + *reason);
    } else if (!WriteFileAtomic(folder / kStateFile, text, &error)) {
      // A failed write is logged and not retried; the maps still hold everything, so the next
      // queued state carries it again.
      Debug::LogError("Local game services: " + error);
    }
    lock.lock();
    writing_ = false;
    writeDone_.notify_all();
  }
}

// Returns once the writer is idle, which is also the case after a write that failed and was
// logged.
void LocalGameServices::Flush() {
  std::unique_lock lock(writeMutex_);
  writeDone_.wait(lock, [this] { return !pending_ && !writing_; });
}

// With duplicate ids the first definition wins. The pointer refers into definitions_, which does
// not change after loading.
const LocalGameServices::Definition* LocalGameServices::Find(const std::string& id) const {
  for (const auto& d : definitions_) {
    if (d.description.id == id) return &d;
  }
  return nullptr;
}

void LocalGameServices::Authenticate(std::function<void(SignInStatus)> answer) {
  Later([answer = std::move(answer)](LocalGameServices& services) {
    services.LoadDefinitions();
    // Decided anew on each attempt: signing in again while offline ends an earlier sign-in. It is
    // set before the callback, which can therefore rely on IsAuthenticated.
    services.signedIn_ = OS::IsNetworkReachable();
    if (answer) answer(services.signedIn_ ? SignInStatus::Success : SignInStatus::NetworkError);
  });
}

void LocalGameServices::LoadAchievementDescriptions(
    std::function<void(std::optional<std::vector<AchievementDescription>>)> answer) {
  Later([answer = std::move(answer)](LocalGameServices& services) {
    services.LoadDefinitions();
    if (!answer) return;
    // Tested when the queued call runs, not when it was made. Not signed in gives nullopt; signed
    // in with nothing defined gives an empty list.
    if (!services.signedIn_) {
      answer(std::nullopt);
      return;
    }
    std::vector<AchievementDescription> out;
    for (const auto& d : services.definitions_) out.push_back(d.description);
    answer(std::move(out));
  });
}

void LocalGameServices::LoadAchievements(std::function<void(std::vector<AchievementProgress>)> answer) {
  Later([answer = std::move(answer)](LocalGameServices& services) {
    services.LoadDefinitions();
    if (!answer) return;
    std::vector<AchievementProgress> out;
    // This callback has no way to report failure, so a player who is not signed in gets an empty
    // list.
    if (services.signedIn_) {
      for (const auto& d : services.definitions_) {
        const auto it = services.progress_.find(d.description.id);
        const double percent = it != services.progress_.end() ? it->second : 0.0;
        out.push_back({d.description.id, percent, percent >= 100.0});
      }
    }
    answer(std::move(out));
  });
}

// Reports are kept at once (and handed to the writer), so one made in the
// last frame of a run is not lost; only the answer waits for the main
// thread's next round.
void LocalGameServices::Answer(Done answer, bool ok) {
  if (!answer) return;
  Later([answer = std::move(answer), ok](LocalGameServices&) { answer(ok); });
}

void LocalGameServices::ReportProgress(const std::string& achievementId, double percent, Done answer) {
  LoadDefinitions();
  const bool ok = signedIn_ && Find(achievementId);
  if (ok) {
    double& kept = progress_[achievementId];
    // Progress only rises here and stops at 100: with 40 kept, 30 changes nothing, 55 is kept and
    // 150 becomes 100. The answer is true in all three cases, as the report itself was valid.
    if (percent > kept) {
      kept = std::min(percent, 100.0);
      QueueWrite();
    }
  }
  Answer(std::move(answer), ok);
}

void LocalGameServices::IncrementAchievement(const std::string& achievementId, int steps, Done answer) {
  LoadDefinitions();
  const Definition* d = Find(achievementId);
  // Only achievements defined with a step count accept steps, which also keeps the division below
  // from dividing by zero.
  const bool ok = signedIn_ && d && d->steps > 0 && steps > 0;
  if (ok) {
    int& done = steps_[achievementId];
    // Capped at the defined total: with 10 steps defined and 8 done, 5 more give 10 and a progress
    // of 100.
    done = std::min(d->steps, done + steps);
    progress_[achievementId] = 100.0 * done / d->steps;
    QueueWrite();
  }
  Answer(std::move(answer), ok);
}

void LocalGameServices::ReportScore(long long score, const std::string& leaderboardId, Done answer) {
  LoadDefinitions();
  const bool known =
      std::any_of(boards_.begin(), boards_.end(), [&](const Board& b) { return b.id == leaderboardId; });
  const bool ok = signedIn_ && known;
  if (ok) {
    // The first score is kept whatever its value, so a board may start at 0 or below: -5 is kept,
    // a later -7 is not, and 3 then replaces it. A score that is no record still answers true.
    auto [it, added] = best_.try_emplace(leaderboardId, score);
    if (added || score > it->second) {
      it->second = score;
      QueueWrite();
    }
  }
  Answer(std::move(answer), ok);
}

void LocalGameServices::ShowAchievementsUI() {
  LoadDefinitions();
  std::string text;
  int done = 0;
  for (const auto& d : definitions_) {
    const auto it = progress_.find(d.description.id);
    const double percent = it != progress_.end() ? it->second : 0.0;
    if (percent >= 100.0) ++done;
    text += (percent >= 100.0 ? "[x] " : "[ ] ") + d.description.title + " - " + d.description.achievedDescription;
    // Rounded down, so an unfinished achievement never shows 100%: 2 of 3 steps show as 66%, and
    // 99.7 as 99%.
    if (d.steps > 0 && percent < 100.0) text += " (" + std::to_string(static_cast<int>(std::floor(percent))) + "%)";
    text += "\n";
  }
  // The heading is put in front last, because the number completed is known only after the loop.
  text = userName_ + ": " + std::to_string(done) + " of " + std::to_string(definitions_.size()) + " achievements\n\n" + text;
  ServiceSheet::Show("Achievements", text, {"Close"}, {});
}

void LocalGameServices::ShowLeaderboardUI() {
  LoadDefinitions();
  std::string text;
  for (const auto& b : boards_) {
    const auto it = best_.find(b.id);
    text += b.title + ": " + (it != best_.end() ? std::to_string(it->second) + " (" + userName_ + ")" : "no score yet") +
            "\n";
  }
  ServiceSheet::Show("Leaderboards", text, {"Close"}, {});
}

// ---- the services in force -----------------------------------------------------------------

namespace {
// Function-local statics are made on first use, so the slot and its mutex exist even when asked
// for during static initialisation.
std::mutex& ServicesMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<IGameServices>& ServicesSlot() {
  static std::shared_ptr<IGameServices> services;
  return services;
}
}  // namespace

std::shared_ptr<IGameServices> GameServices::Current() {
  std::lock_guard lock(ServicesMutex());
  auto& slot = ServicesSlot();
  // Made under the lock, so callers arriving together share one instance, and through make_shared,
  // which weak_from_this in Later depends on.
  if (!slot) slot = std::make_shared<LocalGameServices>();
  return slot;
}

void GameServices::SetCurrent(std::shared_ptr<IGameServices> services) {
  std::lock_guard lock(ServicesMutex());
  ServicesSlot() = std::move(services);
}

void GameServices::Shutdown() {
  std::shared_ptr<IGameServices> services;
  {
    std::lock_guard lock(ServicesMutex());
    // Moving out empties the slot under the lock; the wait for the disk then happens without it. A
    // later Current() would make new services.
    services = std::move(ServicesSlot());
  }
  if (services) services->Flush();
}

}  // namespace platform::gameservices
