/*
 * Pairs a raw pointer with a weak reference to the object's life token, so holding a handle never
 * keeps the object alive. Access goes through the token test, which must come before any use of
 * the pointer.
 */
#pragma once

#include <cassert>
#include <memory>
#include <type_traits>

#include "platform/engine/Object.h"

namespace platform {

// A weak handle to an engine object: tests false once the object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Reset(object); }
  Ref(T& object) { Reset(&object); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    // Going through get() turns a dead handle into an empty one.
    Reset(other.get());
  }

  void Reset(T* object = nullptr) {
    ptr_ = object;
    if (object) {
      life_ = static_cast<const Object*>(object)->life_;
    } else {
      life_.reset();
    }
  }

  // A requested destruction does not count: the handle stays true until the object is really gone.
  explicit operator bool() const { return ptr_ != nullptr && !life_.expired(); }
  T* get() const { return *this ? ptr_ : nullptr; }
  T* operator->() const {
    assert(*this && "dereferencing a destroyed object");
    return get();
  }
  T& operator*() const {
    assert(*this && "dereferencing a destroyed object");
    return *get();
  }

  // Handles to two different dead objects compare equal, as both give null.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace platform
