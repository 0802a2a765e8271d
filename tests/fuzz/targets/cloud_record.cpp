// The records of the cloud dataset: the service's copy and this device's copy.

#include "platform/services/cloud/FolderCloudStore.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

// Offers the same text to both decoders, one after the other, so a text that is refused as a
// service copy is still tried as a device copy.
int FuzzOne_cloud_record(const uint8_t* data, size_t size) {
  using platform::FolderCloudStore;
  const std::string text = AsText(data, size);
  if (const auto remote = FolderCloudStore::DecodeRemote(text)) {
    const std::string written = FolderCloudStore::EncodeRemote(*remote);
    const auto again = FolderCloudStore::DecodeRemote(written);
    Check(again.has_value(), "cloud_record", "a service copy the game wrote does not read back");
    // Compares the two written texts, not the input, which may spell the same record in another
    // way. Dereferencing again is allowed here because a failed Check above aborts and does not
    // return.
    Check(FolderCloudStore::EncodeRemote(*again) == written, "cloud_record", "a service copy read back differently");
  }
  if (const auto local = FolderCloudStore::DecodeLocal(text)) {
    const std::string written = FolderCloudStore::EncodeLocal(*local);
    const auto again = FolderCloudStore::DecodeLocal(written);
    Check(again.has_value(), "cloud_record", "a device copy the game wrote does not read back");
    Check(FolderCloudStore::EncodeLocal(*again) == written, "cloud_record", "a device copy read back differently");
  }
  return 0;
}

}  // namespace kelvard::fuzz
