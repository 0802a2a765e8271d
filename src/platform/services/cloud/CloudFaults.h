#pragma once

#include "platform/services/cloud/CloudError.h"

#include <functional>
#include <string>

namespace platform {

// What a misbehaving service does to a request: the hooks through which the
// fake client fails, hangs and loses its network. The embedded default has none.
class CloudFaults {
 public:
  enum class Action { Proceed, Fail, Hang };
  struct Decision {
    Action action = Action::Proceed;
    CloudError error;
  };

  virtual ~CloudFaults() = default;

  // Asked on the background thread when a synchronisation begins.
  virtual Decision OnSyncRequest(const std::string& dataset) = 0;
  virtual bool IsOffline() const = 0;
  // Keeps a request that never answers; calling `resume` lets it go on late.
  virtual void Park(std::function<void()> resume) = 0;
  // Keeps a request that waits for the network; `run` is called once online.
  virtual void WaitForConnectivity(std::function<void()> run) = 0;
};

}  // namespace platform
