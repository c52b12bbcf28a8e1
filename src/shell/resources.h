#pragma once
// Host-held resources the page knows by a numeric handle (an HTTP request, a store, a menu).

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace lumeno::shell {

class Resource {
 public:
  virtual ~Resource() = default;
  /// Called when the page closes the handle or the shell ends; release what you hold.
  virtual void close() {}
};

using ResourceId = std::uint32_t;

/// Handles start at 1 and are never reused within a run, so a stale handle cannot reach a new
/// resource. Thread-safe: HTTP workers look requests up off the main thread.
class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    ResourceId id = next_++;
    items_.emplace(id, std::move(resource));
    return id;
  }

  template <class T>
  std::shared_ptr<T> get(ResourceId id) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }

  /// Removes and closes; false when the handle is unknown.
  bool close(ResourceId id) {
    std::shared_ptr<Resource> taken;
    {
      std::lock_guard lock(mutex_);
      auto it = items_.find(id);
      if (it == items_.end()) return false;
      taken = std::move(it->second);
      items_.erase(it);
    }
    taken->close();
    return true;
  }

  /// Removes and closes every resource; the shell calls it as it ends.
  void close_all() {
    std::unordered_map<ResourceId, std::shared_ptr<Resource>> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(items_);
    }
    for (auto& [id, resource] : taken) resource->close();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<ResourceId, std::shared_ptr<Resource>> items_;
  ResourceId next_ = 1;
};

}  // namespace lumeno::shell
