/*
 * Stores both sides of the synchronisation as JSON text files: the service's copies under one root
 * and this device's under another. A write turns the state into text and replaces the whole file;
 * a read takes the text back through a strict decoder that accepts a copy entirely or not at all.
 * Reading, writing and deleting a remote copy take no lock themselves, so a caller that reads,
 * changes and writes back must hold the lock from LockRemote throughout. The device id is the only
 * state cached in memory, and it has its own mutex.
 */
#include "platform/services/cloud/FolderCloudStore.h"

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/json/Json.h"
#include "platform/os/Paths.h"
#include "platform/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace platform {
namespace {

using Clock = std::chrono::system_clock;

// Cuts off anything finer than a millisecond, so a time of 1.2345 s is stored as 1234 and comes
// back slightly earlier than it was.
int64_t Millis(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// The milliseconds the clock can hold: a record's time beyond them would wrap
// when made a time point, and the sync compares these times.
constexpr int64_t kMaxMillis = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::max()).count();
// The cast rounds toward zero, so both limits lie inside the clock's range and can be converted
// back without overflow.
constexpr int64_t kMinMillis = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::duration::min()).count();

std::optional<Clock::time_point> FromMillis(int64_t ms) {
  if (ms > kMaxMillis || ms < kMinMillis) return std::nullopt;
  return Clock::time_point(std::chrono::milliseconds(ms));
}

// A removed record is still written, with a null value, so the removal itself reaches other
// devices. The "modified" mark concerns one device only and goes into local copies alone.
Json EncodeRecord(const CloudRecord& r, bool local) {
  Json j = Json::object();
  j["key"] = r.key;
  j["value"] = r.value ? Json(*r.value) : Json(nullptr);
  j["syncCount"] = r.syncCount;
  j["lastModified"] = Millis(r.lastModified);
  j["deviceLastModified"] = Millis(r.deviceLastModified);
  j["lastModifiedBy"] = r.lastModifiedBy;
  if (local) j["modified"] = r.isModified;
  return j;
}

// Strict readers: any field of the wrong kind makes the whole copy unreadable.
bool ReadString(const Json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}
// On failure `out` keeps its old value. 9223372036854775808, one past INT64_MAX, is refused
// instead of turning negative.
bool ReadInt(const Json& j, const char* key, int64_t& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number_integer()) return false;
  // An unsigned number past the signed range would wrap into another value.
  if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
  out = it->get<int64_t>();
  return true;
}
bool ReadBool(const Json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}
// A time outside the clock's range counts as unreadable, just like a missing field.
bool ReadTime(const Json& j, const char* key, Clock::time_point& out) {
  int64_t ms = 0;
  if (!ReadInt(j, key, ms)) return false;
  const auto time = FromMillis(ms);
  if (!time) return false;
  out = *time;
  return true;
}

// One bad record rejects the whole list, since dropping it alone would look like a record that was
// never there. An empty array is valid and gives an empty vector, which differs from nullopt.
std::optional<std::vector<CloudRecord>> DecodeRecords(const Json& j, bool local) {
  auto it = j.find("records");
  if (it == j.end() || !it->is_array()) return std::nullopt;
  std::vector<CloudRecord> records;
  std::unordered_set<std::string> keys;
  for (const Json& item : *it) {
    if (!item.is_object()) return std::nullopt;
    CloudRecord r;
    // The insert reports false for a key already seen, so a copy with the same key twice is
    // refused rather than one of the two being picked.
    if (!ReadString(item, "key", r.key) || r.key.empty() || !keys.insert(r.key).second) return std::nullopt;
    // The field must be present: null means the record was removed, while a missing field means
    // the copy is damaged.
    auto value = item.find("value");
    if (value == item.end()) return std::nullopt;
    if (value->is_string()) {
      r.value = value->get<std::string>();
    } else if (!value->is_null()) {
      return std::nullopt;
    }
    if (!ReadInt(item, "syncCount", r.syncCount) || r.syncCount < 0) return std::nullopt;
    if (!ReadTime(item, "lastModified", r.lastModified) ||
        !ReadTime(item, "deviceLastModified", r.deviceLastModified)) {
      return std::nullopt;
    }
    if (!ReadString(item, "lastModifiedBy", r.lastModifiedBy)) return std::nullopt;
    // Remote copies carry no such mark, so their records keep the default, unmodified.
    if (local && !ReadBool(item, "modified", r.isModified)) return std::nullopt;
    records.push_back(std::move(r));
  }
  return records;
}

