#include "shell/router.h"

#include <exception>
#include <iostream>
#include <string>

namespace lumeno::shell {
namespace {

void handle_event_operation(std::string_view operation, const Call& call, const RouterTargets& t) {
  auto event = string_arg(call.args, "event");
  if (!event || !valid_event_name(*event)) return call.reply->reject(std::string(kInvalidArgument));
  if (operation == "listen") {
    t.events->listen(*event);
  } else if (operation == "unlisten") {
    t.events->unlisten(*event);
  } else if (operation == "emit" || operation == "emit_to") {
    if (operation == "emit_to") {
      auto target = string_arg(call.args, "target");
      if (!target) return call.reply->reject(std::string(kInvalidArgument));
      // The page is the only listener there is, and it lives in the window "main".
      if (*target != "main") return call.reply->resolve(nullptr);
    }
    auto payload = call.args.find("payload");
    if (t.events->has_listener(*event)) {
      t.emit_to_page(*event, payload == call.args.end() ? nlohmann::json(nullptr) : *payload);
    }
  } else {
    return call.reply->reject(std::string(kNotFound));
  }
  call.reply->resolve(nullptr);
}

void handle_resource_close(const Call& call, const RouterTargets& t) {
  auto rid = call.args.find("rid");
  if (rid == call.args.end() || !rid->is_number_unsigned() || rid->get<std::uint64_t>() > UINT32_MAX) {
    return call.reply->reject(std::string(kInvalidArgument));
  }
  // Closing a handle twice is harmless: the page may close on teardown what the host already ended.
  t.resources->close(static_cast<ResourceId>(rid->get<std::uint64_t>()));
  call.reply->resolve(nullptr);
}

// Turns a handler's escaping exception into the call's rejection; the exception text stays here.
template <class Fn>
bool guarded(const Call& call, Fn&& fn) {
  try {
    return fn();
  } catch (const std::exception& e) {
    std::cerr << "lumeno: call " << call.name << " failed: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "lumeno: call " << call.name << " failed\n";
  }
  call.reply->reject(std::string(kInternalError));
  return true;
}

}  // namespace

void route_call(const Call& call, const config::Caller& caller, const RouterTargets& t) {
  const auto bar = call.name.find('|');
  if (bar == std::string::npos) {
    // The native commands answer only the embedded document in the window "main".
    if (caller.window_label != "main" || !caller.local) return call.reply->reject(std::string(kNotAllowed));
    if (!guarded(call, [&] { return t.app_handler(call); })) call.reply->reject(std::string(kNotFound));
    return;
  }

  auto permitted = config::check_permission(*t.capability, call.name, caller);
  if (!permitted) return call.reply->reject(std::string(kNotAllowed));

  const std::string_view facility = std::string_view(call.name).substr(0, bar);
  const std::string_view operation = std::string_view(call.name).substr(bar + 1);
  if (facility == "event") return handle_event_operation(operation, call, t);
  if (facility == "resources" && operation == "close") return handle_resource_close(call, t);

  for (Facility* f : t.facilities) {
    if (f->name() != facility) continue;
    if (guarded(call, [&] { return f->handle(operation, call, *permitted); })) return;
    break;
  }
  call.reply->reject(std::string(kNotFound));
}

}  // namespace lumeno::shell
