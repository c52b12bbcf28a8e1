#pragma once
// "window|...": the window "main" as the page sees it, and its events.

#include <chrono>
#include <memory>

#include "facilities/unanswered_close.h"
#include "shell/facility.h"

namespace lumeno::facilities {

/// The window facility. Positions and sizes are physical pixels: {x, y} and {width, height};
/// a monitor is {name, position, size, scaleFactor}. Events: "window-moved" {x, y} (outer
/// position), "window-resized" {width, height} (inner size), "window-focus" (true/false) and
/// "window-close-requested" (null). A close request is held for the page only while the page
/// listens for it; it then closes the window with destroy. Without a listener the window
/// closes at once. A request the page has not finished after `close_answer_limit`, or while
/// its web view reports it unresponsive, asks the writer whether to wait or close now.
std::unique_ptr<shell::Facility> make_window_facility(std::chrono::milliseconds close_answer_limit = kCloseAnswerLimit);

}  // namespace lumeno::facilities
