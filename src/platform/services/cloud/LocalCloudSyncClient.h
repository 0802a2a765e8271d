#pragma once

#include "platform/services/cloud/CloudSyncClient.h"

#include <filesystem>

namespace platform {

// The embedded default: the service's side lives in a folder, the folder of
// the setting "cloudRemoteFolder" when set (a relative one is taken inside
// the user data folder), else the user data folder's "cloud-remote". This
// device's copies live in the user data folder's "cloud-local". Two user data
// folders given the same remote folder are two devices of one service.
class LocalCloudSyncClient : public CloudSyncClient {
 public:
  explicit LocalCloudSyncClient(std::shared_ptr<CloudCredentials> credentials, CloudClientConfig config = {});

  static std::filesystem::path RemoteFolder();
  static std::filesystem::path LocalFolder();
};

}  // namespace platform
