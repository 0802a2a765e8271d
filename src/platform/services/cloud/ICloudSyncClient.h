#pragma once

// The cloud identity and dataset-sync service: the datasets of one identity
// of one identity pool, kept on this device and synchronised with the
// service. The embedded default keeps the service's side in a folder
// (LocalCloudSyncClient); tests use FakeCloudSyncClient.

#include "platform/services/cloud/CloudCredentials.h"
#include "platform/services/cloud/ICloudDataset.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct CloudClientConfig {
  std::string region;
  bool logRequests = false;  // one log line per request: names and counts, never values or tokens
  bool useHttps = true;      // the transport of a networked service; the folder service has none
  std::chrono::milliseconds requestTimeout{20000};
  bool failFast = false;                 // no retry of a request that could not reach the service
  size_t maxDatasetBytes = 1024 * 1024;  // keys and values of the records not removed
};

class ICloudSyncClient {
 public:
  virtual ~ICloudSyncClient() = default;

  // The dataset of that name (the same object on every call), created on
  // this device when new. Names are 1 to 128 of A-Z a-z 0-9 _ . : -. nullptr
  // and *error for a bad name.
  virtual std::shared_ptr<ICloudDataset> OpenOrCreateDataset(std::string_view name, std::string* error = nullptr) = 0;
  // The datasets kept on this device.
  virtual std::vector<CloudDatasetMetadata> ListDatasets() const = 0;
  // Forgets every dataset kept on this device; the service keeps its copies.
  virtual void WipeData() = 0;
  virtual std::shared_ptr<CloudCredentials> Credentials() const = 0;
};

}  // namespace platform
