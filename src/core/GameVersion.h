#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kelvard {

struct VersionInfo;
class LegacySaveReader;

// Static facts about the running build: its type, its version numbers, the
// version record stamped into saves, and the minimum-version check.
class GameVersion {
 public:
  enum class VersionType : int {
    Undefined = 0,
    Prototype = 1,
    PreAlpha = 2,
    Alpha = 3,
    Beta = 4,
    Development = 5,
    Release = 6,
  };

  struct Date {
    int year;
    int month;
    int day;
  };
  static constexpr Date dateTime{2016, 9, 20};
  static constexpr const char* kMinCompatibleVersion = "1.4.15";

  static VersionType versionType();
  static bool ShouldDebug() { return versionType() != VersionType::Release; }

  // Parses the application's version text (once; later calls do nothing).
  static void Init();
  // Parses the given version text, replacing the numbers.
  static void Init(std::string_view versionText);
  static int MainVersion();
  static int Iteration();
  static int MinorIteration();
  // "main.iteration.minor" of the running build.
  static std::string VersionCode();

  static std::string firstVersionString;

  // The cached version record, made on first use.
  static std::shared_ptr<kelvard::VersionInfo> VersionInfo();
  static std::string ToString();

  // The minimum-version check and the stamping of the current save.
  static void Update();
  static void UpdateFirtsVersionStringLegacy(const LegacySaveReader& reader);

  // Forgets the cached record and the parsed numbers (a new run).
  static void Reset();

 private:
  static std::shared_ptr<kelvard::VersionInfo> CreateVersionInfo();
  static void ShowIncompatibleVersionDialog(const std::string& minimumVersion);
};

std::string_view ToString(GameVersion::VersionType value);

}  // namespace kelvard
