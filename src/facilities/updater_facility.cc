/*
 * Answers the page's updater calls in two stages joined by a resource id. A check walks the
 * configured endpoints until one yields a usable manifest, compares versions, and stores the
 * offered package in the resource table. A later call finds that entry by its id, downloads the
 * package, verifies it and hands it to the installer. State lives on the main loop: fetches report
 * back there, and the blocking install dispatches its outcome to it. The entry's busy flag keeps
 * downloads and installs of one update from overlapping, so each path that sets it must also clear
 * it.
 */
#include "facilities/updater_facility.h"

#include <cstdlib>
#include <limits>
#include <optional>

#include "config/app_context.h"
#include "config/build_settings.h"
#include "facilities/http_client.h"
#include "facilities/updater_fetch.h"
#include "facilities/updater_manifest.h"
#include "facilities/updater_signature.h"
#include "facilities/updater_version.h"
#include "shell/main_loop.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;

// A manifest is a few kilobytes; a server that has not sent it in this time is not going to.
constexpr long kManifestTimeoutMs = 30'000;
// The whole package, on a slow line; a stalled download must end so a later check can run.
constexpr long kPackageTimeoutMs = 30 * 60'000;
// Far above any build of the application, far below what would strain the machine to hold.
constexpr size_t kMaxPackageBytes = size_t{512} << 20;

// The detail names the offending argument for the host; the page sees just the code, since the
// reject calls below pass on `error().code` alone.
Error invalid(std::string detail) { return fail(std::string(shell::kInvalidArgument), std::move(detail)); }

// One update the check found; main thread only.
class UpdateResource final : public shell::Resource {
 public:
  UpdateResource(std::string v, PackageRef p) : version(std::move(v)), package(std::move(p)) {}
  // Drops this entry's own reference only. An install under way took its own copy of the pointer
  // in `run_install`, so the bytes outlive the close.
  void close() override { verified.reset(); }

  std::string version;
  PackageRef package;
  // True from the start of a download or install until its outcome is known; `lookup` refuses the
  // update meanwhile. With download_and_install it stays true across both phases.
  bool busy = false;
  // The package bytes once their signature has verified; shared with an install in progress.
  std::shared_ptr<const std::string> verified;
};

// Absent or null gives `fallback`. Otherwise the value must be a number above 0 and at most 3.6e6,
// one hour in milliseconds; a fraction is cut off, so 1500.9 becomes 1500.
Result<long> timeout_arg(const json& args, long fallback) {
  auto it = args.find("timeout");
  if (it == args.end() || it->is_null()) return fallback;
  if (!it->is_number() || it->get<double>() <= 0 || it->get<double>() > 3.6e6) return invalid("timeout");
  return static_cast<long>(it->get<double>());
}

Result<std::vector<Header>> headers_arg(const json& args) {
  auto it = args.find("headers");
  if (it == args.end() || it->is_null()) return std::vector<Header>{};
  return read_request_headers(*it);
}

// The range is tested on the 64-bit value before narrowing, so an id too large for `ResourceId` is
// refused instead of wrapping onto another entry. A float such as 3.0 is refused too, as it is not
// a JSON integer.
Result<shell::ResourceId> rid_arg(const json& args) {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1 ||
      it->get<std::int64_t>() > std::numeric_limits<shell::ResourceId>::max()) {
    return invalid("rid");
  }
  return it->get<shell::ResourceId>();
}

// Without test hooks the environment is not read at all. With them, an empty variable counts as
// unset.
std::optional<std::string> test_setting(const char* name) {
  if constexpr (!config::kTestHooks) {
    (void)name;
    return std::nullopt;
  } else {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  }
}

UpdaterConfig config_from_context(const config::AppContext& context) {
  UpdaterConfig config{context.updater.endpoints, context.updater.public_key, context.identity.version,
                       running_target()};
  // The end-to-end tests point a test-hook build at an update server and key of their own.
  if (auto endpoint = test_setting("LUMENO_TEST_UPDATE_ENDPOINT")) config.endpoints = {*endpoint};
  if (auto key = test_setting("LUMENO_TEST_UPDATE_PUBLIC_KEY")) config.public_key = *key;
  return config;
}

class UpdaterFacility final : public shell::Facility {
 public:
  UpdaterFacility(std::optional<UpdaterConfig> config, std::unique_ptr<PackageInstaller> installer)
      : config_(std::move(config)), installer_(std::move(installer)), client_(std::make_shared<HttpClient>()) {}

  std::string_view name() const override { return "updater"; }

