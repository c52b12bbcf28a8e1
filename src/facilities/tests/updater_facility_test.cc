/*
 * Runs the updater facility against a loopback HTTP server and follows an update from check
 * through download to install. The fixture serves a manifest and a package signed with a fresh
 * key, and lets the installer replace a file in a temporary directory. check answers with a rid
 * that the later operations take, and install is refused until a download for that rid has
 * verified. Tests spoil one step by changing what is served or how the updater is configured, then
 * compare the code and the target file's content.
 */
#include "facilities/updater_facility.h"
#include "facilities/updater_manifest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "facilities/tests/fake_shell.h"
#include "facilities/tests/loopback_server.h"
#include "facilities/tests/update_signing.h"
#include "test_support/temp_dir.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;
using testing::FakeServices;
using testing::LoopbackServer;
using testing::ServerConnection;
using testing::ServerRequest;
using testing::SigningKey;
using testing::call;

// The literal is split after \x7f because a hex escape takes in every hex digit that follows, and
// E and F are hex digits. The total is 4 + 200,000 + 9 = 200,013 bytes, so the package is unlikely
// to arrive in a single read.
const std::string kNewBinary = std::string("\x7f" "ELF", 4) + std::string(200'000, 'n') + "new build";
const std::string kOldBinary = std::string("\x7f" "ELF", 4) + "old build";

class UpdaterFacilityTest : public ::testing::Test {
 protected:
  UpdaterFacilityTest()
      : server_([this](const ServerRequest& r, ServerConnection& c) { route(r, c); }),
        target_(dir_.path() / "lumeno") {
    test_support::spit(target_, kOldBinary);
    package_ = kNewBinary;
    serve_manifest("1.1.0", signer_.sign(kNewBinary));
  }

  // Publishes a manifest for the given version. The signature is passed in apart from the package,
  // so the two can be made to disagree. The other-os entry has a useless address and signature, so
  // picking it by mistake would make the download fail.
  void serve_manifest(const std::string& version, const std::string& signature) {
    std::lock_guard lock(mutex_);
    routes_["/desktop/latest.json"] = json{{"version", version},
                                           {"notes", "Better scansion."},
                                           {"pub_date", "2026-12-01T10:00:00Z"},
                                           {"platforms",
                                            {{"linux-x86_64", {{"url", server_.origin() + "/pkg"}, {"signature", signature}}},
                                             {"other-os", {{"url", server_.origin() + "/nowhere"}, {"signature", "x"}}}}}}
                                          .dump();
  }

  // Answers the server's requests. /pkg serves whatever package_ holds at that moment, three fixed
  // paths misbehave on purpose, and other paths are looked up in routes_ or get a 404. The lock is
  // held until the answer is finished, so a test that changes the served data waits for it.
  void route(const ServerRequest& request, ServerConnection& out) {
    std::lock_guard lock(mutex_);
    if (request.path == "/pkg") {
      out.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(package_.size()) + "\r\n\r\n" + package_);
    } else if (request.path == "/stall.json") {
      out.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"version\":");
      // Only 11 of the 100 promised bytes have been sent. The loop leaves the answer unfinished
      // until the client hangs up, with a bound of 100 rounds so that the server cannot wait for
      // ever.
      for (int i = 0; i < 100 && !out.peer_closed(100); ++i) {
      }
    } else if (request.path == "/huge.json") {
      // Announces 2,000,000 bytes and sends one, so a refusal for size has to rest on the
      // announced length.
      out.write("HTTP/1.1 200 OK\r\nContent-Length: 2000000\r\n\r\n{");
    } else if (request.path == "/moved.json") {
      // The redirect points at a good manifest: a client that followed it would find an update,
      // and the test would notice.
      out.write("HTTP/1.1 302 Found\r\nLocation: /desktop/latest.json\r\nContent-Length: 0\r\n\r\n");
    } else if (auto it = routes_.find(request.path); it != routes_.end()) {
      out.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(it->second.size()) + "\r\n\r\n" + it->second);
    } else {
      out.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }
  }

  // Makes and starts an updater that believes it is version 1.0.0 on linux-x86_64. With no
  // endpoints it uses the fixture's manifest. Without a key it gets the signer's public key, while
  // a key that is given is passed on as it stands, usable or not.
  std::unique_ptr<shell::Facility> facility(std::vector<std::string> endpoints = {},
                                            std::optional<std::string> key = std::nullopt) {
    if (endpoints.empty()) endpoints = {server_.origin() + "/desktop/latest.json"};
    auto made = make_updater_facility({std::move(endpoints), key.value_or(signer_.public_key()), "1.0.0", "linux-x86_64"},
                                      make_executable_installer(target_));
    made->start(services_);
    return made;
  }

  std::unique_ptr<shell::Facility> updater_at(const std::string& path) { return facility({server_.origin() + path}); }

  // Returns the reply's value without checking for a refusal; a test that expects a refusal uses
  // code instead.
  json answer(shell::Facility& f, std::string_view op, json args) {
    auto reply = call(f, op, std::move(args));
    EXPECT_TRUE(reply->wait()) << op;
    return reply->value();
  }

  std::string code(shell::Facility& f, std::string_view op, json args) {
    auto reply = call(f, op, std::move(args));
    EXPECT_TRUE(reply->wait()) << op;
    return reply->code();
  }

  test_support::TempDir dir_;
  SigningKey signer_;
  // Guards routes_ and package_, which the tests change and route reads. All three are declared
  // before server_, so they exist before it can serve a request and are destroyed after it.
  std::mutex mutex_;
  std::map<std::string, std::string> routes_;
  std::string package_;
  FakeServices services_;
  LoopbackServer server_;
  std::filesystem::path target_;
};

