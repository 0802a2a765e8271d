#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Engine;

// Pictures taken along a run (a recording of the road a life takes): each
// waits for the first trace line that begins with its words, lets the screen
// settle for some frames (boards slide in, loading screens fade) and is then
// written as PNG from the next frame drawn; the frame after, the trace tells
// "screenshot: FILE". The run goes on after each one.
class TraceShots {
 public:
  static constexpr int kDefaultSettleFrames = 60;

  struct Shot {
    std::string prefix;
    int settleFrames = kDefaultSettleFrames;
    std::filesystem::path file;
  };

  // "WORDS" or "WORDS@FRAMES" (FRAMES to settle, 0 or more); the index-th
  // picture of a series named after base ("road.png" -> "road-1.png").
  // nullopt and the reason in *error for a spec without words.
  static std::optional<Shot> Parse(const std::string& spec, const std::filesystem::path& base, int index,
                                   std::string* error);
  static std::filesystem::path SeriesFile(const std::filesystem::path& base, int index);

  explicit TraceShots(std::vector<Shot> shots);
  ~TraceShots();
  TraceShots(const TraceShots&) = delete;
  TraceShots& operator=(const TraceShots&) = delete;

  // Listens to the trace and asks for each picture once it is due (through ScreenCapture).
  void Install(Engine& engine);
  // The words of the pictures never taken (never heard, or refused: no window).
  std::vector<std::string> Missing() const;

  // Called with each trace line; a shot whose words begin it starts to settle.
  void Heard(std::string_view line);
  // Called once a frame before drawing: asks for the pictures that have settled.
  void BeforeRender();

 private:
  struct Pending {
    Shot shot;
    bool heard = false;
    bool asked = false;
    bool taken = false;  // the drawing side accepted it
    bool told = false;   // its "screenshot: FILE" line was traced
    int framesLeft = 0;
  };
  mutable std::mutex mutex_;  // the trace may be written from a worker thread
  std::vector<Pending> pending_;
  Engine* engine_ = nullptr;
  int hook_ = -1;
};

}  // namespace platform
