"""X11 requests xdotool in Debian 12 does not make.

  x11.py close WINDOW   asks the window to close as a window manager's close button does
                        (a WM_DELETE_WINDOW client message), so the application runs its own
                        close handling; xdotool's windowclose destroys the window instead.
  x11.py watch-maps     prints the id of every top-level window mapped from now on, one a line,
                        until it is stopped.
"""

import sys

from Xlib import X, display
from Xlib.protocol import event


def close(window_id: int) -> None:
    d = display.Display()
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    d.sync()


def watch_maps() -> None:
    d = display.Display()
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    d.sync()
    print("watching", flush=True)
    while True:
        e = d.next_event()
        if e.type == X.MapNotify:
            print(hex(e.window.id), flush=True)


if __name__ == "__main__":
    if sys.argv[1:2] == ["close"] and len(sys.argv) == 3:
        close(int(sys.argv[2], 0))
    elif sys.argv[1:] == ["watch-maps"]:
        watch_maps()
    else:
        sys.exit(__doc__)
