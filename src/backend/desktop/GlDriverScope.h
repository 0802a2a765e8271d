#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

// Marks calls into the GL driver. Mesa keeps what it allocates while it opens
// a display, makes a context or compiles the shader variants a new draw state
// needs, for the life of the process; under the leak checker that would read
// as our leak, so the checker looks away inside these scopes (which hold GL
// calls and nothing of ours that allocates).
class GlDriverScope {
 public:
#if defined(__SANITIZE_ADDRESS__)
  GlDriverScope() { __lsan_disable(); }
  ~GlDriverScope() { __lsan_enable(); }
#else
  // Written out, so a scope is never an "unused variable" without the checker.
  GlDriverScope() {}
  ~GlDriverScope() {}
#endif
  GlDriverScope(const GlDriverScope&) = delete;
  GlDriverScope& operator=(const GlDriverScope&) = delete;
};

}  // namespace platform
