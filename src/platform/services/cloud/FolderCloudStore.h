#pragma once

// The service's side as files in a folder, so that two user data folders
// pointed at one folder behave as two devices of one service (also two
// processes: the dataset lock is a file lock). Every file is written to a
// temporary file and renamed into place. Pool, identity and dataset names
// never become paths themselves: pools and identities are hashed.
//
//   <remote>/<sha1(pool)>/<sha1(identity)>/<dataset>.json (+ .lock)
//   <local>/<sha1(pool)>/datasets/<dataset>.json
//   <local>/device-id

#include "platform/services/cloud/CloudStore.h"

#include <filesystem>
#include <mutex>

namespace platform {

class FolderCloudStore : public CloudStore {
 public:
  FolderCloudStore(std::filesystem::path remoteRoot, std::filesystem::path localRoot);

  std::optional<CloudError> LockRemote(const DatasetAddress& address, std::chrono::milliseconds timeout,
                                       std::unique_ptr<RemoteLock>& lock) override;
  std::optional<CloudError> ReadRemote(const DatasetAddress& address,
                                       std::optional<RemoteDatasetState>& state) override;
  std::optional<CloudError> WriteRemote(const DatasetAddress& address, const RemoteDatasetState& state) override;
  std::optional<CloudError> DeleteRemote(const DatasetAddress& address) override;

  LocalLoad ReadLocal(const std::string& pool, const std::string& dataset) override;
  std::optional<std::string> WriteLocal(const std::string& pool, const std::string& dataset,
                                        const LocalDatasetState& state) override;
  void SetAsideLocal(const std::string& pool, const std::string& dataset) override;
  void RemoveLocal(const std::string& pool, const std::string& dataset) override;
  std::vector<std::string> ListLocal(const std::string& pool) override;
  std::string DeviceId() override;

  const std::filesystem::path& remoteRoot() const { return remoteRoot_; }
  const std::filesystem::path& localRoot() const { return localRoot_; }

  // The text forms, also used by tests to look at what the service holds.
  static std::string EncodeRemote(const RemoteDatasetState& state);
  static std::optional<RemoteDatasetState> DecodeRemote(const std::string& text);
  static std::string EncodeLocal(const LocalDatasetState& state);
  static std::optional<LocalDatasetState> DecodeLocal(const std::string& text);

 private:
  std::filesystem::path RemoteFolder(const DatasetAddress& address) const;
  std::filesystem::path LocalFile(const std::string& pool, const std::string& dataset) const;

  const std::filesystem::path remoteRoot_;
  const std::filesystem::path localRoot_;
  std::mutex deviceMutex_;
  std::string deviceId_;
};

}  // namespace platform