// Owns the descriptor and gives the lock up when destroyed. Copying is forbidden because two
// owners would close the same descriptor number twice, and by then it could belong to another
// file.
class FileLock : public CloudStore::RemoteLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() override {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

// Folder and file failures are reported as Network errors, as if the service were out of reach. A
// copy that was read but makes no sense is a ServiceError instead.
CloudError Unreachable(const std::string& what) {
  return CloudError{CloudErrorCode::Network, "the service folder cannot be reached: " + what};
}

}  // namespace

FolderCloudStore::FolderCloudStore(std::filesystem::path remoteRoot, std::filesystem::path localRoot)
    : remoteRoot_(std::move(remoteRoot)), localRoot_(std::move(localRoot)) {}

std::filesystem::path FolderCloudStore::RemoteFolder(const DatasetAddress& address) const {
  return remoteRoot_ / Sha1Hex(address.pool) / Sha1Hex(address.identity);
}

// The path holds the pool but not the identity, which is stored inside the file. After a change of
// identity the same file is found, and its identityId tells whom it was kept for. The dataset name
// is used as it is, so it must already be fit for a file name.
std::filesystem::path FolderCloudStore::LocalFile(const std::string& pool, const std::string& dataset) const {
  return localRoot_ / Sha1Hex(pool) / "datasets" / (dataset + ".json");
}

// Tries the lock without blocking and sleeps between attempts, because a blocking flock has no
// timeout. `lock` is set only on success; on each error path the descriptor, if opened, is closed
// here.
std::optional<CloudError> FolderCloudStore::LockRemote(const DatasetAddress& address, std::chrono::milliseconds timeout,
                                                       std::unique_ptr<RemoteLock>& lock) {
  const auto folder = RemoteFolder(address);
  if (auto problem = Paths::CreatePrivateFolder(folder)) return Unreachable(*problem);
  // The lock needs a file of its own: flock holds on to the opened file, and WriteRemote renames a
  // new file over the .json, so a lock on the .json would stay with the replaced one.
  const auto file = folder / (address.dataset + ".lock");
  // O_CLOEXEC keeps a program started by this process from inheriting the descriptor and the lock
  // with it.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Unreachable(file.string() + ": " + std::strerror(errno));
  // The steady clock keeps the wait right when the system time is changed.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The lock belongs to this one opening of the file, so two stores in the same process exclude
    // each other as two processes do.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      lock = std::make_unique<FileLock>(fd);
      return std::nullopt;
    }
    // Saved at once, because close may overwrite errno before the message is made.
    const int err = errno;
    if (err == EINTR) continue;
    if (err != EWOULDBLOCK) {
      ::close(fd);
      return Unreachable(file.string() + ": " + std::strerror(err));
    }
    // Checked after an attempt, so a timeout of 0 still tries once. With 12 ms the attempts come
    // at about 0, 5, 10 and 15 ms, and the last one gives up.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return CloudError{CloudErrorCode::Timeout, "the dataset " + address.dataset + " stayed busy with another device"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// No error with an empty `state` means the service has no such dataset; callers must check the
// error first, since `state` is empty on failure too.
std::optional<CloudError> FolderCloudStore::ReadRemote(const DatasetAddress& address,
                                                       std::optional<RemoteDatasetState>& state) {
  state.reset();
  const auto file = RemoteFolder(address) / (address.dataset + ".json");
  std::error_code ec;
  // exists answers false both for a missing file and for a failed check; only `ec` tells them
  // apart. Taking a failure for absence would make the dataset look deleted.
  if (!std::filesystem::exists(file, ec)) {
    if (ec) return Unreachable(ec.message());
    return std::nullopt;
  }
  std::string error;
  auto text = ReadFile(file, &error);
  if (!text) return Unreachable(error);
  state = DecodeRemote(*text);
  // An unreadable copy must be an error, because an empty `state` alone would read as a missing
  // dataset.
  if (!state)
    return CloudError{CloudErrorCode::ServiceError, "the service's copy of " + address.dataset + " cannot be read"};
  return std::nullopt;
}

