// Every committed seed and every input that once failed, fed to its target in
// the ordinary test run: a fault the fuzzer found stays found.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {
namespace {

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

constexpr std::array<Target, 11> kTargets = {{
    {"nrbf_slot", FuzzOne_nrbf_slot},
    {"nrbf_string", FuzzOne_nrbf_string},
    {"save_record", FuzzOne_save_record},
    {"graveyard", FuzzOne_graveyard},
    {"cloud_record", FuzzOne_cloud_record},
    {"encrypted_value", FuzzOne_encrypted_value},
    {"config", FuzzOne_config},
    {"perk_catalogue", FuzzOne_perk_catalogue},
    {"gui_skin", FuzzOne_gui_skin},
    {"scene_json", FuzzOne_scene_json},
    {"json_text", FuzzOne_json_text},
}};

const std::filesystem::path kFuzzDir = KELVARD_FUZZ_DIR;

struct Case {
  const Target* target;
  std::filesystem::path file;
  std::string kind;  // "corpus" or "regressions"
};

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Target& target : kTargets) {
    for (const char* kind : {"regressions", "corpus"}) {
      const auto folder = kFuzzDir / kind / target.name;
      std::error_code ec;
      std::vector<std::filesystem::path> files;
      for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
           it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().filename().string().front() != '.') files.push_back(it->path());
      }
      std::sort(files.begin(), files.end());
      for (auto& file : files) cases.push_back({&target, std::move(file), kind});
    }
  }
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.target->name) + "_" + info.param.kind + "_" +
                     info.param.file.filename().string();
  std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name + "_" + std::to_string(info.index);
}

std::vector<uint8_t> Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegression : public testing::TestWithParam<Case> {};

// A finding aborts the program, which fails this test; reaching the end is the pass.
TEST_P(FuzzRegression, InputIsHandled) {
  const Case& c = GetParam();
  const std::vector<uint8_t> bytes = Bytes(c.file);
  ASSERT_TRUE(std::filesystem::exists(c.file));
  EXPECT_EQ(c.target->run(bytes.data(), bytes.size()), 0) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, testing::ValuesIn(AllCases()), CaseName);

// Every target starts from what the game itself writes or ships, so the
// fuzzer begins past the first checks of each loader.
TEST(FuzzCorpus, EveryTargetHasSeeds) {
  for (const Target& target : kTargets) {
    const auto folder = kFuzzDir / "corpus" / target.name;
    std::error_code ec;
    const bool any = std::filesystem::is_directory(folder, ec) &&
                     std::filesystem::directory_iterator(folder, ec) != std::filesystem::directory_iterator();
    EXPECT_TRUE(any) << "no seeds in " << folder;
  }
}

}  // namespace
}  // namespace kelvard::fuzz
