/*
 * Loads pictures by address, keeps them as files in a cache folder and drops them after a number
 * of hours. LoadImage starts a Load routine for each request and records it in loads_, from which
 * StopLoading and OnDestroy can cancel it. Load sweeps out expired files, takes the picture from
 * the cache or the network, decodes it and then calls back. ExpirationData holds the lifetime for
 * each address and is stored encrypted apart from the files, so the two can disagree and the code
 * copes with either one missing.
 */
#include "online/FileService.h"

#include <cmath>
#include <system_error>
#include <utility>
#include <vector>

#include "core/DateTimeText.h"
#include "online/VarnelAPI.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/net/WebClient.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/EncryptedSettings.h"

namespace kelvard {

KELVARD_COMPONENT(FileService);

namespace fs = std::filesystem;
using platform::Json;

namespace {

// The most a picture may weigh, on the wire and in the cache.
constexpr std::size_t kMaxPictureBytes = std::size_t{4} << 20;

// Pictures of the game API carry its key; any other address is fetched without it.
bool IsGameApiAddress(std::string_view url) {
  const std::string base = VarnelAPI::urlBaseKelvard();
  // The check for an empty base is needed because every address begins with an empty text, so the
  // key would go out with all of them.
  return !base.empty() && url.substr(0, base.size()) == base;
}

}  // namespace

// ---- the expiry table ------------------------------------------------------------------------------------------

std::string FileService::FileExpirations::ToJson() const {
  // The table is written as two parallel arrays: keys[i] is the address whose entry is values[i].
  // FromJson relies on that order and on equal lengths.
  Json keys = Json::array();
  Json values = Json::array();
  for (const auto& [url, entry] : files) {
    keys.push_back(url);
    values.push_back(Json{{"saveTime", datetime::ToGeneralText(std::chrono::floor<std::chrono::seconds>(entry.saveTime))},
                          {"expirationInHours", entry.expirationInHours}});
  }
  return platform::json::Dump(Json{{"files", Json{{"keys", keys}, {"values", values}}}});
}

std::optional<FileService::FileExpirations> FileService::FileExpirations::FromJson(std::string_view text) {
  try {
    const Json j = platform::json::Parse(text);
    std::vector<std::string> keys;
    std::vector<Json> values;
    const Json& files = j.at("files");
    platform::json::Read(files, "keys", keys);
    platform::json::Read(files, "values", values);
    if (keys.size() != values.size()) return std::nullopt;
    FileExpirations table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::string saved;
      FileExpirationData entry;
      platform::json::Read(values[i], "saveTime", saved);
      platform::json::Read(values[i], "expirationInHours", entry.expirationInHours);
      const auto time = datetime::ParseUtc(saved);
      // One bad entry rejects the whole table. A lifetime that is not finite must not get in: no
      // age is greater than NaN or infinity, so such a file would never expire.
      if (!time || !std::isfinite(entry.expirationInHours)) return std::nullopt;
      entry.saveTime = *time;
      table.files[keys[i]] = entry;
    }
    return table;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void FileService::FileExpirations::SaveChanges() const {
  platform::EncryptedSettings::SetString(expirationStoreKey, ToJson());
}

// ---- life cycle ------------------------------------------------------------------------------------------------

void FileService::Awake() {
  // The first instance stays in charge. A later one marks itself and is destroyed before it reads
  // the table.
  if (instance_ && instance_.get() != this) {
    duplicate_ = true;
    platform::GameObject::Destroy(*this);
    return;
  }
  const std::string stored = platform::EncryptedSettings::GetString(expirationStoreKey, "");
  // An unreadable table is ignored and the service starts with an empty one. Files already on disk
  // stay usable, and Load gives each a new entry when it is next used.
  if (auto table = stored.empty() ? std::nullopt : FileExpirations::FromJson(stored)) ExpirationData = std::move(*table);
  instance_ = platform::Ref<FileService>(*this);
}

void FileService::OnDestroy() {
  for (auto& [id, load] : loads_) {
    if (load.request) load.request->Cancel();
  }
  loads_.clear();
  // A duplicate being destroyed must not clear the pointer to the instance that is still in use.
  if (instance_.get() == this) instance_.Reset();
}

// ---- files -----------------------------------------------------------------------------------------------------

fs::path FileService::GetFilePathFromUrl(std::string_view url) {
  // A hash names the file: no "/" or ".." from the address, and always 64 letters.
  return platform::Paths::DataDir() / imageCacheFolder / platform::Sha256Hex(url);
}

// The error code overload turns a failed lookup into false where the other would throw.
bool FileService::FileExistsInCache(std::string_view url) {
  std::error_code ec;
  return fs::is_regular_file(GetFilePathFromUrl(url), ec);
}

// The age is measured from the file's own write time, not from saveTime. With a lifetime of 24
// hours, a file written 25.5 hours ago is expired, while one exactly 24 hours old is not. No table
// entry or no readable file counts as expired too.
bool FileService::FileIsExpired(const std::string& url) const {
  const auto entry = ExpirationData.files.find(url);
  if (entry == ExpirationData.files.end()) return true;
  std::error_code ec;
  const auto written = fs::last_write_time(GetFilePathFromUrl(url), ec);
  if (ec) return true;
  const auto age = std::chrono::duration<double, std::ratio<3600>>(fs::file_time_type::clock::now() - written);
  return age.count() > entry->second.expirationInHours;
}

void FileService::ClearExpiredFromCache() {
  // The addresses are gathered first because RemoveImageFromCache erases from the very map this
  // loop walks.
  std::vector<std::string> expired;
  for (const auto& [url, entry] : ExpirationData.files) {
    if (FileIsExpired(url)) expired.push_back(url);
  }
  for (const auto& url : expired) RemoveImageFromCache(url);
  ExpirationData.SaveChanges();
}

void FileService::RemoveImageFromCache(const std::string& url) {
  if (!FileExistsInCache(url)) return;
  std::error_code ec;
  // The entry goes only once the file is really deleted, so a file that could not be removed is
  // tried again at the next sweep.
  if (fs::remove(GetFilePathFromUrl(url), ec) && !ec) ExpirationData.files.erase(url);
}

void FileService::SaveImageToCache(const std::string& url, std::string_view bytes, float expirationInHours) {
  const fs::path file = GetFilePathFromUrl(url);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  std::string error;
  if (!platform::WriteFileAtomic(file, bytes, &error)) {
    platform::Debug::LogWarning("Picture not cached: " + error);
    return;
  }
  auto [entry, added] = ExpirationData.files.try_emplace(url);
  // An address already in the table keeps its lifetime and only saveTime is renewed: an entry of
  // 48 hours stays at 48 even when 24 is passed.
  if (added) entry->second.expirationInHours = expirationInHours;
  entry->second.saveTime = std::chrono::system_clock::now();
  ExpirationData.SaveChanges();
}

std::optional<std::pair<int, int>> FileService::PictureSize(std::string_view bytes) {
  int width = 0;
  int height = 0;
  if (platform::Texture::ReadPngSize(bytes, width, height) || platform::Texture::ReadJpegSize(bytes, width, height)) {
    return std::pair{width, height};
  }
  return std::nullopt;
}

// ---- loads -----------------------------------------------------------------------------------------------------

int FileService::LoadImage(const std::string& url, Success success, Failure fail) {
  const int id = nextLoad_++;
  // The entry must exist before the routine starts, because Load can already look it up, or erase
  // it, during its first step.
  loads_[id] = PendingLoad{};
  const platform::RoutineHandle routine = StartRoutine(Load(id, url, std::move(success), std::move(fail)));
  // A load may end inside its first step (a cached picture still waits a frame, so this is rare).
  if (auto it = loads_.find(id); it != loads_.end()) it->second.routine = routine;
  return id;
}

// After this neither callback is called. A handle that is unknown or already finished is ignored.
void FileService::StopLoading(int handle) {
  const auto it = loads_.find(handle);
  if (it == loads_.end()) return;
  if (it->second.request) it->second.request->Cancel();
  if (it->second.routine != 0) StopRoutine(it->second.routine);
  loads_.erase(it);
}

// The address and callbacks are taken by value because the routine runs on after LoadImage has
// returned, when references to its arguments would dangle.
platform::Routine FileService::Load(int id, std::string url, Success success, Failure fail) {
  // The sweep comes before the cache lookup, so an expired picture is normally gone by then and
  // gets downloaded anew.
  ClearExpiredFromCache();
  std::optional<std::string> bytes;
  bool fromCache = false;
  if (FileExistsInCache(url)) {
    // If the read yields nothing, bytes stays empty and the download below takes over.
    bytes = platform::ReadFileAtMost(GetFilePathFromUrl(url), kMaxPictureBytes, nullptr, platform::Links::Refuse);
    fromCache = bytes.has_value();
    // The callbacks always come later than the call, as a download's would.
    co_await platform::NextFrame();
  }
  if (!bytes) {
    platform::net::WebRequest request;
    request.url = url;
    request.endpoint = "picture";
    request.maxReplyBytes = kMaxPictureBytes;
    auto operation = IsGameApiAddress(url) ? VarnelAPI::GameApiRequest(std::move(request))
                                           : platform::net::WebClient::Send(std::move(request));
    // Recorded so that StopLoading and OnDestroy can cancel the transfer while this routine waits
    // for it.
    if (auto it = loads_.find(id); it != loads_.end()) it->second.request = operation;
    while (!operation->IsDone()) co_await platform::NextFrame();
    const platform::net::WebResponse& response = operation->Response();
    if (!response.transportOk) {
      loads_.erase(id);
      if (fail) fail(response.error);
      co_return;
    }
    bytes = response.body;
  }
  // Removed before the callbacks, so a StopLoading made from inside one finds nothing and leaves
  // this running routine alone.
  loads_.erase(id);

  std::shared_ptr<const platform::Texture> texture;
  const auto size = PictureSize(*bytes);
  // The size is checked before decoding, since a small file can unpack into a huge picture. If
  // neither reader recognises the format, the size is unknown and the decoder decides.
  const bool tooLarge = size && (size->first > kMaxPictureSide || size->second > kMaxPictureSide);
  if (!tooLarge) texture = platform::Texture::FromEncodedBytes(std::string_view(*bytes));
  if (!texture) {
    // A kept file that no longer decodes would fail every later load too.
    if (fromCache) {
      RemoveImageFromCache(url);
      ExpirationData.SaveChanges();
    }
    if (fail) fail(kNotATexture);
    co_return;
  }
  if (fromCache) {
    // Each use keeps the picture young, as a fresh download would.
    std::error_code ec;
    // This restarts the lifetime, because FileIsExpired looks at the file's time. With a limit of
    // 24 hours, a picture used every 20 hours stays cached.
    fs::last_write_time(GetFilePathFromUrl(url), fs::file_time_type::clock::now(), ec);
    auto [entry, added] = ExpirationData.files.try_emplace(url);
    if (added) entry->second.expirationInHours = defaultExpirationHours;
    entry->second.saveTime = std::chrono::system_clock::now();
    ExpirationData.SaveChanges();
  } else {
    // Reached only after decoding succeeded, so a reply that is no picture is not kept.
    SaveImageToCache(url, *bytes, defaultExpirationHours);
  }
  try {
    if (success) success(std::move(texture));
  } catch (const std::exception&) {
    // An exception from the success callback is reported here too, so a caller can receive both
    // callbacks for one load, with the picture already cached.
    if (fail) fail(kNotATexture);
  }
}

}  // namespace kelvard
