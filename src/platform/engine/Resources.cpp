/*
 * Finds data files by case-insensitive relative path and keeps what was loaded from them. A path
 * is checked, looked up in an index made by scanning the root, and then read as text, JSON or a
 * texture. The index, the parsed documents and the assets each have their own mutex, and no two of
 * these are held at once, so they need no lock order. Background texture loads find the file on
 * the calling thread, read its bytes on one reader thread and finish through the main-thread
 * dispatcher. A new root or a refresh rebuilds the index first and then empties both caches.
 */
#include "platform/engine/Resources.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <sstream>

#include <sys/stat.h>

#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/os/Dispatcher.h"

namespace platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Together with std::equal_to<>, this lets the map be searched with a string_view, without
// building a string for each lookup.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Index {
  std::filesystem::path root;
  // Lower-case relative path (with extension, '/' separators) to the file.
  std::map<std::string, std::filesystem::path> files;
  // What a path asked for resolved to, found or not, while this index holds:
  // the same records are asked for by the same names many times a second.
  static constexpr std::size_t kMaxResolved = 4096;
  // An entry holding nullopt is a remembered miss, which is different from having no entry.
  std::unordered_map<std::string, std::optional<std::filesystem::path>, TextHash, std::equal_to<>> resolved;
  bool built = false;
};

Index& TheIndex() {
  static Index index;
  return index;
}

struct AssetCache {
  // The type is part of the key, so one path can hold assets of several types, and a caller can
  // cast the untyped pointer back to the type it asked with.
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> assets;
  std::mutex mutex;
};

AssetCache& TheAssets() {
  static AssetCache cache;
  return cache;
}

void ForgetAssets() {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  cache.assets.clear();
}

// Parsed JSON documents kept by file, so a record a screen reads again and
// again (an item's model, a scene loaded once more) is read and parsed once.
// A document is kept only while its file is the very file it was read from:
// same device, inode, size and change times.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0;
  // The change time still moves when a writer puts the modification time back to its old value.
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> StampOf(const std::filesystem::path& file) {
  struct stat st {};
  // Without a stamp the caller still reads the file, but does not cache the document.
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  const auto nanos = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
  return FileStamp{st.st_dev, st.st_ino, st.st_size, nanos(st.st_mtim), nanos(st.st_ctim)};
}

struct JsonCache {
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const Json> document;
  };
  // Bounds on the source text kept parsed: the game's records and scenes fit
  // many times over; a stray huge file is simply read each time.
  static constexpr std::size_t kMaxFileBytes = 512 * 1024;
  static constexpr std::size_t kMaxTotalBytes = 4 * 1024 * 1024;
  std::unordered_map<std::string, Entry> entries;  // by the file's full path
  // The sum of stamp.size over the entries. Each insert and erase must adjust it, or the limit
  // drifts away from what is really held.
  std::size_t totalBytes = 0;
  std::mutex mutex;
};

JsonCache& TheJsonCache() {
  static JsonCache cache;
  return cache;
}

void ForgetJson() {
  auto& cache = TheJsonCache();
  std::lock_guard lock(cache.mutex);
  cache.entries.clear();
  cache.totalBytes = 0;
}

std::shared_ptr<const Json> CachedJson(const std::filesystem::path& file, const FileStamp& stamp) {
  auto& cache = TheJsonCache();
  std::lock_guard lock(cache.mutex);
  const auto it = cache.entries.find(file.native());
  if (it == cache.entries.end()) return nullptr;
  if (it->second.stamp == stamp) return it->second.document;
  // Subtracts the size stored with the entry, since that is what was added; the file's present
  // size may be different.
  cache.totalBytes -= static_cast<std::size_t>(it->second.stamp.size);
  cache.entries.erase(it);
  return nullptr;
}

// A file written moments ago may be written again within the file system's
// clock tick, leaving every stamp field as it was: such a file is read anew
// each time until it has rested a while.
bool RestedLongEnough(const FileStamp& stamp) {
  constexpr std::int64_t kRestNanos = 2'000'000'000;
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  // A modification time in the future gives a negative difference, so such a file is not kept
  // either.
  return now - stamp.modified >= kRestNanos;
}

