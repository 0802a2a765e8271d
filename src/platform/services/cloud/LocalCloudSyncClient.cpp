/*
 * Supplies the folder-backed store to the common sync client, with both paths worked out once at
 * construction, so a later change of the setting does not move an existing client.
 */
#include "platform/services/cloud/LocalCloudSyncClient.h"

#include "platform/os/Config.h"
#include "platform/os/Paths.h"
#include "platform/services/cloud/FolderCloudStore.h"

namespace platform {

// The folder methods are static because they run before the base class is constructed.
LocalCloudSyncClient::LocalCloudSyncClient(std::shared_ptr<CloudCredentials> credentials, CloudClientConfig config)
    : CloudSyncClient(std::move(credentials), std::move(config),
                      std::make_shared<FolderCloudStore>(RemoteFolder(), LocalFolder())) {}

std::filesystem::path LocalCloudSyncClient::RemoteFolder() {
  const std::filesystem::path configured = Config::Current().Get("cloudRemoteFolder");
  if (configured.empty()) return Paths::DataDir() / "cloud-remote";
  if (configured.is_relative()) return Paths::DataDir() / configured;
  return configured;
}

std::filesystem::path LocalCloudSyncClient::LocalFolder() { return Paths::DataDir() / "cloud-local"; }

}  // namespace platform
