/*
 * Tests the desktop services: platform facts, the offline setting, and opening web and mail
 * addresses. The opening tests replace the system opener with a script that records its arguments,
 * so what arrives can be compared with what was sent. The opener and the current config are shared
 * by the whole process, so each test that changes one puts it back before it ends.
 */
#include "platform/os/OS.h"

#include "PlatformTestSupport.h"
#include "platform/os/Config.h"
#include "platform/storage/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <thread>

namespace platform {
namespace {

using testsupport::LogRecord;
using testsupport::ScopedEnv;
using testsupport::TempFolder;

// Stands in for xdg-open: writes its argument count and arguments, one a line.
class RecordingOpener {
 public:
  // The script writes to a temporary name and renames it last, so once "opened" exists it is
  // complete. It finds its folder through $0, which keeps each instance's record in its own
  // temporary folder. The first line it writes is the argument count, which shows whether an
  // address was split.
  RecordingOpener() {
    const std::string script =
        "#!/bin/sh\n"
        "out=\"$(dirname \"$0\")/opened\"\n"
        "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
        "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\n"
        "mv \"$out.tmp\" \"$out\"\n";
    EXPECT_TRUE(WriteFileAtomic(program(), script));
    ::chmod(program().c_str(), 0700);
    OS::SetUrlOpener(program().string());
  }
  // Clears the override so that later tests do not call a script whose folder is gone.
  ~RecordingOpener() { OS::SetUrlOpener({}); }
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  std::filesystem::path program() const { return dir_ / "opener"; }
  const TempFolder& dir() const { return dir_; }

