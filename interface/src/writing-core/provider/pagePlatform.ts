/// The page's online, offline and focus signals, read from the web view's own window.

import type { PagePlatform } from "./engineServices";

function subscribe(target: Window, type: string, handler: () => void): () => void {
  target.addEventListener(type, handler);
  return () => target.removeEventListener(type, handler);
}

export function pagePlatform(target: Window): PagePlatform {
  return {
    onlineFlag: () => (typeof target.navigator?.onLine === "boolean" ? target.navigator.onLine : null),
    onOnline: (handler) => subscribe(target, "online", handler),
    onOffline: (handler) => subscribe(target, "offline", handler),
    onFocus: (handler) => subscribe(target, "focus", handler),
  };
}
