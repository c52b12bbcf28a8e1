#pragma once
// The file descriptor owner, under the name the store and the file facilities use.

#include "platform/unique_fd.h"

namespace lumeno::atomic_store {

using platform::UniqueFd;

}  // namespace lumeno::atomic_store
