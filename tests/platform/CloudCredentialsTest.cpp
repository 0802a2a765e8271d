/*
 * Checks how CloudCredentials obtains, keeps and renews an identity, and how its failures come
 * back as results with an error code. The first tests use the class itself with a data directory
 * of their own; the later ones use subclasses that replace the refresh step, so that a test
 * chooses the answer and can count the requests. The last test covers the asynchronous form, which
 * needs an object owned by a shared_ptr.
 */
#include "platform/services/cloud/CloudCredentials.h"

#include "CloudTestSupport.h"
#include "PlatformTestSupport.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <stdexcept>

namespace platform {
namespace {

using testsupport::kTestPool;
using testsupport::TempFolder;
using testsupport::TestIdentity;

// Each test has a fresh data directory, so it does not find an identity that another test left
// behind. The setting is taken back before dir_ is destroyed.
class CloudCredentialsTest : public ::testing::Test {
 protected:
  void SetUp() override { Paths::SetDataDir(dir_.path()); }
  void TearDown() override { Paths::SetDataDir({}); }
  TempFolder dir_;
};

TEST_F(CloudCredentialsTest, TheDevicesOwnIdentityIsMadeOnceAndKept) {
  auto first = std::make_shared<CloudCredentials>(kTestPool, "eu-west-1");
  const auto id = first->GetIdentityId();
  ASSERT_TRUE(id.ok()) << id.error->ToString();
  EXPECT_TRUE(id.identityId.starts_with("eu-west-1:"));
  EXPECT_EQ(first->CachedIdentityId(), id.identityId);

  // A second object stands for the next start of the program: it has to find the identity the
  // first one kept. Another pool gets an identity of its own.
  auto again = std::make_shared<CloudCredentials>(kTestPool, "eu-west-1");
  EXPECT_EQ(again->GetIdentityId().identityId, id.identityId);
  auto otherPool = std::make_shared<CloudCredentials>("eu-west-1:another-pool", "eu-west-1");
  EXPECT_NE(otherPool->GetIdentityId().identityId, id.identityId);

  again->Clear();
  EXPECT_EQ(again->CachedIdentityId(), "");
  // Clear forgets more than the object's own copy: a new object for the same pool no longer finds
  // the old identity.
  auto fresh = std::make_shared<CloudCredentials>(kTestPool, "eu-west-1");
  EXPECT_NE(fresh->GetIdentityId().identityId, id.identityId);
}

TEST_F(CloudCredentialsTest, APoolThatIsMissingOrMalformedFailsEveryRequest) {
  // One pool is empty, one contains path steps and one is 56 letters long. Each has to fail with a
  // result and not an exception.
  for (std::string pool : {std::string(), std::string("eu-west-1/../x"), std::string(56, 'p')}) {
    CloudCredentials credentials(pool, "eu-west-1");
    // Both calls are made before the loop body runs, so each kind of request is checked on the
    // same object.
    for (const auto& result : {credentials.GetIdentityId(), credentials.EstablishSession()}) {
      ASSERT_FALSE(result.ok()) << pool;
      EXPECT_EQ(result.error->code, CloudErrorCode::InvalidParameter);
    }
  }
}

TEST_F(CloudCredentialsTest, LoginsChangeWhichIdentityIsAskedFor) {
  auto credentials = std::make_shared<TestIdentity>("eu-west-1:developer-one");
  EXPECT_EQ(credentials->LoginCount(), 0u);
  credentials->AddLogin("accounts.kelvard", "token-1");
  // A second token for the same provider replaces the first, so three calls leave two logins.
  credentials->AddLogin("accounts.kelvard", "token-2");
  credentials->AddLogin("social", "token-3");
  EXPECT_EQ(credentials->LoginCount(), 2u);
  EXPECT_TRUE(credentials->HasLogin("social"));
  EXPECT_EQ(credentials->LoginProviders(), (std::vector<std::string>{"accounts.kelvard", "social"}));

  EXPECT_EQ(credentials->GetIdentityId().identityId, "eu-west-1:developer-one");
  EXPECT_EQ(credentials->GetIdentityId().identityId, "eu-west-1:developer-one");
  // The second request was answered from the cached identity.
  EXPECT_EQ(credentials->Refreshes(), 1);
  // A session is good for an hour, so with the default window it is reused.
  EXPECT_TRUE(credentials->EstablishSession().ok());
  EXPECT_EQ(credentials->Refreshes(), 1);

  EXPECT_TRUE(credentials->RemoveLogin("social"));
  // The result says whether there was such a login to remove.
  EXPECT_FALSE(credentials->RemoveLogin("social"));
  credentials->SetIdentity("eu-west-1:developer-two");
  EXPECT_EQ(credentials->GetIdentityId().identityId, "eu-west-1:developer-two");
  // The cached identity is not used after the changes above: the next request refreshes, from 1 to
  // 2.
  EXPECT_EQ(credentials->Refreshes(), 2);

  // A window longer than the session renews it before every request.
  credentials->SetPreemptiveExpiry(std::chrono::hours(24 * 7));
  // The window is 168 hours against a session of one, so the session always counts as about to
  // end. Two calls add two refreshes, from 2 to 4.
  credentials->EstablishSession();
  credentials->EstablishSession();
  EXPECT_EQ(credentials->Refreshes(), 4);
}

TEST_F(CloudCredentialsTest, ARefusedIdentityIsAnErrorAndNothingIsKept) {
  auto credentials = std::make_shared<TestIdentity>("");
  auto result = credentials->GetIdentityId();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->code, CloudErrorCode::NotAuthorized);
  EXPECT_EQ(credentials->CachedIdentityId(), "");

