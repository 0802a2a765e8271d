/*
 * Gives each test a DevServer over an empty folder of its own and sends it requests over loopback,
 * turning each answer into a Reply that outlives the client. SetUp prepares folder_ before Start
 * builds the server; the request helpers all go through Client, which asks the current server_ for
 * its port, so they need a running server. A test may call Start again with other options or reset
 * server_ to stop it; folder_ stays until TearDown.
 */
#pragma once

// A dev server on a free port over a fresh temporary folder, and a plain
// HTTP client that speaks to it the way the game does.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "DevServer.h"

namespace kelvard::devserver::testing {

using Json = nlohmann::json;

// A file that cannot be opened reads as an empty string, so callers may poll for one that does not
// exist yet.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// text is written out before the function returns.
inline void WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The repository's content file, which the server serves by default.
inline std::filesystem::path ShippedContent() { return KELVARD_DEV_SERVER_CONTENT; }

struct Reply {
  int status = 0;  // 0: no reply (connection refused, timed out)
  std::string body;
  std::string contentType;
  // Does not throw: a body that is not JSON gives a discarded value, which tests detect with
  // is_discarded().
  Json json() const { return Json::parse(body, nullptr, false); }
};

// A result without a response becomes the default Reply, whose status is 0.
inline Reply From(const httplib::Result& result) {
  if (!result) return {};
  return {result->status, result->body, result->get_header_value("Content-Type")};
}

class DevServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes running side by side out of each
    // other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("kelvard-devserver-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so an earlier run may have left a folder of this name.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    Start();
  }
  void TearDown() override {
    // The server goes first, since its state file lies in the folder.
    server_.reset();
    std::filesystem::remove_all(folder_);
  }

  DevServerOptions Options() const {
    DevServerOptions options;
    options.stateFile = folder_ / "state.json";
    // Few rounds keep the tests quick; the hash is the same function.
    options.passwordIterations = 1000;
    return options;
  }
  void Start(std::optional<DevServerOptions> options = std::nullopt) {
    // Destroys the old server before the new one is built; the assignment alone would have both
    // alive at once over the same state file.
    server_.reset();
    server_ = std::make_unique<DevServer>(options ? *options : Options());
  }
  DevServer& server() { return *server_; }

  httplib::Client Client(int readTimeoutMs = 5000) const {
    httplib::Client client("127.0.0.1", server_->Port());
    client.set_read_timeout(std::chrono::milliseconds(readTimeoutMs));
    client.set_connection_timeout(std::chrono::seconds(2));
    return client;
  }
  Reply PostJson(const std::string& path, const Json& body, int readTimeoutMs = 5000) const {
    auto client = Client(readTimeoutMs);
    return From(client.Post(path, body.dump(), "application/json"));
  }
  Reply Get(const std::string& path, const httplib::Headers& headers = {}, int readTimeoutMs = 5000) const {
    auto client = Client(readTimeoutMs);
    return From(client.Get(path, headers));
  }
  // The game API's read, as the game sends it.
  Reply GameGet(const std::string& path, int readTimeoutMs = 5000) const {
    return Get(path, {{"x-api-key", server_->ApiKey()}, {"X-HTTP-Method-Override", "GET"},
                      {"content-type", "application/json"}},
               readTimeoutMs);
  }
  Reply GetLink(const std::string& link) const {
    const std::string base = server_->BaseUrl();
    EXPECT_EQ(link.rfind(base, 0), 0u) << link;
    return Get("/" + link.substr(base.size()));
  }

  Reply CreateAccount(const std::string& stage, const std::string& email, const std::string& password) const {
    return PostJson("/accounts/" + stage + "/createAccount", {{"email", email}, {"password", password}});
  }
  Reply SignIn(const std::string& stage, const std::string& email, const std::string& password,
               int readTimeoutMs = 5000) const {
    return PostJson("/accounts/" + stage + "/signIn",
                    {{"email", email}, {"password", password}, {"accessToken", ""}, {"id", ""}}, readTimeoutMs);
  }
  // Uses the same endpoint and the same four keys as SignIn, with the other pair left empty.
  Reply SignInWithToken(const std::string& stage, const std::string& id, const std::string& token) const {
    return PostJson("/accounts/" + stage + "/signIn",
                    {{"email", ""}, {"password", ""}, {"accessToken", token}, {"id", id}});
  }
  // Creates the account and fetches its verification link; returns the
  // creation's reply.
  Json CreateVerified(const std::string& stage, const std::string& email, const std::string& password) {
    // The reply is kept from before the verification; its id and accessToken are what
    // SignInWithToken takes.
    const Reply created = CreateAccount(stage, email, password);
    EXPECT_EQ(created.status, 200);
    EXPECT_EQ(GetLink(server_->LatestLink(email)).status, 200);
    return created.json();
  }

  std::filesystem::path folder_;
  std::unique_ptr<DevServer> server_;
};

}  // namespace kelvard::devserver::testing