TEST_F(UpdaterFacilityTest, ChecksDownloadsVerifiesAndInstallsANewerVersion) {
  auto updater = facility();
  json found = answer(*updater, "check", json::object());
  ASSERT_TRUE(found.is_object()) << found;
  EXPECT_EQ(found["available"], true);
  EXPECT_EQ(found["current_version"], "1.0.0");
  EXPECT_EQ(found["version"], "1.1.0");
  EXPECT_EQ(found["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(found["body"], "Better scansion.");
  EXPECT_EQ(found["raw_json"]["platforms"]["linux-x86_64"]["url"], server_.origin() + "/pkg");
  const json rid = {{"rid", found["rid"]}};

  // Nothing is installed before a download has verified.
  EXPECT_EQ(code(*updater, "install", rid), "not_downloaded");
  json downloaded = answer(*updater, "download", rid);
  // Both numbers are the package's full size, as the server announces the length and the whole
  // body arrives.
  EXPECT_EQ(downloaded, (json{{"content_length", kNewBinary.size()}, {"downloaded", kNewBinary.size()}}));
  // Downloading leaves the program alone; only install replaces it.
  EXPECT_EQ(test_support::slurp(target_), kOldBinary);

  EXPECT_EQ(answer(*updater, "install", rid), nullptr);
  EXPECT_EQ(test_support::slurp(target_), kNewBinary);
  struct stat st {};
  ASSERT_EQ(::stat(target_.c_str(), &st), 0);
  // The installed file must be executable, so it ends with 0755 and not merely with the new
  // content.
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // Only the installed file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(UpdaterFacilityTest, DownloadAndInstallInOneStep) {
  auto updater = facility();
  json found = answer(*updater, "check", json::object());
  json done = answer(*updater, "download_and_install", {{"rid", found["rid"]}});
  EXPECT_EQ(done["downloaded"], kNewBinary.size());
  EXPECT_EQ(test_support::slurp(target_), kNewBinary);
}

TEST_F(UpdaterFacilityTest, NothingNewerAnswersNull) {
  auto updater = facility();
  // The last version is the subtle one: in semantic versioning a pre-release ranks below its
  // release, so 1.0.0-rc.1 is older than the running 1.0.0.
  for (const char* version : {"1.0.0", "0.9.0", "1.0.0-rc.1"}) {
    serve_manifest(version, signer_.sign(kNewBinary));
    EXPECT_EQ(answer(*updater, "check", json::object()), nullptr) << version;
  }
}

// The host decides which platform's package and which versions count; the page cannot widen
// either, not even to the values the host would choose.
TEST_F(UpdaterFacilityTest, ThePageChoosesNeitherTheTargetNorDowngrades) {
  auto updater = facility();
  serve_manifest("0.9.0", signer_.sign(kNewBinary));
  // The presence of these keys is refused, not their value: false and the running target are
  // turned down like the rest.
  const json refused[] = {
      {{"allow_downgrades", true}}, {{"allow_downgrades", false}}, {{"target", "linux-riscv"}},
      {{"target", running_target()}}, {{"proxy", "http://127.0.0.1:8080"}},
  };
  for (const json& args : refused) EXPECT_EQ(code(*updater, "check", args), "invalid_argument") << args.dump();
  // A null counts as an absent argument, so this check runs. It answers null because the served
  // 0.9.0 is older than 1.0.0.
  EXPECT_EQ(answer(*updater, "check", {{"allow_downgrades", nullptr}, {"target", nullptr}}), nullptr);
}

TEST_F(UpdaterFacilityTest, UntrustedPackagesAreNeverInstalled) {
  SigningKey stranger;
  struct Case {
    const char* name;
    std::string signature;  // served in the manifest
    std::string package;    // served at /pkg
    std::optional<std::string> key;  // the updater's configured key
  };
  // Each row breaks the match between signature, package and key in one place. In the first the
  // signature is genuine, but the package served has six more bytes than were signed; in the last,
  // signature and package agree and only the updater's key differs.
  const Case cases[] = {
      {"package swapped after signing", signer_.sign(kNewBinary), kNewBinary + "trojan", std::nullopt},
      {"signed by another key", stranger.sign(kNewBinary), kNewBinary, std::nullopt},
      {"signature garbled", "bm90IGEgc2lnbmF0dXJl", kNewBinary, std::nullopt},
      {"configured for another key", signer_.sign(kNewBinary), kNewBinary, stranger.public_key()},
  };
  for (const auto& c : cases) {
    {
      // The inner block frees the mutex before serve_manifest locks it again; std::mutex is not
      // recursive, so holding it there would deadlock.
      std::lock_guard lock(mutex_);
      package_ = c.package;
    }
    serve_manifest("1.1.0", c.signature);
    auto updater = facility({}, c.key);
    json found = answer(*updater, "check", json::object());
    // The check still finds an update, since the signature is judged only once the package has
    // been downloaded.
    ASSERT_TRUE(found.is_object()) << c.name;
    EXPECT_EQ(code(*updater, "download_and_install", {{"rid", found["rid"]}}), "signature_invalid") << c.name;
    // The rid is still known after the failed download, but it has no package to install.
    EXPECT_EQ(code(*updater, "install", {{"rid", found["rid"]}}), "not_downloaded") << c.name;
    EXPECT_EQ(test_support::slurp(target_), kOldBinary) << c.name;
  }
}

TEST_F(UpdaterFacilityTest, RefusalsEndInACodeWord) {
  // A build without a usable key never downloads.
  {
    auto updater = facility({}, "");
    // Checking works without a usable key; the key matters only from the download on.
    json found = answer(*updater, "check", json::object());
    EXPECT_EQ(code(*updater, "download", {{"rid", found["rid"]}}), "key_invalid");
  }
  auto updater = facility();
  // Redirects are not followed, and a missing manifest is no manifest.
  EXPECT_EQ(code(*updater_at("/moved.json"), "check", json::object()), "bad_status");
  EXPECT_EQ(code(*updater_at("/missing.json"), "check", json::object()), "bad_status");
  // A server that stops half-way, and one that announces more than a manifest can be.
  EXPECT_EQ(code(*updater_at("/stall.json"), "check", {{"timeout", 300}}), "timeout");
  EXPECT_EQ(code(*updater_at("/huge.json"), "check", json::object()), "too_large");
  // A refused connection.
  EXPECT_EQ(code(*facility({"http://127.0.0.1:1/latest.json"}), "check", json::object()), "network");
  EXPECT_EQ(code(*updater, "check", {{"timeout", -1}}), "invalid_argument");
  // A rid that names nothing and a missing rid are told apart: the first is unknown_resource, the
  // second invalid_argument.
  EXPECT_EQ(code(*updater, "download", {{"rid", 999}}), "unknown_resource");
  EXPECT_EQ(code(*updater, "download", json::object()), "invalid_argument");
  {
    std::lock_guard lock(mutex_);
    // The version is newer, but there is no platforms entry, so the manifest is refused as a whole
    // instead of being reported as an update.
    routes_["/bad.json"] = R"({"version":"1.1.0"})";
  }
  EXPECT_EQ(code(*updater_at("/bad.json"), "check", json::object()), "manifest_invalid");
}

TEST_F(UpdaterFacilityTest, LaterEndpointsStandInForFailedOnes) {
  // The first endpoint answers 404, so version 1.1.0 can only have come from the second.
  auto updater = facility({server_.origin() + "/missing.json", server_.origin() + "/desktop/latest.json"});
  EXPECT_EQ(answer(*updater, "check", json::object())["version"], "1.1.0");
}

TEST_F(UpdaterFacilityTest, ASignedPackageForAnotherPlatformIsNotInstalled) {
  const std::string not_elf = "#!/bin/sh\necho hello\n";
  {
    std::lock_guard lock(mutex_);
    package_ = not_elf;
  }
  // The script is properly signed, so it passes the signature check. The code install_failed, in
  // place of signature_invalid, shows that the installer itself turned it down for not being an
  // ELF file.
  serve_manifest("1.1.0", signer_.sign(not_elf));
  auto updater = facility();
  json found = answer(*updater, "check", json::object());
  EXPECT_EQ(code(*updater, "download_and_install", {{"rid", found["rid"]}}), "install_failed");
  EXPECT_EQ(test_support::slurp(target_), kOldBinary);
  // The failed install leaves no partial or temporary file beside the old program.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

}  // namespace
}  // namespace lumeno::facilities
