/// The desktop pieces' ports bound to the real shell: the key-value store facility for the
/// preferences file, and the window facility for its bounds.

import { KvStore } from "../host/kvStore";
import * as hostWindow from "../host/window";
import type { OpenKeyValueFile } from "./prefsStorage";
import type { BoundsWindow } from "./windowBounds";

/// Loading the same name again finds the host's open store, so the file is read once.
export const openHostKeyValueFile: OpenKeyValueFile = (name) => KvStore.load(name);

export const hostBoundsWindow: BoundsWindow = {
  monitors: async () =>
    (await hostWindow.availableMonitors()).map((m) => ({
      x: m.position.x,
      y: m.position.y,
      width: m.size.width,
      height: m.size.height,
    })),
  innerSize: () => hostWindow.innerSize(),
  outerPosition: () => hostWindow.outerPosition(),
  setInnerSize: (width, height) => hostWindow.setSize({ width, height }),
  setOuterPosition: (x, y) => hostWindow.setPosition({ x, y }),
  onMoved: (handler) => hostWindow.onMoved(() => handler()),
  onResized: (handler) => hostWindow.onResized(() => handler()),
};
