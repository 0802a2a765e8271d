#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/json/Json.h"

namespace platform {
class Texture;
namespace net {
class WebOperation;
}
}  // namespace platform

namespace kelvard {

// The picture download cache of the news panel: a picture fetched by address
// is kept as a file of the user data folder, so the next load of the same
// address reads the file. Each kept picture expires some hours after its
// file was last written; every load first sweeps the expired ones.
class FileService : public platform::Component {
 public:
  static constexpr const char* imageCacheFolder = "FileServiceImageCache";
  static constexpr const char* expirationStoreKey = "FileService.ExpirationData";
  static constexpr float defaultExpirationHours = 180.0f;
  // Pictures larger than this on a side are refused before they are decoded.
  static constexpr int kMaxPictureSide = 2048;
  static constexpr const char* kNotATexture = "File could not be parsed into Texture2D.";

  struct FileExpirationData {
    std::chrono::system_clock::time_point saveTime;
    float expirationInHours = defaultExpirationHours;
  };
  struct FileExpirations {
    std::map<std::string, FileExpirationData> files;
    // Stores the whole table in the encrypted settings.
    void SaveChanges() const;
    // An unreadable text gives none.
    static std::optional<FileExpirations> FromJson(std::string_view text);
    std::string ToJson() const;
  };

  using Success = std::function<void(std::shared_ptr<const platform::Texture>)>;
  using Failure = std::function<void(const std::string& message)>;

  FileExpirations ExpirationData;

  static FileService* Instance() { return instance_.get(); }

  // Starts a load; the callbacks run later, on the main thread. The handle stops it.
  int LoadImage(const std::string& url, Success success, Failure fail);
  void StopLoading(int handle);

  static std::filesystem::path GetFilePathFromUrl(std::string_view url);
  static bool FileExistsInCache(std::string_view url);
  void ClearExpiredFromCache();
  bool FileIsExpired(const std::string& url) const;
  void RemoveImageFromCache(const std::string& url);
  void SaveImageToCache(const std::string& url, std::string_view bytes, float expirationInHours);

  // Width and height from a PNG or JPEG header, without decoding; none for other bytes.
  static std::optional<std::pair<int, int>> PictureSize(std::string_view bytes);

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Routine Load(int id, std::string url, Success success, Failure fail);

  struct PendingLoad {
    platform::RoutineHandle routine = 0;
    std::shared_ptr<platform::net::WebOperation> request;
  };
  std::map<int, PendingLoad> loads_;
  int nextLoad_ = 1;
  bool duplicate_ = false;

  static inline platform::Ref<FileService> instance_;
};

}  // namespace kelvard
