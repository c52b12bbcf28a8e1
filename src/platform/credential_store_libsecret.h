#pragma once
// Linux credential store: the Secret Service (gnome-keyring, KWallet) through libsecret.

#include <glib.h>

#include "platform/credential_store.h"

namespace lumeno::platform {

/// Sorts a libsecret, D-Bus or GIO error into a credential class. Exposed for its table test.
CredentialOutcome classify_secret_error(GQuark domain, int code);

}  // namespace lumeno::platform
