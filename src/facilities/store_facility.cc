/*
 * Holds JSON objects in memory under resource ids and exchanges them with their files on load,
 * reload and save. A load comes first, since it gives the rid the other operations take. Lookups
 * and edits run directly in handle, while file work runs on the blocking pool. Load and reload
 * dispatch back to the main thread before they touch a store, and save passes the pool a finished
 * text, so the live data stays on one thread. start must run before handle, which relies on the
 * services it sets.
 */
#include "facilities/store_facility.h"

#include <map>
#include <mutex>

#include "facilities/store_file.h"
#include "platform/data_dir.h"
#include "shell/main_loop.h"

namespace lumeno::facilities {
namespace {

using nlohmann::json;
using shell::Call;

using Folder = std::shared_ptr<const platform::DataFolder>;

// One loaded store. Pool jobs hold it by shared pointer, so it outlives a rid that the page closes
// while a save or reload is running.
class StoreResource final : public shell::Resource {
 public:
  StoreResource(Folder folder, std::filesystem::path file, json data, json defaults)
      : folder(std::move(folder)), file(std::move(file)), data(std::move(data)), defaults(std::move(defaults)) {}

  const Folder folder;
  /// The store's file, relative to the folder.
  const std::filesystem::path file;
  json data;  // main thread only
  const json defaults;

  /// Writes `text` unless a later snapshot has already been written: saves run on the pool
  /// and may finish out of order.
  Result<void> write_snapshot(unsigned generation, const std::string& text) {
    std::lock_guard lock(write_mutex_);
    // For example, if save 2 finishes before save 1, written_ is 2 and save 1 returns success
    // without writing, because the file already holds newer text.
    if (generation <= written_) return {};
    auto written = write_store_file(*folder, file, text);
    // Advanced only on success: if save 2 fails, a late save 1 may still write its text.
    if (written) written_ = generation;
    return written;
  }
  // The first number is 1, above the initial written_ of 0, so a first save is not taken for an
  // outdated one.
  unsigned next_generation() { return ++generations_; }

 private:
  // Held through the whole file write, so two saves of one store cannot overlap.
  std::mutex write_mutex_;
  unsigned written_ = 0;
  unsigned generations_ = 0;
};

Error invalid(std::string detail) { return fail(std::string(shell::kInvalidArgument), std::move(detail)); }

class StoreFacility final : public shell::Facility {
 public:
  explicit StoreFacility(platform::DataFolderSource data_dir) : data_dir_(std::move(data_dir)) {}

  std::string_view name() const override { return "store"; }
  void start(shell::ShellServices& services) override { services_ = &services; }

  bool handle(std::string_view operation, const Call& call, const shell::Scope*) override {
    const json& args = call.args;
    if (operation == "load") return load(call), true;
    if (operation == "get_store") return call.reply->answer(get_store(args)), true;
    if (operation == "save") return save(call), true;
    if (operation == "reload") return reload(call), true;
    // Finds the store by rid and answers with what `fn` returns; a bad rid is rejected before `fn`
    // runs.
    auto answer = [&](auto fn) {
      auto store = lookup(args);
      if (!store) return call.reply->reject(store.error().code);
      call.reply->answer(fn(**store));
    };
    // Adds the "key" argument to the above. The rid is checked first, so a call with both wrong
    // gets the rid's error.
    auto key_op = [&](auto fn) {
      answer([&](StoreResource& s) -> Result<json> {
        auto key = shell::string_arg(args, "key");
        if (!key) return key.error();
        return fn(s, *key);
      });
    };
    if (operation == "get") {
      key_op([](StoreResource& s, const std::string& key) -> Result<json> {
        auto it = s.data.find(key);
        // A missing key is no error; `exists` tells it apart from a key whose stored value is
        // null.
        if (it == s.data.end()) return json{{"exists", false}, {"value", nullptr}};
        return json{{"exists", true}, {"value", *it}};
      });
    } else if (operation == "set") {
      key_op([&](StoreResource& s, const std::string& key) -> Result<json> {
        auto value = args.find("value");
        if (value == args.end()) return invalid("value");
        // Replaces an earlier value. A JSON null is stored like any other value and does not
        // delete the key.
        s.data[key] = *value;
        return json(nullptr);
      });
    } else if (operation == "has") {
      key_op([](StoreResource& s, const std::string& key) -> Result<json> { return json(s.data.contains(key)); });
    } else if (operation == "delete") {
      key_op([](StoreResource& s, const std::string& key) -> Result<json> { return json(s.data.erase(key) > 0); });
    } else if (operation == "clear") {
      answer([](StoreResource& s) -> Result<json> {
        s.data = json::object();
        return json(nullptr);
      });
    } else if (operation == "reset") {
      answer([](StoreResource& s) -> Result<json> {
        s.data = s.defaults;
        return json(nullptr);
      });
    } else if (operation == "keys" || operation == "values" || operation == "entries") {
      answer([&](StoreResource& s) -> Result<json> {
        json out = json::array();
        // JSON objects iterate in key order here, so the results of "keys" and "values" match
        // index by index while the store is unchanged.
        for (const auto& [key, value] : s.data.items()) {
          if (operation == "keys") out.push_back(key);
          else if (operation == "values") out.push_back(value);
          else out.push_back(json::array({key, value}));
        }
        return out;
      });
    } else if (operation == "length") {
      answer([](StoreResource& s) -> Result<json> { return json(s.data.size()); });
    } else {
      return false;
    }
    return true;
  }

