/*
 * Declares a CloudStore that carries a device name and a shared FakeCloudBackend, so several
 * stores, each built with its own name, can be given the same backend.
 */
#pragma once

#include "platform/services/cloud/CloudStore.h"

#include <memory>
#include <string>

namespace platform {

// A forward declaration is enough here: a shared_ptr member may point to an incomplete type, so
// users of this header need not include the backend.
class FakeCloudBackend;

// One device's view of a FakeCloudBackend.
class MemoryCloudStore : public CloudStore {
 public:
  MemoryCloudStore(std::shared_ptr<FakeCloudBackend> backend, std::string device);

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
  std::string DeviceId() override { return device_; }

 private:
  // Shared ownership: the backend lives at least as long as a store that holds it, in whatever
  // order the stores are destroyed.
  std::shared_ptr<FakeCloudBackend> backend_;
  std::string device_;
};

}  // namespace platform
