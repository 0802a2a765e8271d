/*
 * Supplies the fixture for tests that need a window, with helpers for scratch files and log lines.
 * SetUp builds the engine, then the backend, then joins them; a test adds a camera, steps frames
 * by hand and reads the last picture back. GUI state, resource root and colour filter are
 * process-wide, so SetUp or TearDown sets them anew. The scratch folder and the log listener are
 * removed by their helpers' destructors.
 */
#pragma once

// A desktop backend on a real window (SDL's offscreen driver where there is
// no display) under a fresh engine, frames unpaced and kept for reading.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "backend/desktop/DesktopBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/gui/GUI.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiLayer.h"

namespace platform::desktoptest {

inline std::filesystem::path ShippedData() {
  if (const char* env = std::getenv("KELVARD_DATA_ROOT"); env && *env) return env;
  return KELVARD_SOURCE_DATA_DIR;
}

inline bool WindowAvailable() {
  // Asked once per process and remembered, so later changes to the environment do not alter the
  // answer.
  static const bool available = DesktopBackend::Available(true);
  return available;
}

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("kelvard-desktop-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error code overload keeps a failed removal from throwing out of a destructor, which
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Collects log lines while it lives.
class LogLines {
 public:
  LogLines() {
    // The listener holds this object's address until the destructor removes it. The line is
    // copied, as the view need not outlast the call.
    token_ = Debug::AddListener([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
  }
  ~LogLines() { Debug::RemoveListener(token_); }
  int Count(std::string_view fragment) const {
    int n = 0;
    for (const auto& l : lines_) n += l.find(fragment) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  int token_ = 0;
  std::vector<std::string> lines_;
};

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves engine_ and backend_ null; TearDown still runs, and resetting them then does
    // nothing.
    if (!WindowAvailable()) GTEST_SKIP() << "no video driver can open a GL 3.3 window here";
    Debug::SetEcho(std::getenv("KELVARD_TEST_LOG") != nullptr);
    Resources::SetRoot(DataRoot());
    GuiContext::Current().Reset();
    engine_ = std::make_unique<Engine>();
    DesktopOptions options;
    options.pacing = false;
    options.audio = false;
    options.allowOffscreen = true;
    options.width = 640;
    options.height = 360;
    backend_ = std::make_unique<DesktopBackend>(options);
    backend_->SetKeepFrames(true);
    engine_->SetBackend(backend_.get());
    GuiLayer::Install(*engine_);
  }
  void TearDown() override {
    // The engine goes first because it was given a pointer to the backend; left to the members'
    // own order, the backend would go first.
    engine_.reset();
    backend_.reset();
    GuiContext::Current().Reset();
    DesktopBackend::colorFilter = Color::white();
  }

  // Called from SetUp and not from a constructor, so a derived fixture's override is the one used.
  virtual std::filesystem::path DataRoot() const { return ShippedData(); }

  Camera& AddCamera(Vector3 position, Vector3 euler = {}) {
    GameObject& o = GameObject::Create("Main Camera");
    o.tag = "MainCamera";
    o.transform().localPosition = position;
    o.transform().localRotation = Quaternion::Euler(euler);
    Camera& c = o.AddComponent<Camera>();
    c.backgroundColor = {0, 0, 0, 1};
    return c;
  }

  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) engine_->RunFrame();
  }
  const FrameImage& frame() const { return backend_->lastFrame(); }
  Color Centre() const { return frame().Pixel(frame().width / 2, frame().height / 2); }

  std::unique_ptr<Engine> engine_;
  std::unique_ptr<DesktopBackend> backend_;
};

}  // namespace platform::desktoptest
