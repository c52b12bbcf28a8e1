/// The lumeno: links that reach the application: those it was launched with, and those a later
/// launch hands to the running one.
import { z } from "zod";

import { invoke, listen } from "./bridge";

const Links = z.array(z.string());

/// The links of the latest launch that carried any, or null.
export async function getCurrent(): Promise<string[] | null> {
  return Links.nullable().parse(await invoke("deep-link|get_current", {}));
}

/// Calls `handler` with the links of every later launch. Resolves to the function that stops.
export function onOpenUrl(handler: (urls: string[]) => void): Promise<() => Promise<void>> {
  return listen("deep-link-new-url", (payload) => {
    const parsed = Links.safeParse(payload);
    if (parsed.success) handler(parsed.data);
  });
}