// Replaces the whole dataset, so `state` must hold all records to be kept, not just the changed
// ones.
std::optional<CloudError> FolderCloudStore::WriteRemote(const DatasetAddress& address,
                                                        const RemoteDatasetState& state) {
  const auto folder = RemoteFolder(address);
  if (auto problem = Paths::CreatePrivateFolder(folder)) return Unreachable(*problem);
  std::string error;
  if (!WriteFileAtomic(folder / (address.dataset + ".json"), EncodeRemote(state), &error)) return Unreachable(error);
  return std::nullopt;
}

// Deleting a dataset that is not there succeeds, as remove sets no error for a missing file. The
// .lock file stays: if it were removed, another device could lock a new file while the old one is
// still held.
std::optional<CloudError> FolderCloudStore::DeleteRemote(const DatasetAddress& address) {
  std::error_code ec;
  std::filesystem::remove(RemoteFolder(address) / (address.dataset + ".json"), ec);
  if (ec) return Unreachable(ec.message());
  return std::nullopt;
}

// Three outcomes: not found, found with a state, or found with a `problem` that says why the copy
// cannot be used.
CloudStore::LocalLoad FolderCloudStore::ReadLocal(const std::string& pool, const std::string& dataset) {
  LocalLoad load;
  const auto file = LocalFile(pool, dataset);
  std::error_code ec;
  // A failed check is not taken for absence: it goes on to ReadFile, so the copy counts as found.
  if (!std::filesystem::exists(file, ec) && !ec) return load;
  load.found = true;
  std::string error;
  auto text = ReadFile(file, &error);
  if (!text) {
    load.problem = error;
    return load;
  }
  auto state = DecodeLocal(*text);
  if (!state) {
    load.problem = file.string() + ": not a copy of a dataset";
    return load;
  }
  load.state = std::move(*state);
  return load;
}

// Returns the text of the problem, or nullopt once the copy is on disk.
std::optional<std::string> FolderCloudStore::WriteLocal(const std::string& pool, const std::string& dataset,
                                                        const LocalDatasetState& state) {
  const auto file = LocalFile(pool, dataset);
  if (auto problem = Paths::CreatePrivateFolder(file.parent_path())) return problem;
  std::string error;
  if (!WriteFileAtomic(file, EncodeLocal(state), &error)) return error;
  return std::nullopt;
}

// Renames the copy to something like "notes.json.unreadable-1700000000000". Its extension is then
// no longer ".json", so ListLocal passes over it and ReadLocal finds nothing under the old name.
void FolderCloudStore::SetAsideLocal(const std::string& pool, const std::string& dataset) {
  const auto file = LocalFile(pool, dataset);
  auto aside = file;
  aside += ".unreadable-" + std::to_string(Millis(Clock::now()));
  std::error_code ec;
  std::filesystem::rename(file, aside, ec);
  // When it cannot be renamed it is removed, so that the next read does not meet the same copy
  // again.
  if (ec) std::filesystem::remove(file, ec);
}

void FolderCloudStore::RemoveLocal(const std::string& pool, const std::string& dataset) {
  std::error_code ec;
  std::filesystem::remove(LocalFile(pool, dataset), ec);
}

