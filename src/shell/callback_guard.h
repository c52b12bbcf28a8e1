#pragma once
// Callbacks that GLib, GTK or WebKit make into our code. An exception must never unwind into
// their C frames: that ends the process. It stops here, is reported on standard error, and the
// callback answers its fallback.

#include <exception>
#include <iostream>
#include <string_view>
#include <utility>

namespace lumeno::shell {

/// Runs `fn`; an escaping exception is reported and `fallback` answered instead.
template <class Fn, class R>
R guard_callback(std::string_view where, Fn&& fn, R fallback) {
  try {
    return std::forward<Fn>(fn)();
  } catch (const std::exception& e) {
    std::cerr << "lumeno: " << where << " failed: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "lumeno: " << where << " failed\n";
  }
  return fallback;
}

/// The same for a callback that answers nothing.
template <class Fn>
void guard_callback(std::string_view where, Fn&& fn) {
  guard_callback(where, [&] {
    std::forward<Fn>(fn)();
    return true;
  }, false);
}

}  // namespace lumeno::shell
