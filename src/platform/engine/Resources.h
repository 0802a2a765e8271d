#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/json/Json.h"

namespace platform {

class Texture;

// A shipped texture loading in the background (Resources::LoadAsync). The
// file is read on a worker thread; the texture is made, and the request
// becomes done, on the main thread (through the MainThreadDispatcher).
class ResourceRequest {
 public:
  bool isDone() const { return done_; }
  // The texture once done; none when the path names no picture.
  const std::shared_ptr<const Texture>& asset() const { return asset_; }
  // A cancelled request never becomes done and runs no callback.
  void Cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  friend class Resources;
  bool done_ = false;
  bool cancelled_ = false;  // main thread only, like done_
  std::shared_ptr<const Texture> asset_;
};

// Shipped game data under the data root, found by path the way the original
// engine's resource folders are: case-insensitive, extension optional. Paths
// often come from saves and the web, so anything absolute, containing "..",
// or leading outside the data root is refused.
class Resources {
 public:
  static void SetRoot(const std::filesystem::path& root);
  static const std::filesystem::path& Root();
  // Re-reads the file index (after tests add files).
  static void Refresh();

  static bool IsSafePath(std::string_view path);
  static std::optional<std::filesystem::path> Resolve(std::string_view path);
  static bool Exists(std::string_view path) { return Resolve(path).has_value(); }
  static std::optional<std::string> LoadText(std::string_view path);
  // nullopt when missing or not valid JSON (the latter is logged).
  static std::optional<Json> LoadJson(std::string_view path);
  // LoadJson without the copy: the parsed document, shared and read-only,
  // or none when missing or not valid JSON (logged). A file read before is
  // parsed again only once it has changed.
  static std::shared_ptr<const Json> LoadJsonShared(std::string_view path);
  // Resource paths (relative, without extension) of the files in a folder
  // (not its subfolders) with the given extension, e.g. (".txt").
  static std::vector<std::string> ListFolder(std::string_view folder, std::string_view extension);

  // A data asset: the JSON file at the path read once into a T through
  // T::FromAsset(json, path) (none when the file is refused) and shared,
  // read-only, by everyone who loads the same path until nothing holds it and
  // UnloadUnusedAssets runs. Missing or refused files are not cached.
  template <class T>
  static std::shared_ptr<const T> LoadAsset(std::string_view path) {
    const std::string key = CacheKey(path);
    if (auto cached = FindAsset(typeid(T), key)) return std::static_pointer_cast<const T>(cached);
    const auto json = LoadJson(path);
    if (!json) return nullptr;
    std::shared_ptr<const T> asset = T::FromAsset(*json, path);
    if (asset) StoreAsset(typeid(T), key, asset);
    return asset;
  }
  // A picture by path ("AdventureScreens/Farm" is also looked up under
  // "Textures/"); none when missing or not a picture. Cached like data assets.
  static std::shared_ptr<const Texture> LoadTexture(std::string_view path);
  // LoadTexture off the main thread: onLoaded (optional) runs on the main
  // thread with the texture, or none, once the request is done; never in
  // this call, even when the texture is cached already.
  static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view path,
                                                    std::function<void(std::shared_ptr<const Texture>)> onLoaded = {});
  // Drops the asset from the cache now; holders keep their copy.
  static void UnloadAsset(const std::shared_ptr<const void>& asset);
  // Drops every cached asset that nothing outside the cache holds.
  static void UnloadUnusedAssets();
  static std::size_t LoadedAssetCount();

 private:
  static std::string CacheKey(std::string_view path);
  static std::shared_ptr<const void> FindAsset(std::type_index type, const std::string& key);
  static void StoreAsset(std::type_index type, const std::string& key, std::shared_ptr<const void> asset);
};

}  // namespace platform
