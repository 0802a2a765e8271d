#pragma once

#include <string>

#include "online/StoreInstanceManager.h"
#include "platform/engine/Event.h"

namespace kelvard {

// The one way into the in-app store. Until the store screen ships, opening it
// shows nothing and raises OnExitStore on the next frame, so whatever hid
// itself for the visit comes back.
class Store {
 public:
  // Raised once per close of the store screen.
  static inline platform::Event<> OnExitStore;

  static bool isOpen() { return isOpen_; }

  static void Open(const std::string& context) { Open(StoreInstanceManager::Page::Main, context); }
  static void Open(StoreInstanceManager::Page page, const std::string& context);

 private:
  static inline bool isOpen_ = false;
};

}  // namespace kelvard