  // Must run before `handle`, whose operations dereference both `services_` and `config_`.
  // Settings given to the constructor win over the context.
  void start(shell::ShellServices& services) override {
    services_ = &services;
    if (!config_) config_ = config_from_context(services.context());
  }

  // The return value only says whether the operation is known. A refused request still returns
  // true, with its error sent through the call's reply.
  bool handle(std::string_view operation, const shell::Call& call, const shell::Scope*) override {
    if (operation == "check") check(call);
    else if (operation == "download") download(call, /*then_install=*/false);
    else if (operation == "download_and_install") download(call, /*then_install=*/true);
    else if (operation == "install") install(call);
    else return false;
    return true;
  }

 private:
  struct CheckRequest {
    std::vector<Header> headers;
    long timeout_ms;
    config::SemanticVersion running;
  };

  Result<CheckRequest> read_check(const json& args) const {
    // The route, the platform whose package is taken and whether an older version counts are
    // the host's to decide: a page that could choose them could install an older, vulnerable
    // build or another platform's package.
    for (const char* key : {"proxy", "target", "allow_downgrades"}) {
      // An explicit null passes as if the key were absent; any other value, even false, refuses
      // the whole check.
      if (auto it = args.find(key); it != args.end() && !it->is_null()) return invalid(key);
    }
    auto headers = headers_arg(args);
    if (!headers) return headers.error();
    auto timeout = timeout_arg(args, kManifestTimeoutMs);
    if (!timeout) return timeout.error();
    CheckRequest request{std::move(*headers), *timeout, {}};
    // Parsed before any request goes out, so an unreadable running version fails the check without
    // touching the network.
    auto running = config::parse_semantic_version(config_->current_version);
    if (!running) return running.error();
    request.running = std::move(*running);
    return request;
  }

  void check(const shell::Call& call) {
    auto request = read_check(call.args);
    if (!request) return call.reply->reject(request.error().code);
    // `try_endpoint` indexes the list without a bounds check, so an empty list has to stop here.
    if (config_->endpoints.empty()) return call.reply->reject("network");
    try_endpoint(std::make_shared<CheckRequest>(std::move(*request)), 0, call.reply);
  }

  // Tries one endpoint; `manifest_done` calls back here with the next index on failure. An
  // unparsable URL takes the same route as a failed fetch, so one bad entry does not end the
  // check. Each attempt gets the full timeout, not a share of it.
  void try_endpoint(std::shared_ptr<CheckRequest> request, size_t index, shell::Reply reply) {
    auto url = parse_url(config_->endpoints[index]);
    if (!url) return manifest_done(std::move(request), index, std::move(reply), url.error());
    // The callback is mutable so that it can move its captures onward, which works because a fetch
    // reports exactly once.
    fetch_whole({std::move(*url), request->headers, request->timeout_ms, kMaxManifestBytes}, client_,
                services_->resources(), [this, request, index, reply](Result<FetchedBody> body) mutable {
                  if (!body) return manifest_done(std::move(request), index, std::move(reply), body.error());
                  manifest_done(std::move(request), index, std::move(reply), parse_manifest(body->bytes));
                });
  }