  // The arguments of the one run, waiting for the opener to finish.
  std::vector<std::string> Arguments() {
    // Polls for up to 1000 times 10 ms, about ten seconds. If the script never ran, the read finds
    // no file and the result is an empty list, which fails the caller's comparison.
    const auto file = dir_ / "opened";
    for (int i = 0; i < 1000 && !std::filesystem::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto text = ReadFile(file);
    if (!text) return {};
    std::vector<std::string> lines;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool Ran() const { return std::filesystem::exists(dir_ / "opened"); }

 private:
  TempFolder dir_;
};

TEST(OSTest, PlatformFacts) {
  EXPECT_EQ(OS::PlatformName(), "Linux");
  const std::string model = OS::DeviceModel();
  EXPECT_FALSE(model.empty());
  EXPECT_EQ(model.find('\n'), std::string::npos);
}

TEST(OSTest, OfflineZeroCountsAsOnlineWhateverTheInterfaces) {
  ScopedEnv online("KELVARD_OFFLINE", "0");
  EXPECT_TRUE(OS::IsNetworkReachable());
}

TEST(OSTest, OfflineSettingForcesUnreachable) {
  {
    ScopedEnv offline("KELVARD_OFFLINE", "1");
    EXPECT_FALSE(OS::IsNetworkReachable());
  }
  // The environment variable is cleared and the config folder moved, so the answer can only come
  // from the config set here. The earlier config is restored by hand at the end.
  TempFolder dir;
  ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().string());
  ScopedEnv unset("KELVARD_OFFLINE", std::nullopt);
  const Config saved = Config::Current();
  Config config;
  config.Set("offline", "1");
  Config::SetCurrent(config);
  EXPECT_FALSE(OS::IsNetworkReachable());
  Config::SetCurrent(saved);
}

TEST(OSTest, OpenUrlPassesTheAddressAsOneArgument) {
  RecordingOpener opener;
  // If a shell ever expanded the address, touch would create this file. ${IFS} takes the place of
  // a space, since an address with a real space is refused. The check for the file comes after
  // Arguments() has waited for the opener to finish.
  const std::string marker = (opener.dir() / "pwned").string();
  const std::string url = "https://example.test/a?b=1&c=$(touch${IFS}" + marker + ");`id`|x'\"";
  ASSERT_TRUE(OS::OpenUrl(url));
  EXPECT_EQ(opener.Arguments(), (std::vector<std::string>{"1", url}));
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(OSTest, OpenUrlRefusesOtherSchemesAndMalformedAddresses) {
  RecordingOpener opener;
  const char* refused[] = {
      "",
      "example.test",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.test",
      "data:text/html,hello",
      "https:",
      "https://",
      "http:///path",
      "https://exa mple.test",
      "https://example.test/\nsecond",
      "https://example.test/\x7f",
      "--help",
      "mailto:",
  };
  // Each refused address must log exactly one error, so the count equals the length of the table.
  LogRecord log;
  for (const char* url : refused) EXPECT_FALSE(OS::OpenUrl(url)) << url;
  EXPECT_EQ(log.Errors().size(), std::size(refused));
  // Gives an opener started by mistake time to leave its record before the check that none ran.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(opener.Ran());
}

TEST(OSTest, OpenUrlAcceptsSchemesInAnyCase) {
  for (const char* url : {"HTTPS://example.test/x", "http://example.test", "MailTo:a@example.test"}) {
    // A new opener for each address: a record left by the previous one would end the wait at once
    // with old arguments.
    RecordingOpener opener;
    ASSERT_TRUE(OS::OpenUrl(url)) << url;
    EXPECT_EQ(opener.Arguments(), (std::vector<std::string>{"1", url}));
  }
}

TEST(OSTest, OpenMailEncodesAddressAndSubject) {
  EXPECT_EQ(OS::MailUrl("support@kelvard.invalid", "Kelvard 1.5.0 & help?"),
            "mailto:support@kelvard.invalid?subject=Kelvard%201.5.0%20%26%20help%3F");
  EXPECT_EQ(OS::MailUrl("a+b@example.test", ""), "mailto:a+b@example.test");
  // The '@' of the address stays, while '?' and '=' become %3F and %3D, so the text after them
  // cannot become a header field of its own.
  EXPECT_EQ(OS::MailUrl("x@example.test?cc=evil@example.test", "s"),
            "mailto:x@example.test%3Fcc%3Devil@example.test?subject=s");

  RecordingOpener opener;
  ASSERT_TRUE(OS::OpenMail("support@kelvard.invalid", "Lost my horse"));
  EXPECT_EQ(opener.Arguments(),
            (std::vector<std::string>{"1", "mailto:support@kelvard.invalid?subject=Lost%20my%20horse"}));
}

TEST(OSTest, MailBodyIsEncodedSoItCannotAddFields) {
  // A body line that tries to end the body and add a recipient stays body text.
  EXPECT_EQ(OS::MailUrl("support@kelvard.invalid", "Hi there", "name: Eirik&cc=x@y.test?bcc=z\n\n"),
            "mailto:support@kelvard.invalid?subject=Hi%20there"
            "&body=name%3A%20Eirik%26cc%3Dx%40y.test%3Fbcc%3Dz%0D%0A%0D%0A");
  // A body without a subject still starts the fields.
  EXPECT_EQ(OS::MailUrl("a@b.test", "", "x y"), "mailto:a@b.test?body=x%20y");
  // Bytes beyond ASCII are encoded one by one, unreserved characters kept.
  EXPECT_EQ(OS::PercentEncode("\xC3\x85sa-_.~+/"), "%C3%85sa-_.~%2B%2F");
}

TEST(OSTest, MailAddressCheck) {
  for (const char* good : {"support@kelvard.invalid", "a+b@example.test"}) EXPECT_TRUE(OS::IsMailAddress(good)) << good;
  // The last entry carries a line break, which would otherwise let an address add a mail header.
  for (const char* bad : {"", "no-at-sign", "@example.test", "a@", "a@b@c.test", "a b@c.test", "a@b.test\r\nBcc: c"}) {
    EXPECT_FALSE(OS::IsMailAddress(bad)) << bad;
  }
}

TEST(OSTest, OpenMailRefusesBadAddresses) {
  LogRecord log;
  EXPECT_FALSE(OS::OpenMail("", "s"));
  EXPECT_FALSE(OS::OpenMail("no-at-sign", "s"));
  EXPECT_FALSE(OS::OpenMail("a@b.test\nBcc: c@d.test", "s"));
  EXPECT_EQ(log.Errors().size(), 3u);
}

TEST(OSTest, MissingOpenerIsReportedNotThrown) {
  TempFolder dir;
  OS::SetUrlOpener((dir / "no-such-opener").string());
  LogRecord log;
  EXPECT_FALSE(OS::OpenUrl("https://example.test"));
  EXPECT_FALSE(log.Errors().empty());
  // The override must go, or later tests would be pointed at a path that does not exist.
  OS::SetUrlOpener({});
}

}  // namespace
}  // namespace platform
