// The times in the cloud copies are milliseconds since 1970; one the clock
// cannot hold makes that copy unreadable instead of wrapping into another time.

#include <gtest/gtest.h>

#include <string>

#include "platform/services/cloud/FolderCloudStore.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

// A service copy with one record whose "lastModified" is the given JSON number.
std::string RemoteWithRecordTime(const std::string& number) {
  return R"({"generation":"g1","syncCount":1,"creationDate":0,"lastModified":0,"lastModifiedBy":"d",)"
         R"("records":[{"key":"GameState","value":"{}","syncCount":1,"lastModified":)" +
         number + R"(,"deviceLastModified":0,"lastModifiedBy":"d"}]})";
}

// A device copy whose "lastSyncTime" is the given JSON number.
std::string LocalWithSyncTime(const std::string& number) {
  return R"({"identityId":"i","generation":"g1","lastSyncCount":0,"lastSyncTime":)" + number +
         R"(,"creationDate":0,"pendingDelete":false,"records":[]})";
}

struct TimeCase {
  const char* number;
  bool readable;
};

class CloudRecordTime : public testing::TestWithParam<TimeCase> {};

TEST_P(CloudRecordTime, OnlyTimesTheClockHoldsAreRead) {
  const TimeCase& c = GetParam();
  const auto remote = FolderCloudStore::DecodeRemote(RemoteWithRecordTime(c.number));
  const auto local = FolderCloudStore::DecodeLocal(LocalWithSyncTime(c.number));
  EXPECT_EQ(remote.has_value(), c.readable) << c.number;
  EXPECT_EQ(local.has_value(), c.readable) << c.number;
  if (!c.readable || !remote || !local) return;
  const int64_t ms = std::stoll(c.number);
  EXPECT_EQ(remote->records.at(0).lastModified, system_clock::time_point(milliseconds(ms)));
  EXPECT_EQ(local->lastSyncTime, system_clock::time_point(milliseconds(ms)));
  // And what is written again reads as the same time.
  EXPECT_EQ(FolderCloudStore::DecodeRemote(FolderCloudStore::EncodeRemote(*remote))->records.at(0).lastModified,
            remote->records.at(0).lastModified);
}

INSTANTIATE_TEST_SUITE_P(Times, CloudRecordTime,
                         testing::Values(TimeCase{"0", true}, TimeCase{"1767225600000", true},
                                         TimeCase{"-1", true},
                                         // The last milliseconds nanoseconds of 64 bits hold, either side.
                                         TimeCase{"9223372036854", true}, TimeCase{"-9223372036854", true},
                                         TimeCase{"9223372036855", false}, TimeCase{"-9223372036855", false},
                                         TimeCase{"9300000000000", false}, TimeCase{"9223372036854775807", false},
                                         TimeCase{"-9223372036854775808", false},
                                         // Unsigned beyond the signed range, which would wrap to -1.
                                         TimeCase{"18446744073709551615", false}, TimeCase{"1.5", false}));

}  // namespace
}  // namespace platform