 private:
  Result<std::shared_ptr<StoreResource>> lookup(const json& args) {
    auto it = args.find("rid");
    // A rid of 0, -1 or 1.5 is an invalid argument; a well-formed one with no store behind it
    // gives "unknown_resource" below.
    if (it == args.end() || !it->is_number_integer() || it->get<std::int64_t>() < 1) return invalid("rid");
    auto store = services_->resources().get<StoreResource>(it->get<shell::ResourceId>());
    if (!store) return fail("unknown_resource");
    return store;
  }

  /// The store's file, relative to the data folder, which is claimed on the blocking pool.
  Result<std::filesystem::path> file_for(const json& args) {
    auto name = shell::string_arg(args, "path");
    if (!name) return name.error();
    return resolve_store_path(*name);
  }

  // The rid of a store already loaded for `file`, forgetting one the page has closed.
  std::optional<shell::ResourceId> loaded(const std::filesystem::path& file) {
    auto it = open_.find(file);
    if (it == open_.end()) return std::nullopt;
    if (!services_->resources().get<StoreResource>(it->second)) {
      open_.erase(it);
      return std::nullopt;
    }
    return it->second;
  }

  // Never loads anything: the answer is null unless the file's store is open now.
  Result<json> get_store(const json& args) {
    auto file = file_for(args);
    if (!file) return file.error();
    if (auto rid = loaded(*file)) return json(*rid);
    return json(nullptr);
  }

  void load(const Call& call) {
    auto file = file_for(call.args);
    if (!file) return call.reply->reject(file.error().code);
    // A repeated load shares the open store and its unsaved changes; the `defaults` of the second
    // call are ignored, unchecked.
    if (auto rid = loaded(*file)) return call.reply->resolve(*rid);
    json defaults = json::object();
    if (auto it = call.args.find("defaults"); it != call.args.end() && !it->is_null()) {
      if (!it->is_object()) return call.reply->reject(std::string(shell::kInvalidArgument));
      defaults = *it;
    }
    auto reply = call.reply;
    auto path = *file;
    // The job uses `this` when it comes back to the main thread, so the facility must outlive it.
    // The folder source is copied for use on the pool.
    shell::run_blocking([this, reply, path, defaults, data_dir = data_dir_] {
      // Without the folder's claim nothing is read, so nothing can be saved: a store is only
      // ever saved after it was loaded.
      auto folder = data_dir();
      Result<json> read = folder ? read_store_file(**folder, path) : Result<json>(folder.error());
      shell::dispatch([this, reply, path, defaults, folder = std::move(folder), read = std::move(read)]() mutable {
        if (!read) return reply->reject(read.error().code);
        // Two loads of one file may overlap; the second finds the first's store.
        if (auto rid = loaded(path)) return reply->resolve(*rid);
        json data = defaults;
        // The file wins over the defaults, key by key at the top level: defaults {"a":1,"b":2} and
        // a file {"b":5} give {"a":1,"b":5}. A nested object is replaced whole, not merged.
        data.update(*read);
        // A successful read implies that the folder was obtained, so dereferencing it here is
        // valid.
        auto rid = services_->resources().add(std::make_shared<StoreResource>(*folder, path, std::move(data), defaults));
        open_[path] = rid;
        reply->resolve(rid);
      });
    });
  }

  void reload(const Call& call) {
    auto store = lookup(call.args);
    if (!store) return call.reply->reject(store.error().code);
    auto reply = call.reply;
    auto resource = *store;
    shell::run_blocking([reply, resource] {
      auto read = read_store_file(*resource->folder, resource->file);
      shell::dispatch([reply, resource, read = std::move(read)] {
        if (!read) return reply->reject(read.error().code);
        // Replaces everything in memory, including edits made while the read was running. A failed
        // read has returned above and leaves the data as it was.
        resource->data = resource->defaults;
        resource->data.update(*read);
        reply->resolve(nullptr);
      });
    });
  }

  void save(const Call& call) {
    auto store = lookup(call.args);
    if (!store) return call.reply->reject(store.error().code);
    auto resource = *store;
    auto reply = call.reply;
    // The number and the text are taken together on the main thread, so a higher generation always
    // holds the later state.
    unsigned generation = resource->next_generation();
    std::string text = store_text(resource->data);
    shell::run_blocking([reply, resource, generation, text = std::move(text)] {
      reply->answer([&]() -> Result<json> {
        auto written = resource->write_snapshot(generation, text);
        if (!written) return written.error();
        return json(nullptr);
      }());
    });
  }

  platform::DataFolderSource data_dir_;
  shell::ShellServices* services_ = nullptr;
  // Lets one file have one open store. An entry may outlast its closed resource until loaded()
  // next looks it up.
  std::map<std::filesystem::path, shell::ResourceId> open_;
};

}  // namespace

std::unique_ptr<shell::Facility> make_store_facility(platform::DataFolderSource data_dir) {
  if (!data_dir) data_dir = platform::app_data_folder;
  return std::make_unique<StoreFacility>(std::move(data_dir));
}

}  // namespace lumeno::facilities
