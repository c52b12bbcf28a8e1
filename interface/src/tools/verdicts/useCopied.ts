/// A Copy button's state: "Copied" for 2,000 ms after a successful write, the time restarting
/// with each new copy; a failed write changes nothing.

import { useCallback, useEffect, useRef, useState } from "react";

export const COPIED_MS = 2_000;

export type WriteClipboard = (text: string) => Promise<void>;

export const systemClipboard: WriteClipboard = (text) => {
  const clipboard = typeof navigator !== "undefined" ? navigator.clipboard : undefined;
  if (!clipboard || typeof clipboard.writeText !== "function") return Promise.reject(new Error("clipboard_unavailable"));
  return clipboard.writeText(text);
};

export function useCopied(write: WriteClipboard): { copied: boolean; copy: (text: string) => Promise<void> } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (timer.current !== null) clearTimeout(timer.current);
    };
  }, []);

  const copy = useCallback(
    async (text: string) => {
      try {
        await write(text);
      } catch {
        // The button keeps reading "Copy": that is the whole of the failure's report.
        return;
      }
      if (!mounted.current) return;
      if (timer.current !== null) clearTimeout(timer.current);
      setCopied(true);
      timer.current = setTimeout(() => {
        timer.current = null;
        setCopied(false);
      }, COPIED_MS);
    },
    [write],
  );

  return { copied, copy };
}
