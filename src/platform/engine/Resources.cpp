#include "platform/engine/Resources.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <sstream>

#include "platform/engine/Log.h"
#include "platform/engine/Texture.h"
#include "platform/os/Dispatcher.h"

namespace platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

struct Index {
  std::filesystem::path root;
  // Lower-case relative path (with extension, '/' separators) to the file.
  std::map<std::string, std::filesystem::path> files;
  bool built = false;
};

Index& TheIndex() {
  static Index index;
  return index;
}

struct AssetCache {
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

std::mutex& IndexMutex() {
  static std::mutex m;
  return m;
}

void BuildIndex(Index& index) {
  index.files.clear();
  index.built = true;
  std::error_code ec;
  if (index.root.empty() || !std::filesystem::is_directory(index.root, ec)) return;
  // Links are not followed, so nothing outside the root can be reached.
  for (auto it = std::filesystem::recursive_directory_iterator(index.root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const auto rel = std::filesystem::relative(it->path(), index.root, ec);
    if (ec) continue;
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
}

const std::filesystem::path& Resources::Root() { return TheIndex().root; }

void Resources::Refresh() {
  {
    std::lock_guard lock(IndexMutex());
    BuildIndex(TheIndex());
  }
  ForgetAssets();
}

bool Resources::IsSafePath(std::string_view path) {
  if (path.empty() || path.size() > 512) return false;
  if (path.front() == '/' || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return false;
  }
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

std::optional<std::filesystem::path> Resources::Resolve(std::string_view path) {
  if (!IsSafePath(path)) return std::nullopt;
  std::lock_guard lock(IndexMutex());
  auto& index = TheIndex();
  if (!index.built) BuildIndex(index);
  const std::string key = Lower(path);
  for (const char* ext : {"", ".json", ".txt", ".png"}) {
    auto it = index.files.find(key + ext);
    if (it != index.files.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) {
  auto file = Resolve(path);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::optional<Json> Resources::LoadJson(std::string_view path) {
  auto text = LoadText(path);
  if (!text) return std::nullopt;
  std::string error;
  auto parsed = json::TryParse(*text, &error);
  if (!parsed) Debug::LogError("Resource '" + std::string(path) + "' is not valid JSON: " + error);
  return parsed;
}

std::vector<std::string> Resources::ListFolder(std::string_view folder, std::string_view extension) {
  std::vector<std::string> out;
  std::string prefix = Lower(folder);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (!IsSafePath(folder)) return out;
  const std::string ext = Lower(extension);
  std::lock_guard lock(IndexMutex());
  auto& index = TheIndex();
  if (!index.built) BuildIndex(index);
  for (const auto& [key, file] : index.files) {
    if (key.rfind(prefix, 0) != 0) continue;
    const std::string rest = key.substr(prefix.size());
    if (rest.find('/') != std::string::npos) continue;
    if (!ext.empty() && (rest.size() < ext.size() || rest.compare(rest.size() - ext.size(), ext.size(), ext) != 0)) continue;
    const auto rel = std::filesystem::relative(file, index.root).generic_string();
    out.push_back(ext.empty() ? rel : rel.substr(0, rel.size() - ext.size()));
  }
  return out;
}

std::string Resources::CacheKey(std::string_view path) { return Lower(path); }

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
  const std::string key = CacheKey(path);
  if (auto cached = FindAsset(typeid(Texture), key)) return std::static_pointer_cast<const Texture>(cached);
  auto texture = Texture::Read(path);
  if (!texture && Lower(path).rfind("textures/", 0) != 0) texture = Texture::Read("Textures/" + std::string(path));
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
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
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
    if (request->cancelled_) return;
    request->asset_ = std::move(texture);
    request->done_ = true;
    if (onLoaded) onLoaded(request->asset_);
  };
  // Where the file is, found here (the index belongs to the main thread), as LoadTexture looks.
  std::string found = path;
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
    MainThreadDispatcher::Enqueue([finish, cached] { finish(cached); });
    return request;
  }
  FileReader::Instance().Post([finish, file = *file, found, key] {
    auto bytes = ReadWholeFile(file);
    MainThreadDispatcher::Enqueue([finish, bytes = std::move(bytes), found, key] {
      std::shared_ptr<const Texture> texture;
      // Someone may have loaded it meanwhile: one texture per path.
      if (auto again = FindAsset(typeid(Texture), key)) {
        texture = std::static_pointer_cast<const Texture>(again);
      } else if (bytes) {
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
  std::erase_if(cache.assets, [&](const auto& entry) { return entry.second == asset; });
}

void Resources::UnloadUnusedAssets() {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  std::erase_if(cache.assets, [](const auto& entry) { return entry.second.use_count() == 1; });
}

std::size_t Resources::LoadedAssetCount() {
  auto& cache = TheAssets();
  std::lock_guard lock(cache.mutex);
  return cache.assets.size();
}

}  // namespace platform
