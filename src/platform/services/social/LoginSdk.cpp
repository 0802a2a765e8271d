/*
 * Keeps the login SDK in force in one static pointer; Current fills it with a LocalLoginSdk
 * whenever it is null, so SetCurrent(nullptr) merely empties it.
 */
#include "platform/services/social/LoginSdk.h"

#include "platform/services/social/LocalLoginSdk.h"

namespace platform::social {
namespace {

std::shared_ptr<ILoginSdk>& Slot() {
  static std::shared_ptr<ILoginSdk> sdk;
  return sdk;
}

}  // namespace

std::shared_ptr<ILoginSdk> LoginSdk::Current() {
  auto& sdk = Slot();
  if (!sdk) sdk = std::make_shared<LocalLoginSdk>();
  return sdk;
}

void LoginSdk::SetCurrent(std::shared_ptr<ILoginSdk> sdk) { Slot() = std::move(sdk); }

}  // namespace platform::social
