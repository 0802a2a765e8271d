/*
 * Each pending shot moves through heard, asked, taken and told. Heard, called on whichever thread
 * writes a trace line, only marks the matching shots. BeforeRender then counts their settling
 * frames down, asks ScreenCapture for the picture and, on its next call, traces the file name.
 * Both work on pending_, so its flags are read and written under mutex_.
 */
#include "platform/engine/TraceShots.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/engine/Engine.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Trace.h"
#include "platform/engine/TraceListener.h"

namespace platform {

std::filesystem::path TraceShots::SeriesFile(const std::filesystem::path& base, int index) {
  auto file = base;
  file.replace_filename(base.stem().string() + "-" + std::to_string(index) + base.extension().string());
  return file;
}

std::optional<TraceShots::Shot> TraceShots::Parse(const std::string& spec, const std::filesystem::path& base,
                                                  int index, std::string* error) {
  Shot shot;
  shot.prefix = spec;
  shot.file = SeriesFile(base, index);
  // A trailing "@digits" is the settling time; an "@" elsewhere belongs to the words.
  const auto at = spec.rfind('@');
  // "Home@30" gives the words "Home" and 30 frames, while "a@b" and "Home@" stay whole and keep
  // the default settling time.
  if (at != std::string::npos && at + 1 < spec.size() &&
      std::all_of(spec.begin() + static_cast<std::ptrdiff_t>(at) + 1, spec.end(),
                  [](unsigned char c) { return std::isdigit(c) != 0; })) {
    int frames = 0;
    const auto [ptr, ec] = std::from_chars(spec.data() + at + 1, spec.data() + spec.size(), frames);
    // Only digits get this far, so what fails here is a number too big for int, such as
    // 99999999999.
    if (ec != std::errc() || ptr != spec.data() + spec.size()) {
      if (error) *error = "--screenshot-on " + spec + ": the frames after @ are too many";
      return std::nullopt;
    }
    shot.settleFrames = frames;
    shot.prefix = spec.substr(0, at);
  }
  // A spec of "@30" ends up here: it has a settling time but no words.
  if (shot.prefix.empty()) {
    if (error) *error = "--screenshot-on needs the words a trace line begins with (not " + spec + ")";
    return std::nullopt;
  }
  return shot;
}

TraceShots::TraceShots(std::vector<Shot> shots) {
  for (auto& shot : shots) pending_.push_back({std::move(shot)});
}

// The listener and the hook both hold this object's address, so they must go before it does. The
// engine given to Install must still be alive here.
TraceShots::~TraceShots() {
  TraceListener::Set({});
  if (engine_ && hook_ >= 0) engine_->RemovePhaseHook(hook_);
}

void TraceShots::Install(Engine& engine) {
  engine_ = &engine;
  TraceListener::Set([this](std::string_view line) { Heard(line); });
  hook_ = engine.AddPhaseHook(Engine::Phase::BeforeRender, [this] { BeforeRender(); });
}

void TraceShots::Heard(std::string_view line) {
  std::lock_guard lock(mutex_);
  for (auto& p : pending_) {
    // One line may start several shots, and a later match does not restart the countdown. A line
    // shorter than the words simply fails to match.
    if (!p.heard && line.substr(0, p.shot.prefix.size()) == p.shot.prefix) {
      p.heard = true;
      p.framesLeft = p.shot.settleFrames;
    }
  }
}

void TraceShots::BeforeRender() {
  std::vector<std::size_t> due;
  std::vector<std::string> written;
  {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      auto& p = pending_[i];
      // Asked for last frame: the drawing has written it since.
      if (p.taken && !p.told) {
        p.told = true;
        written.push_back(p.shot.file.string());
      }
      if (!p.heard || p.asked) continue;
      // With 2 settling frames two calls pass and the third asks; with 0 the first call after the
      // line asks.
      if (p.framesLeft-- > 0) continue;
      // Set whether or not the capture is accepted, so a refused picture is not asked for again.
      p.asked = true;
      due.push_back(i);
    }
  }
  // Outside the lock: the trace calls back into Heard, and a refused capture logs.
  for (const auto& file : written) Trace::Line("screenshot: " + file);
  for (const std::size_t i : due) {
    const bool accepted = ScreenCapture::CaptureScreenshot(pending_[i].shot.file.string());
    std::lock_guard lock(mutex_);
    pending_[i].taken = accepted;
  }
}

// Shots still settling count as missing too, so ask once the run is over.
std::vector<std::string> TraceShots::Missing() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> missing;
  for (const auto& p : pending_) {
    if (!p.taken) missing.push_back(p.shot.prefix);
  }
  return missing;
}

}  // namespace platform
