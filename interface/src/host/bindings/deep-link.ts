/// Deep links ("lumeno:" URLs) delivered to the application, through the shell's deep-link
/// facility and its "deep-link-new-url" event.
import { z } from "zod";
import { invoke, listen } from "../bridge";

export const DeepLinkUrls = z.array(z.string());
export type DeepLinkUrls = z.infer<typeof DeepLinkUrls>;

const CurrentReply = DeepLinkUrls.nullable();

export const DEEP_LINK_EVENT = "deep-link-new-url";

/// The links the application was started with, or null when it was started without one.
/// A reply that is not a list of strings is refused as "bad_reply".
export async function getCurrent(): Promise<DeepLinkUrls | null> {
  const reply = CurrentReply.safeParse(await invoke("deep-link|get_current", {}));
  if (!reply.success) throw new DeepLinkReplyError(reply.error);
  return reply.data;
}

/// Calls `handler` with the list of URLs of each link opened while the application runs.
/// Resolves to the function that stops listening.
export function onOpenUrl(handler: (urls: DeepLinkUrls) => void): Promise<() => Promise<void>> {
  return listen(DEEP_LINK_EVENT, (payload) => {
    const urls = DeepLinkUrls.safeParse(payload);
    // A delivery that is not a list of URL strings did not come from the deep-link facility's
    // contract; passing part of it on could start a sign-in from garbage, so it is dropped whole.
    if (urls.success) handler(urls.data);
  });
}

export class DeepLinkReplyError extends Error {
  readonly code = "bad_reply";
  constructor(cause: unknown) {
    super("bad_reply", { cause });
    this.name = "DeepLinkReplyError";
  }
}
