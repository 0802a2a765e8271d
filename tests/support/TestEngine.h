#pragma once

// A headless engine for tests: fixed 1/60 s frames, the shipped data as the
// resource root (or a folder the test fills), input scripted per frame.

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/gui/GuiLayer.h"
#include "platform/gui/GuiQuery.h"

namespace kelvard::test {

inline std::filesystem::path ShippedDataRoot() {
  if (const char* env = std::getenv("KELVARD_DATA_ROOT"); env && *env) return env;
  return KELVARD_SOURCE_DATA_DIR;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("kelvard-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class TestEngine {
 public:
  explicit TestEngine(std::filesystem::path dataRoot = ShippedDataRoot()) {
    platform::Debug::SetEcho(std::getenv("KELVARD_TEST_LOG") != nullptr);
    platform::Resources::SetRoot(dataRoot);
    engine_ = std::make_unique<platform::Engine>();
    engine_->SetBackend(&backend_);
    platform::GuiLayer::Install(*engine_);
  }
  ~TestEngine() { engine_.reset(); }

  platform::Engine& engine() { return *engine_; }
  platform::HeadlessBackend& backend() { return backend_; }

  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_->RunFrame();
  }
  // What a player sees and presses, by caption.
  std::vector<std::string> VisibleTexts() const { return platform::GuiQuery::VisibleTexts(); }
  bool IsVisible(std::string_view text) const { return platform::GuiQuery::IsTextVisible(text); }
  // Presses a button by caption and runs the frame in which it takes effect.
  void Press(const std::string& caption) {
    platform::GuiQuery::Press(caption);
    engine_->RunFrame();
  }

  // Runs frames until pred holds (checked after each frame); false when it never did.
  bool RunUntil(const std::function<bool()>& pred, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
      engine_->RunFrame();
      if (pred()) return true;
    }
    return false;
  }

 private:
  platform::HeadlessBackend backend_;
  std::unique_ptr<platform::Engine> engine_;
};

// Collects log lines while it lives.
class LogCapture {
 public:
  LogCapture() {
    token_ = platform::Debug::AddListener([this](platform::LogLevel, std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogCapture() { platform::Debug::RemoveListener(token_); }
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const {
    for (const auto& l : lines_) {
      if (l.find(fragment) != std::string::npos) return true;
    }
    return false;
  }

 private:
  int token_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace kelvard::test