void KeepJson(const std::filesystem::path& file, const FileStamp& stamp, std::shared_ptr<const Json> document) {
  if (!RestedLongEnough(stamp)) return;
  const auto bytes = static_cast<std::size_t>(stamp.size);
  auto& cache = TheJsonCache();
  std::lock_guard lock(cache.mutex);
  // Nothing is evicted to make room. Once the limit is reached, further documents are parsed on
  // each load until stale entries go or the cache is cleared.
  if (bytes > JsonCache::kMaxFileBytes || cache.totalBytes + bytes > JsonCache::kMaxTotalBytes) return;
  // The lookup before the read found no entry for this file, so one found now was stored by
  // another load in the meantime. Its size must come off the total before it is replaced.
  if (const auto old = cache.entries.find(file.native()); old != cache.entries.end()) {
    cache.totalBytes -= static_cast<std::size_t>(old->second.stamp.size);
    cache.entries.erase(old);
  }
  cache.entries.emplace(file.native(), JsonCache::Entry{stamp, std::move(document)});
  cache.totalBytes += bytes;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::mutex& IndexMutex() {
  static std::mutex m;
  return m;
}

// The caller holds IndexMutex. The remembered answers are cleared with the file list, because they
// were derived from it.
void BuildIndex(Index& index) {
  index.files.clear();
  index.resolved.clear();
  // Set before the early return, so a missing root is not examined again on each lookup.
  index.built = true;
  std::error_code ec;
  if (index.root.empty() || !std::filesystem::is_directory(index.root, ec)) return;
  // Links are not followed, so nothing outside the root can be reached.
  for (auto it = std::filesystem::recursive_directory_iterator(index.root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_regular_file looks through a link to its target, so links need the second test.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const auto rel = std::filesystem::relative(it->path(), index.root, ec);
    // Skips just this file: the loop's increment sets ec afresh before the condition reads it.
    if (ec) continue;
    // Paths that differ only in case share one key, and emplace keeps the first one visited.
    index.files.emplace(Lower(rel.generic_string()), it->path());
  }
}

}  // namespace

void Resources::SetRoot(const std::filesystem::path& root) {
  {
    std::lock_guard lock(IndexMutex());
    auto& index = TheIndex();
    index.root = root;
    BuildIndex(index);
  }
  // Assets read from another root, or from files since changed, are not this data's.
  ForgetAssets();
  ForgetJson();
}

const std::filesystem::path& Resources::Root() { return TheIndex().root; }

void Resources::Refresh() {
  {
    std::lock_guard lock(IndexMutex());
    BuildIndex(TheIndex());
  }
  ForgetAssets();
  ForgetJson();
}

// Accepts relative paths with forward slashes, up to 512 bytes. Parts are compared whole, so
// "a/../b" is refused while "a..b" passes.
bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.size() > 512) return false;
  if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return false;
  }
  // Refuses a drive prefix such as "C:", which has no leading slash to give it away.
  if (path.size() > 1 && path[1] == ':') return false;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part == ".." || part == ".") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

// Answers come from the index, not the disk, so a file added after the scan is not found until
// Refresh or SetRoot.
std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
  if (!IsSafePath(path)) return std::nullopt;
  std::lock_guard lock(IndexMutex());
  auto& index = TheIndex();
  if (!index.built) BuildIndex(index);
  // This may return a remembered miss. Entries go by the spelling asked for, so "Props/Barrel" and
  // "props/barrel" are remembered separately.
  if (const auto known = index.resolved.find(path); known != index.resolved.end()) return known->second;
  std::optional<std::filesystem::path> found;
  const std::string key = Lower(path);
  // The path as given is tried first, then each extension in this order. With both barrel.json and
  // barrel.png present, "Barrel" finds the JSON file.
  for (const char* ext : {"", ".json", ".txt", ".png"}) {
    auto it = index.files.find(key + ext);
    if (it != index.files.end()) {
      found = it->second;
      break;
    }
  }
  // When full, new answers are no longer remembered but are still worked out correctly.
  if (index.resolved.size() < Index::kMaxResolved) index.resolved.emplace(std::string(path), found);
  return found;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto file = Resolve(path);
  if (!file) return std::nullopt;
  return ReadWhole(*file);
}

