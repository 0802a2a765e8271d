#pragma once

#include <memory>

namespace platform {

template <class T>
class Ref;

// Base of everything the engine owns and hands out weak handles to. The life
// token dies with the object, which is what makes a Ref test false.
class Object {
 public:
  Object() : life_(std::make_shared<char>(0)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // True once Destroy was asked for; the object itself goes at the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

 protected:
  void MarkDestroyRequested() { destroyRequested_ = true; }

 private:
  template <class T>
  friend class Ref;
  std::shared_ptr<char> life_;
  bool destroyRequested_ = false;
};

}  // namespace platform
