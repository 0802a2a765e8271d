/*
 * Checks that WriteFileAtomic either replaces a file whole or leaves the old one as it was, and
 * that reading takes regular files only, up to a size limit. The failure tests each put one
 * obstacle in the way: a missing folder, a read-only folder, a folder in the file's place or a
 * file-size limit. They then look at the result and the error text, and where there was something
 * to lose, at the old content and the folder's entries, where a forgotten temporary file would
 * show.
 */
#include "platform/storage/AtomicFile.h"

#include "PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using testsupport::ModeOf;
using testsupport::TempFolder;

// Everything in the folder, so a test can see that no temporary file stayed.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileTest, WritesNewFileAndReplacesOldOne) {
  TempFolder dir;
  const auto file = dir / "graveyard.json";
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(file, "first", &error)) << error;
  EXPECT_EQ(ReadFile(file), "first");
  // The length of 7 counts the zero byte in the middle; without it the text would end at "sec".
  ASSERT_TRUE(WriteFileAtomic(file, std::string("sec\0ond", 7), &error)) << error;
  EXPECT_EQ(ReadFile(file), std::string("sec\0ond", 7));
  ASSERT_TRUE(WriteFileAtomic(file, ""));
  // An empty file reads as an empty text, which differs from the empty optional of a failed read.
  EXPECT_EQ(ReadFile(file), "");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"graveyard.json"});
  // Readable and writable by the owner alone, also after the file has been replaced.
  EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(AtomicFileTest, WritesLargeFiles) {
  TempFolder dir;
  std::string big(3 * 1024 * 1024 + 7, '\0');
  // 31 and 251 share no factor, so the pattern repeats every 251 bytes. A block lost, doubled or
  // moved by a power of two would not match, and the 7 extra bytes leave an uneven last piece.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  ASSERT_TRUE(WriteFileAtomic(dir / "big.bin", big));
  EXPECT_EQ(ReadFile(dir / "big.bin"), big);
}

TEST(AtomicFileTest, MissingFolderFailsWithReason) {
  TempFolder dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(dir / "absent" / "file.txt", "x", &error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
  EXPECT_FALSE(WriteFileAtomic("", "x", &error));
}

TEST(AtomicFileTest, ReadOnlyFolderKeepsOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  TempFolder dir;
  const auto folder = dir / "saves";
  std::filesystem::create_directory(folder);
  const auto file = folder / "slot.dat";
  ASSERT_TRUE(WriteFileAtomic(file, "old"));
  ::chmod(folder.c_str(), 0500);
  std::string error;
  // The file itself is still writable, so writing straight into it would succeed. Mode 0500 on the
  // folder forbids new entries and renames, which is what stops the call. EXPECT lets the test go
  // on to the chmod that gives the permissions back.
  EXPECT_FALSE(WriteFileAtomic(file, "new", &error));
  EXPECT_FALSE(error.empty());
  ::chmod(folder.c_str(), 0700);
  EXPECT_EQ(ReadFile(file), "old");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"slot.dat"});
}

TEST(AtomicFileTest, FailedRenameLeavesTargetAndNoTemporary) {
  TempFolder dir;
  // A non-empty folder where the file should go cannot be replaced by a file.
  const auto target = dir / "slot.dat";
  std::filesystem::create_directory(target);
  ASSERT_TRUE(WriteFileAtomic(target / "inside", "keep"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(target, "new", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(target / "inside"), "keep");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"slot.dat"});
}

// A file-size limit makes the write itself fail part-way, as a full disk does.
class FileSizeLimit {
 public:
  // Saves the old limit and handler for the destructor. SIGXFSZ is ignored before the limit drops,
  // because by default it ends the process; ignored, it lets the write return an error.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered. A process without privileges may raise it again up to the
    // hard limit, but could not raise a lowered hard limit.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  // A copy would put the old limit and handler back a second time, perhaps while the first object
  // is still in use.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_{};
};

TEST(AtomicFileTest, FailedWriteKeepsOldFileAndNoTemporary) {
  TempFolder dir;
  const auto file = dir / "career.json";
  ASSERT_TRUE(WriteFileAtomic(file, "the old career"));
  std::string error;
  bool written = true;
  {
    // The limit holds for the whole process, test output to files included, so the block ends
    // before the checks. 5000 bytes against 1000 make the write stop part-way.
    FileSizeLimit limit(1000);
    written = WriteFileAtomic(file, std::string(5000, 'n'), &error);
  }
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("career.json"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(file), "the old career");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"career.json"});
}

TEST(AtomicFileTest, ReadFileReportsMissingAndFolders) {
  TempFolder dir;
  std::string error;
  EXPECT_FALSE(ReadFile(dir / "none", &error).has_value());
  EXPECT_NE(error.find("none"), std::string::npos);
  // On POSIX a folder can be opened for reading, so a successful open alone does not make a file.
  EXPECT_FALSE(ReadFile(dir.path(), &error).has_value());
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFileTest, OnlyRegularFilesAreReadAndAFifoNeverBlocks) {
  TempFolder dir;
  const auto fifo = dir / "config.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // No writer ever comes: a blocking open would wait here for good.
  std::string error;
  EXPECT_FALSE(ReadFile(fifo, &error).has_value());
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  // A device that never ends: reading it to its end would not return.
  EXPECT_FALSE(ReadFile("/dev/zero", &error).has_value());
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(AtomicFileTest, AFileLargerThanTheLimitIsRefused) {
  TempFolder dir;
  const auto file = dir / "big.json";
  ASSERT_TRUE(WriteFileAtomic(file, std::string(4096, 'x')));
  EXPECT_EQ(ReadFileAtMost(file, 4096), std::string(4096, 'x'));
  std::string error;
  // The limit itself is still allowed: 4096 bytes pass at 4096 and are refused at 4095.
  EXPECT_FALSE(ReadFileAtMost(file, 4095, &error).has_value());
  EXPECT_NE(error.find("larger than 4095 bytes"), std::string::npos) << error;
  EXPECT_NE(error.find("big.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
