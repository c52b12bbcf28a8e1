/*
 * Serves the page's HTTP calls in steps tied together by rids. A fetch checks its arguments and
 * the scope, builds an idle Transfer and registers it; the later operations find that Transfer
 * again by rid, check the scope anew, and either hand it the call's reply or close its handle. A
 * reply handed over may be answered from the HTTP worker after handle() has returned. start() has
 * to run before the first call, because the resource table is reached through services_, which is
 * null until then.
 */
#include "facilities/http_facility.h"

#include <glib.h>

#include <limits>

#include "facilities/http_client.h"
#include "facilities/http_transfer.h"
#include "facilities/url_scope.h"

namespace lumeno::facilities {
namespace {

using shell::Call;
using shell::Scope;

Error invalid(std::string detail) { return fail(std::string(shell::kInvalidArgument), std::move(detail)); }

// Zero is refused because Transfer uses it to mean "no handle". The range is tested on the 64-bit
// value before narrowing, so an oversized id is an error and not cut down to some other handle's
// id.
Result<shell::ResourceId> rid_arg(const nlohmann::json& args) {
  auto it = args.find("rid");
  if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1 ||
      it->get<std::int64_t>() > std::numeric_limits<shell::ResourceId>::max()) {
    return invalid("rid");
  }
  return it->get<shell::ResourceId>();
}

// "aGk=" yields the two bytes "hi". An empty string yields an empty body, which
// Transfer::configure still treats as a body, unlike null or a missing field.
Result<std::string> decode_body(const nlohmann::json& body) {
  if (!body.is_string()) return invalid("body");
  const auto& text = body.get_ref<const std::string&>();
  // g_base64_decode accepts anything; check the alphabet so a garbled body is refused, not mangled.
  if (text.size() % 4 != 0 || text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") != std::string::npos) {
    return invalid("body");
  }
  gsize length = 0;
  guchar* raw = g_base64_decode(text.c_str(), &length);
  // Built from the decoded length, not up to a terminator, so zero bytes inside the body survive.
  std::string out(reinterpret_cast<const char*>(raw), length);
  g_free(raw);
  return out;
}

class HttpFacility final : public shell::Facility {
 public:
  HttpFacility() : client_(std::make_shared<HttpClient>()) {}

  std::string_view name() const override { return "http"; }
  void start(shell::ShellServices& services) override { services_ = &services; }

  // An unknown operation returns false with its reply untouched. The lambdas can capture `call` by
  // reference because they run before this method returns.
  bool handle(std::string_view operation, const Call& call, const Scope* scope) override {
    if (operation == "fetch") call.reply->answer(fetch(call.args, scope));
    else if (operation == "fetch_send") with_request(call, scope, [&](Transfer& t) { t.send(call.reply); });
    else if (operation == "fetch_cancel") cancel(call, scope, /*body=*/false);
    else if (operation == "fetch_read_body") with_body(call, scope, [&](Transfer& t) { t.read_body(call.reply); });
    else if (operation == "fetch_cancel_body") cancel(call, scope, /*body=*/true);
    else return false;
    return true;
  }

 private:
  Result<nlohmann::json> fetch(const nlohmann::json& args, const Scope* scope) {
    auto method = shell::string_arg(args, "method");
    if (!method) return method.error();
    auto url_text = shell::string_arg(args, "url");
    if (!url_text) return url_text.error();
    auto url = parse_url(*url_text);
    if (!url) return url.error();
    // Checked before anything else happens, so a refused URL never reaches a socket.
    if (!scope_allows(scope, *url)) return fail("url_not_allowed");
    auto headers = read_request_headers(args.value("headers", nlohmann::json()));
    if (!headers) return headers.error();
    HttpRequestSpec spec{*method, std::move(*url), std::move(*headers), std::nullopt, 0};
    if (auto body = args.find("body"); body != args.end() && !body->is_null()) {
      auto bytes = decode_body(*body);
      if (!bytes) return bytes.error();
      spec.body = std::move(*bytes);
    }
    // Milliseconds, up to one hour; a fraction is dropped, so 1500.9 becomes 1500. Without the
    // field the spec keeps 0, and Transfer::configure uses its own default.
    if (auto timeout = args.find("connectTimeout"); timeout != args.end() && !timeout->is_null()) {
      if (!timeout->is_number() || timeout->get<double>() <= 0 || timeout->get<double>() > 3.6e6) {
        return invalid("connectTimeout");
      }
      spec.connect_timeout_ms = static_cast<long>(timeout->get<double>());
    }
    // Nothing goes out yet: the transfer stays idle until fetch_send. Creation can still fail
    // here, for instance on the method CONNECT.
    auto transfer = Transfer::create(std::move(spec), services_->resources(), client_);
    if (!transfer) return transfer.error();
    // The transfer learns its own rid so that it can close this handle once the head arrives or
    // the request fails. That field is written without the transfer's lock, so it must be set
    // before a send can bring in the worker.
    auto rid = services_->resources().add(std::make_shared<HttpRequestResource>(*transfer));
    (*transfer)->set_request_rid(rid);
    return nlohmann::json(rid);
  }

  // R selects the request or the body handle. The scope is the one passed with the present call,
  // so a rid gained under a wider scope is refused under one that does not cover its URL.
  template <class R>
  Result<std::shared_ptr<Transfer>> lookup(const Call& call, const Scope* scope) {
    auto rid = rid_arg(call.args);
    if (!rid) return rid.error();
    auto resource = services_->resources().get<R>(*rid);
    if (!resource) return fail("unknown_resource");
    if (!scope_allows(scope, resource->transfer->url())) return fail("url_not_allowed");
    // The shared pointer keeps the transfer alive for the caller even when the call closes the
    // handle, as a read that reaches the end does.
    return resource->transfer;
  }

  template <class Fn>
  void with_request(const Call& call, const Scope* scope, Fn fn) {
    auto transfer = lookup<HttpRequestResource>(call, scope);
    // Only the error's code reaches the page; the detail is dropped.
    if (!transfer) return call.reply->reject(transfer.error().code);
    fn(**transfer);
  }

  template <class Fn>
  void with_body(const Call& call, const Scope* scope, Fn fn) {
    auto transfer = lookup<HttpBodyResource>(call, scope);
    if (!transfer) return call.reply->reject(transfer.error().code);
    fn(**transfer);
  }

  void cancel(const Call& call, const Scope* scope, bool body) {
    auto transfer = body ? lookup<HttpBodyResource>(call, scope) : lookup<HttpRequestResource>(call, scope);
    if (!transfer) return call.reply->reject(transfer.error().code);
    // Closing the handle does the cancelling: its close() calls cancel_request() for a request and
    // cancel() for a body. Parsing the rid again cannot fail, since lookup has just accepted the
    // same arguments.
    services_->resources().close(*rid_arg(call.args));
    call.reply->resolve(nullptr);
  }

  // Shared so that transfers can hold it weakly; a send that finds it gone is rejected with
  // "cancelled".
  std::shared_ptr<HttpClient> client_;
  shell::ShellServices* services_ = nullptr;
};

}  // namespace

std::unique_ptr<shell::Facility> make_http_facility() { return std::make_unique<HttpFacility>(); }

}  // namespace lumeno::facilities
