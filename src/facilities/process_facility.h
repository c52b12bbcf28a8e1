#pragma once
// "process|restart": the application started afresh, as after an installed update.

#include <memory>

#include "shell/facility.h"

namespace lumeno::facilities {

/// The process facility: restart {} replaces this process with a fresh start of the installed
/// executable, so exactly one instance runs afterwards; no answer comes on success. Refusals:
/// "restart_failed" (the executable is unknown or could not be started; the running instance
/// goes on).
std::unique_ptr<shell::Facility> make_process_facility();

}  // namespace lumeno::facilities