  // A line break makes an identity invalid even though the refresh itself succeeded.
  credentials->SetIdentity("eu-west-1:has\nnewline");
  EXPECT_FALSE(credentials->GetIdentityId().ok());

  credentials->SetIdentity("eu-west-1:fine");
  credentials->SetToken("secret-token-value");
  // The identity is now acceptable, so the empty token alone causes the refusal.
  credentials->SetToken("");
  result = credentials->GetIdentityId();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->code, CloudErrorCode::NotAuthorized);
  // The error text may end up in logs, so no part of a token may appear in it.
  EXPECT_EQ(result.error->message.find("secret"), std::string::npos);
}

// Replaces only the refresh step. The exception leaves RefreshIdentity inside the base class's
// GetIdentityId, which has to turn it into a result and keep the message.
class ThrowingIdentity : public CloudCredentials {
 public:
  ThrowingIdentity() : CloudCredentials(kTestPool, "eu-west-1") {}

 protected:
  CloudIdentityState RefreshIdentity() override { throw std::runtime_error("accounts service down"); }
};

TEST_F(CloudCredentialsTest, ARefreshThatThrowsIsAServiceError) {
  auto credentials = std::make_shared<ThrowingIdentity>();
  auto result = credentials->GetIdentityId();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error->code, CloudErrorCode::ServiceError);
  EXPECT_NE(result.error->message.find("accounts service down"), std::string::npos);
}

TEST_F(CloudCredentialsTest, TheAsynchronousRequestAnswersOnAnotherThread) {
  auto credentials = std::make_shared<TestIdentity>("eu-west-1:async");
  std::promise<std::pair<CloudIdentityResult, std::thread::id>> answer;
  // Passes on the thread's id along with the result, as only the callback can tell where it runs.
  credentials->GetIdentityIdAsync([&](CloudIdentityResult r) { answer.set_value({r, std::this_thread::get_id()}); });
  auto future = answer.get_future();
  // The time limit turns an answer that never comes into a failed test instead of a hang.
  ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  auto [result, thread] = future.get();
  EXPECT_EQ(result.identityId, "eu-west-1:async");
  EXPECT_NE(thread, std::this_thread::get_id());

  // Dropping the credentials while a request is queued still answers it.
  std::promise<CloudIdentityResult> late;
  credentials->GetIdentityIdAsync([&](CloudIdentityResult r) { late.set_value(r); });
  // The test's only pointer goes here, so the queued request itself has to keep the object alive
  // until it has answered.
  credentials.reset();
  auto lateFuture = late.get_future();
  ASSERT_EQ(lateFuture.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(lateFuture.get().ok());

  // An object on the stack has no shared owner that a worker could hold on to. The request is
  // refused with Canceled before the call returns, which is why refused can be read without
  // waiting.
  TestIdentity unshared("eu-west-1:unshared");
  std::optional<CloudIdentityResult> refused;
  unshared.GetIdentityIdAsync([&](CloudIdentityResult r) { refused = r; });
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->error->code, CloudErrorCode::Canceled);
}

}  // namespace
}  // namespace platform
