/// The web view's clipboard, where there is one.

export interface ClipboardPort {
  writeText(text: string): Promise<void>;
}

/// The system clipboard, or null where the web view offers none.
export function systemClipboard(): ClipboardPort | null {
  return globalThis.navigator?.clipboard ?? null;
}