// The document may be the one other callers hold, hence const. Null means no file, a failed read
// or invalid JSON; only the last is logged here.
std::shared_ptr<const Json> Resources::LoadJsonShared(std::string_view path) {
  auto file = Resolve(path);
  if (!file) return nullptr;
  // The stamp is taken before the read: a file changed while being read
  // never matches it again.
  const auto stamp = StampOf(*file);
  if (stamp) {
    if (auto cached = CachedJson(*file, *stamp)) return cached;
  }
  auto text = ReadWhole(*file);
  if (!text) return nullptr;
  std::string error;
  auto parsed = json::TryParse(*text, &error);
  if (!parsed) {
    // Never kept: every load of a broken file says so again.
    Debug::LogError("Resource '" + std::string(path) + "' is not valid JSON: " + error);
    return nullptr;
  }
  auto document = std::make_shared<const Json>(std::move(*parsed));
  // A different byte count means the file changed between the stamp and the read, so the stamp
  // does not describe this text.
  if (stamp && static_cast<std::size_t>(stamp->size) == text->size()) KeepJson(*file, *stamp, document);
  return document;
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
  auto document = LoadJsonShared(path);
  if (!document) return std::nullopt;
  // Copies the whole document, so the caller can change it without touching the cached one. Use
  // LoadJsonShared where reading is enough.
  return *document;
}

std::vector<std::string> Resources::ListFolder(std::string_view folder, std::string_view extension) {
  std::vector<std::string> out;
  std::string prefix = Lower(folder);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  // An empty folder name fails this check and gives an empty list.
  if (!IsSafePath(folder)) return out;
  const std::string ext = Lower(extension);
  std::lock_guard lock(IndexMutex());
  auto& index = TheIndex();
  if (!index.built) BuildIndex(index);
  for (const auto& [key, file] : index.files) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The map is ordered, so results come sorted by lower-case path.
    if (key.rfind(prefix, 0) != 0) continue;
    const std::string rest = key.substr(prefix.size());
    // A further slash means the file lies in a subfolder, which is not listed.
    if (rest.find('/') != std::string::npos) continue;
    if (!ext.empty() && (rest.size() < ext.size() || rest.compare(rest.size() - ext.size(), ext.size(), ext) != 0)) continue;
    // The key is lower case, so the name is taken from the real path. Folder "props" with
    // extension ".json" turns Props/Barrel.json into "Props/Barrel".
    const auto rel = std::filesystem::relative(file, index.root).generic_string();
    out.push_back(ext.empty() ? rel : rel.substr(0, rel.size() - ext.size()));
  }
  return out;
}

std::string Resources::CacheKey(std::string_view path) { return Lower(path); }

// The key must come from CacheKey, or differently cased spellings would miss each other.
std::shared_ptr<const void> Resources::FindAsset(std::type_index type, const std::string& key) {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  const auto it = cache.assets.find({type, key});
  return it == cache.assets.end() ? nullptr : it->second;
}

void Resources::StoreAsset(std::type_index type, const std::string& key, std::shared_ptr<const void> asset) {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  cache.assets.insert_or_assign({type, key}, std::move(asset));
}

std::shared_ptr<const Texture> Resources::LoadTexture(std::string_view path) {
  if (path.empty()) return nullptr;
  // The key is the path as asked for, so "Barrel" and "Textures/Barrel" have separate entries even
  // when they lead to one file.
  const std::string key = CacheKey(path);
  if (auto cached = FindAsset(typeid(Texture), key)) return std::static_pointer_cast<const Texture>(cached);
  auto texture = Texture::Read(path);
  if (!texture && Lower(path).rfind("textures/", 0) != 0) texture = Texture::Read("Textures/" + std::string(path));
  // Failures are not stored, so a later call tries again.
  if (texture) StoreAsset(typeid(Texture), key, texture);
  return texture;
}