std::vector<std::string> FolderCloudStore::ListLocal(const std::string& pool) {
  std::vector<std::string> names;
  std::error_code ec;
  // A pool without a folder sets `ec` and gives an empty list. An error while stepping ends the
  // listing with the names found so far.
  for (auto it = std::filesystem::directory_iterator(localRoot_ / Sha1Hex(pool) / "datasets", ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const auto& path = it->path();
    // stem drops just the last extension, so "a.b.json" gives the dataset "a.b".
    if (path.extension() == ".json" && it->is_regular_file(ec)) names.push_back(path.stem().string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Looks in memory, then in the file, and only then makes a new id. The mutex is held throughout,
// so two threads asking first at the same time get the same id.
std::string FolderCloudStore::DeviceId() {
  std::lock_guard lock(deviceMutex_);
  if (!deviceId_.empty()) return deviceId_;
  const auto file = localRoot_ / "device-id";
  if (auto text = ReadFile(file)) {
    std::string id = *text;
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // Anything but 36 characters of lower-case hex digits and dashes is treated as no id and
    // replaced below.
    if (id.size() == 36 && id.find_first_not_of("0123456789abcdef-") == std::string::npos) {
      deviceId_ = id;
      return deviceId_;
    }
  }
  // Set before the file is written: if the write fails, the id still holds for the life of this
  // store, but a later one will make another.
  deviceId_ = NewGuid();
  std::string error;
  const auto problem = Paths::CreatePrivateFolder(localRoot_);
  // A folder problem skips the write and leaves `error` empty, which is why the message picks
  // between the two.
  if (problem || !WriteFileAtomic(file, deviceId_ + "\n", &error)) {
    Debug::LogWarning("[CloudSync] this device's id is not kept: " + (problem ? *problem : error));
  }
  return deviceId_;
}

std::string FolderCloudStore::EncodeRemote(const RemoteDatasetState& state) {
  Json j = Json::object();
  j["generation"] = state.generation;
  j["syncCount"] = state.syncCount;
  j["creationDate"] = Millis(state.creationDate);
  j["lastModified"] = Millis(state.lastModified);
  j["lastModifiedBy"] = state.lastModifiedBy;
  Json records = Json::array();
  for (const auto& r : state.records) records.push_back(EncodeRecord(r, false));
  j["records"] = std::move(records);
  return json::Dump(j);
}

// Nullopt for any missing, mistyped or out-of-range field. The generation must not be empty here,
// whereas DecodeLocal accepts an empty one.
std::optional<RemoteDatasetState> FolderCloudStore::DecodeRemote(const std::string& text) {
  auto j = json::TryParse(text);
  if (!j || !j->is_object()) return std::nullopt;
  RemoteDatasetState state;
  if (!ReadString(*j, "generation", state.generation) || state.generation.empty()) return std::nullopt;
  if (!ReadInt(*j, "syncCount", state.syncCount) || state.syncCount < 0) return std::nullopt;
  if (!ReadTime(*j, "creationDate", state.creationDate) || !ReadTime(*j, "lastModified", state.lastModified))
    return std::nullopt;
  if (!ReadString(*j, "lastModifiedBy", state.lastModifiedBy)) return std::nullopt;
  auto records = DecodeRecords(*j, false);
  if (!records) return std::nullopt;
  state.records = std::move(*records);
  return state;
}

// Field names and kinds must match DecodeLocal, which refuses the whole copy over a single
// difference.
std::string FolderCloudStore::EncodeLocal(const LocalDatasetState& state) {
  Json j = Json::object();
  j["identityId"] = state.identityId;
  j["generation"] = state.generation;
  j["lastSyncCount"] = state.lastSyncCount;
  j["lastSyncTime"] = Millis(state.lastSyncTime);
  j["creationDate"] = Millis(state.creationDate);
  j["pendingDelete"] = state.pendingDelete;
  Json records = Json::array();
  for (const auto& r : state.records) records.push_back(EncodeRecord(r, true));
  j["records"] = std::move(records);
  return json::Dump(j);
}

// The "modified" marks and pendingDelete are required, since a guessed default could lose a change
// or a deletion not yet sent.
std::optional<LocalDatasetState> FolderCloudStore::DecodeLocal(const std::string& text) {
  auto j = json::TryParse(text);
  if (!j || !j->is_object()) return std::nullopt;
  LocalDatasetState state;
  if (!ReadString(*j, "identityId", state.identityId) || !ReadString(*j, "generation", state.generation))
    return std::nullopt;
  if (!ReadInt(*j, "lastSyncCount", state.lastSyncCount) || state.lastSyncCount < 0) return std::nullopt;
  if (!ReadTime(*j, "lastSyncTime", state.lastSyncTime) || !ReadTime(*j, "creationDate", state.creationDate))
    return std::nullopt;
  if (!ReadBool(*j, "pendingDelete", state.pendingDelete)) return std::nullopt;
  auto records = DecodeRecords(*j, true);
  if (!records) return std::nullopt;
  state.records = std::move(*records);
  return state;
}

}  // namespace platform
