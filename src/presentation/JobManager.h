#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The host every job runs on: an ordinary object of the active scene, made
// on demand, so a scene change ends its jobs with it.
class JobManager : public platform::Component {
 public:
  static constexpr const char* kObjectName = "JobManager";

  // The live host; else the first one in the loaded scenes; else a new object
  // "JobManager". None once the application has been told it quits.
  static JobManager* Instance();

  void Awake() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static inline platform::Ref<JobManager> instance_;
};

}  // namespace kelvard
