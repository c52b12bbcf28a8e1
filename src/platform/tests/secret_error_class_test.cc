#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include "platform/credential_store_libsecret.h"

namespace lumeno::platform {
namespace {

TEST(SecretErrorClass, SortsServiceBusAndIoErrors) {
  struct Row {
    const char* label;
    GQuark domain;
    int code;
    CredentialOutcome expected;
  };
  const Row rows[] = {
      // the keyring refuses access
      {"locked", SECRET_ERROR, SECRET_ERROR_IS_LOCKED, CredentialOutcome::no_access},
      {"bus access denied", G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED, CredentialOutcome::no_access},
      {"bus auth failed", G_DBUS_ERROR, G_DBUS_ERROR_AUTH_FAILED, CredentialOutcome::no_access},
      {"prompt dismissed", G_IO_ERROR, G_IO_ERROR_CANCELLED, CredentialOutcome::no_access},
      {"permission denied", G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, CredentialOutcome::no_access},
      // no keyring to talk to
      {"no secret service", G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN, CredentialOutcome::platform_failure},
      {"name has no owner", G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER, CredentialOutcome::platform_failure},
      {"bus timeout", G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT, CredentialOutcome::platform_failure},
      {"no session bus", G_IO_ERROR, G_IO_ERROR_NOT_FOUND, CredentialOutcome::platform_failure},
      {"remote dbus error", G_IO_ERROR, G_IO_ERROR_DBUS_ERROR, CredentialOutcome::platform_failure},
      {"protocol", SECRET_ERROR, SECRET_ERROR_PROTOCOL, CredentialOutcome::platform_failure},
      {"unknown domain", g_quark_from_static_string("lumeno-test-unknown"), 7, CredentialOutcome::platform_failure},
      // item vanished
      {"no such object", SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT, CredentialOutcome::no_entry},
      // invalid entries
      {"already exists", SECRET_ERROR, SECRET_ERROR_ALREADY_EXISTS, CredentialOutcome::other},
      {"invalid file format", SECRET_ERROR, SECRET_ERROR_INVALID_FILE_FORMAT, CredentialOutcome::other},
  };
  for (const auto& row : rows) EXPECT_EQ(classify_secret_error(row.domain, row.code), row.expected) << row.label;
}

}  // namespace
}  // namespace lumeno::platform
