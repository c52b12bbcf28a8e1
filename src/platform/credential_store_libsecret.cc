#include "platform/credential_store_libsecret.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <memory>

namespace lumeno::platform {
namespace {

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

CredentialOutcome classify(const GError* error) { return classify_secret_error(error->domain, error->code); }

const SecretSchema* credential_schema() {
  // Our own schema, so that other applications' items with attributes of the same names are
  // never matched, and SECRET_SCHEMA_NONE so the schema name is part of every lookup.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.lumeno.desktop.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

AttributesPtr attributes_for(const CredentialKey& key) {
  // The table borrows the key's strings; it never outlives the call that made it.
  AttributesPtr table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(key.service.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(key.account.c_str()));
  return table;
}

/// The user's default collection, open and unlocked, or the class of why it cannot be used.
struct DefaultCollection {
  CredentialOutcome outcome = CredentialOutcome::other;
  GObjectPtr<SecretService> service;
  GObjectPtr<SecretCollection> collection;
};

DefaultCollection open_default_collection() {
  DefaultCollection result;
  GError* raw = nullptr;
  result.service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
  ErrorPtr error(raw);
  if (error) {
    result.outcome = classify(error.get());
    return result;
  }
  raw = nullptr;
  result.collection.reset(
      secret_collection_for_alias_sync(result.service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
  error.reset(raw);
  if (error) {
    result.outcome = classify(error.get());
    return result;
  }
  // No default collection: making one would prompt for a new password, and a locked one would
  // prompt to unlock. Neither may happen on the thread that serves the page, so both read as
  // "no access" and the writer unlocks the keyring through the desktop instead.
  if (!result.collection || secret_collection_get_locked(result.collection.get())) {
    result.outcome = CredentialOutcome::no_access;
    return result;
  }
  result.outcome = CredentialOutcome::ok;
  return result;
}

struct Search {
  CredentialOutcome outcome = CredentialOutcome::other;
  ItemListPtr items;
};

Search search(SecretCollection* collection, const CredentialKey& key, bool load_secrets) {
  AttributesPtr attributes = attributes_for(key);
  int flags = SECRET_SEARCH_ALL;
  if (load_secrets) flags |= SECRET_SEARCH_LOAD_SECRETS;
  GError* raw = nullptr;
  Search result;
  // No SECRET_SEARCH_UNLOCK: a locked item is reported, never unlocked through a prompt.
  result.items.reset(secret_collection_search_sync(collection, credential_schema(), attributes.get(),
                                                   static_cast<SecretSearchFlags>(flags), nullptr, &raw));
  ErrorPtr error(raw);
  result.outcome = error ? classify(error.get()) : CredentialOutcome::ok;
  return result;
}

class SecretServiceStore final : public CredentialStore {
 protected:
  CredentialLookup find_impl(const CredentialKey& key) override {
    DefaultCollection opened = open_default_collection();
    if (opened.outcome != CredentialOutcome::ok) return {opened.outcome, {}};
    Search found = search(opened.collection.get(), key, true);
    if (found.outcome != CredentialOutcome::ok) return {found.outcome, {}};
    const guint count = g_list_length(found.items.get());
    if (count == 0) return {CredentialOutcome::no_entry, {}};
    if (count > 1) return {CredentialOutcome::other, {}};
    auto* item = static_cast<SecretItem*>(found.items->data);
    if (secret_item_get_locked(item)) return {CredentialOutcome::no_access, {}};
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value) return {CredentialOutcome::other, {}};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return {CredentialOutcome::ok, std::string(bytes, length)};
  }

  CredentialOutcome store_impl(const CredentialKey& key, std::string_view secret) override {
    DefaultCollection opened = open_default_collection();
    if (opened.outcome != CredentialOutcome::ok) return opened.outcome;
    AttributesPtr attributes = attributes_for(key);
    SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* raw = nullptr;
    // REPLACE makes the service update the item with the same attributes in place, so there is
    // never a second entry for one account.
    GObjectPtr<SecretItem> item(secret_item_create_sync(opened.collection.get(), credential_schema(), attributes.get(),
                                                        key.account.c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE,
                                                        nullptr, &raw));
    ErrorPtr error(raw);
    if (error) return classify(error.get());
    return item ? CredentialOutcome::ok : CredentialOutcome::other;
  }

  CredentialOutcome erase_impl(const CredentialKey& key) override {
    DefaultCollection opened = open_default_collection();
    if (opened.outcome != CredentialOutcome::ok) return opened.outcome;
    Search found = search(opened.collection.get(), key, false);
    if (found.outcome != CredentialOutcome::ok) return found.outcome;
    if (found.items == nullptr) return CredentialOutcome::no_entry;
    // Every match goes, so a duplicate left by another program cannot outlive a sign-out.
    for (GList* node = found.items.get(); node != nullptr; node = node->next) {
      GError* raw = nullptr;
      secret_item_delete_sync(static_cast<SecretItem*>(node->data), nullptr, &raw);
      ErrorPtr error(raw);
      if (!error) continue;
      CredentialOutcome outcome = classify(error.get());
      // Deleted by someone else between the search and here: the entry is gone, as asked.
      if (outcome != CredentialOutcome::no_entry) return outcome;
    }
    return CredentialOutcome::ok;
  }
};

}  // namespace

CredentialOutcome classify_secret_error(GQuark domain, int code) {
  if (domain == SECRET_ERROR) {
    switch (code) {
      case SECRET_ERROR_IS_LOCKED:
        return CredentialOutcome::no_access;
      case SECRET_ERROR_NO_SUCH_OBJECT:
        return CredentialOutcome::no_entry;
      case SECRET_ERROR_PROTOCOL:
        return CredentialOutcome::platform_failure;
      default:
        return CredentialOutcome::other;
    }
  }
  if (domain == G_DBUS_ERROR) {
    if (code == G_DBUS_ERROR_ACCESS_DENIED || code == G_DBUS_ERROR_AUTH_FAILED) return CredentialOutcome::no_access;
    return CredentialOutcome::platform_failure;
  }
  if (domain == G_IO_ERROR) {
    // A dismissed prompt surfaces as a cancellation.
    if (code == G_IO_ERROR_CANCELLED || code == G_IO_ERROR_PERMISSION_DENIED) return CredentialOutcome::no_access;
    return CredentialOutcome::platform_failure;
  }
  return CredentialOutcome::platform_failure;
}

std::unique_ptr<CredentialStore> make_system_credential_store() { return std::make_unique<SecretServiceStore>(); }

}  // namespace lumeno::platform