  void manifest_done(std::shared_ptr<CheckRequest> request, size_t index, shell::Reply reply,
                     Result<UpdateManifest> manifest) {
    if (!manifest) {
      // With two endpoints, a failure at index 0 moves on to 1; a failure there finds 2 < 2 false
      // and rejects with that last endpoint's code. Only fetch and parse failures move on: a
      // readable manifest settles the check, even if it offers nothing newer or lacks this
      // platform.
      if (index + 1 < config_->endpoints.size()) return try_endpoint(std::move(request), index + 1, std::move(reply));
      return reply->reject(manifest.error().code);
    }
    if (!offers_update(request->running, manifest->parsed_version)) {
      return reply->resolve(nullptr);
    }
    auto package = package_for(*manifest, config_->target);
    if (!package) return reply->reject(package.error().code);
    // The package's URL and signature stay in this entry, and later calls name it by id, so the
    // page cannot substitute its own.
    auto rid = services_->resources().add(std::make_shared<UpdateResource>(manifest->version, std::move(*package)));
    auto optional = [](const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); };
    reply->resolve({{"rid", rid},
                    {"available", true},
                    {"current_version", config_->current_version},
                    {"version", manifest->version},
                    {"date", optional(manifest->pub_date)},
                    {"body", optional(manifest->notes)},
                    {"raw_json", manifest->raw}});
  }

  Result<std::shared_ptr<UpdateResource>> lookup(const json& args) {
    auto rid = rid_arg(args);
    if (!rid) return rid.error();
    auto update = services_->resources().get<UpdateResource>(*rid);
    if (!update) return fail("unknown_resource");
    if (update->busy) return fail("busy");
    return update;
  }

  // Every argument, the key and the URL are checked before `busy` is set, so the early rejections
  // have no flag to clear. From then on `package_done` must release it.
  void download(const shell::Call& call, bool then_install) {
    auto update = lookup(call.args);
    if (!update) return call.reply->reject(update.error().code);
    auto headers = headers_arg(call.args);
    if (!headers) return call.reply->reject(headers.error().code);
    auto timeout = timeout_arg(call.args, kPackageTimeoutMs);
    if (!timeout) return call.reply->reject(timeout.error().code);
    // Checked before the download, so a build without a usable key never fetches a package it
    // could not trust.
    auto key = parse_update_key(config_->public_key);
    if (!key) return call.reply->reject(key.error().code);
    auto url = parse_url((*update)->package.url);
    if (!url) return call.reply->reject(url.error().code);

    (*update)->busy = true;
    fetch_whole({std::move(*url), std::move(*headers), *timeout, kMaxPackageBytes}, client_, services_->resources(),
                [this, update = *update, key = *key, then_install, reply = call.reply](Result<FetchedBody> body) {
                  package_done(update, key, then_install, reply, std::move(body));
                });
  }

  // Each failure clears `busy` and leaves `verified` as it was, so a failed repeat download keeps
  // bytes verified earlier. On success the flag is either cleared here or left set for
  // `run_install` to clear.
  void package_done(const std::shared_ptr<UpdateResource>& update, const UpdatePublicKey& key, bool then_install,
                    const shell::Reply& reply, Result<FetchedBody> body) {
    if (!body) {
      update->busy = false;
      return reply->reject(body.error().code);
    }
    // Nothing is kept, let alone installed, unless the bytes are the ones the key's owner signed.
    if (auto verified = verify_package(body->bytes, update->package.signature, key); !verified) {
      update->busy = false;
      return reply->reject(verified.error().code);
    }
    const auto length = body->content_length ? json(*body->content_length) : json(nullptr);
    // Built before the bytes are moved out below; afterwards their size could no longer be read.
    json answer = {{"content_length", length}, {"downloaded", body->bytes.size()}};
    update->verified = std::make_shared<const std::string>(std::move(body->bytes));
    if (!then_install) {
      update->busy = false;
      return reply->resolve(std::move(answer));
    }
    run_install(update, reply, std::move(answer));
  }

  // Works from the bytes an earlier download left in the entry and fetches nothing itself. The
  // null answer is what the page receives on success.
  void install(const shell::Call& call) {
    auto update = lookup(call.args);
    if (!update) return call.reply->reject(update.error().code);
    if (!(*update)->verified) return call.reply->reject("not_downloaded");
    (*update)->busy = true;
    run_install(*update, call.reply, nullptr);
  }

  // Expects `busy` to be set already. Copying `verified` into the task keeps the package alive on
  // the blocking pool, whatever happens to the entry meanwhile.
  void run_install(const std::shared_ptr<UpdateResource>& update, const shell::Reply& reply, json answer) {
    // The installer is shared so an install still running when the shell ends has it to hand.
    shell::run_blocking([installer = installer_, package = update->verified, update, reply,
                         answer = std::move(answer)] {
      auto installed = installer->install(*package);
      // `busy` and the reply belong to the main loop, so the outcome is carried back before either
      // is touched. After a failure the verified bytes remain, and an install can be retried
      // without another download.
      shell::dispatch([update, reply, answer, installed] {
        update->busy = false;
        if (installed) reply->resolve(answer);
        else reply->reject(installed.error().code);
      });
    });
  }

  // Empty until `start` when the facility was made without fixed settings.
  std::optional<UpdaterConfig> config_;
  std::shared_ptr<PackageInstaller> installer_;
  std::shared_ptr<HttpClient> client_;
  shell::ShellServices* services_ = nullptr;
};

}  // namespace

std::unique_ptr<shell::Facility> make_updater_facility() {
  return std::make_unique<UpdaterFacility>(std::nullopt, make_platform_installer());
}

// Because the settings are present from the outset, `start` reads neither the context nor the test
// variables.
std::unique_ptr<shell::Facility> make_updater_facility(UpdaterConfig config,
                                                       std::unique_ptr<PackageInstaller> installer) {
  return std::make_unique<UpdaterFacility>(std::move(config), std::move(installer));
}

}  // namespace lumeno::facilities