namespace {

// One thread that reads shipped files for background loads, in order.
class FileReader {
 public:
  static FileReader& Instance() {
    static FileReader reader;
    return reader;
  }
  void Post(std::function<void()> job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  ~FileReader() {
    {
      const std::lock_guard lock(mutex_);
      // Set under the lock, so the thread cannot test the flag, miss the change and then sleep
      // through the wake-up.
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

 private:
  FileReader() {
    // The dispatcher the jobs hand their results to must outlive this thread.
    MainThreadDispatcher::PendingCount();
    thread_ = std::thread([this] { Run(); });
  }
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Leaves only when the queue is empty, so jobs posted before the stop still run and the
        // join waits for them.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      // Runs with the lock released, so Post does not wait for a file read.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  // A read that breaks off yields nothing, so partial bytes never reach the texture decoder.
  if (in.bad()) return std::nullopt;
  return out.str();
}

}  // namespace

std::shared_ptr<ResourceRequest> Resources::LoadAsync(std::string_view pathIn,
                                                      std::function<void(std::shared_ptr<const Texture>)> onLoaded) {
  auto request = std::make_shared<ResourceRequest>();
  const std::string path(pathIn);
  const std::string key = CacheKey(path);
  auto finish = [request, onLoaded = std::move(onLoaded)](std::shared_ptr<const Texture> texture) {
    // A cancelled request is never marked done and its callback does not run. A texture already
    // read is still cached, as that happens before this step.
    if (request->cancelled_) return;
    request->asset_ = std::move(texture);
    request->done_ = true;
    if (onLoaded) onLoaded(request->asset_);
  };
  // Where the file is, found here (the index belongs to the main thread), as LoadTexture looks.
  std::string found = path;
  // Drops a given extension because one is added back below: "Barrel.png" and "Barrel" both look
  // for "Barrel.png".
  if (found.size() > 4 && found.compare(found.size() - 4, 4, ".png") == 0) found.resize(found.size() - 4);
  std::optional<std::filesystem::path> file;
  if (!path.empty()) {
    file = Resolve(found + ".png");
    if (!file && Lower(found).rfind("textures/", 0) != 0) {
      found = "Textures/" + found;
      file = Resolve(found + ".png");
    }
  }
  auto cached = path.empty() ? nullptr : std::static_pointer_cast<const Texture>(FindAsset(typeid(Texture), key));
  if (cached || !file) {
    // A cached texture or a missing file is also reported through the dispatcher, so callers
    // handle one way of completion. A missing file completes with null.
    MainThreadDispatcher::Enqueue([finish, cached] { finish(cached); });
    return request;
  }
  // The job owns copies of all it needs, so the reader thread touches neither the index nor the
  // caller's string_view.
  FileReader::Instance().Post([finish, file = *file, found, key] {
    auto bytes = ReadWholeFile(file);
    MainThreadDispatcher::Enqueue([finish, bytes = std::move(bytes), found, key] {
      std::shared_ptr<const Texture> texture;
      // Someone may have loaded it meanwhile: one texture per path.
      if (auto again = FindAsset(typeid(Texture), key)) {
        texture = std::static_pointer_cast<const Texture>(again);
      } else if (bytes) {
        // The texture is made here, in the dispatched step; the reader thread only fetches bytes.
        texture = Texture::FromShippedBytes(found, *bytes);
        if (texture) StoreAsset(typeid(Texture), key, texture);
      }
      finish(std::move(texture));
    });
  });
  return request;
}

void Resources::UnloadAsset(const std::shared_ptr<const void>& asset) {
  if (!asset) return;
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  // One asset may be stored under several keys, so all matching entries go. Holders of the pointer
  // keep the asset alive.
  std::erase_if(cache.assets, [&](const auto& entry) { return entry.second == asset; });
}

void Resources::UnloadUnusedAssets() {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  // A count of 1 means only this entry holds the asset. The lock keeps FindAsset from handing out
  // another reference during the test. An asset stored under two keys counts at least 2 and stays.
  std::erase_if(cache.assets, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::size_t Resources::LoadedAssetCount() {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  return cache.assets.size();
}

}  // namespace platform
