/// The slice of a fetch-shaped HTTP facility that the session layer uses. The shell's HTTP
/// facility and the web view's own `fetch` both fit it, and tests hand in plain fakes.

import { BodyDeadlineError, readTextWithin, type BodyDeadline } from "./bodyDeadline";

export interface HttpRequestInit {
  method: string;
  headers: Record<string, string>;
  body?: string;
  signal?: AbortSignal;
}

export interface HttpReply {
  readonly status: number;
  readonly headers: { get(name: string): string | null };
  text(): Promise<string>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export type FetchLike = (url: string, init: HttpRequestInit) => Promise<HttpReply>;

/// True for the rejection a fetch-shaped facility gives when its request was aborted.
export function isAbortError(error: unknown): boolean {
  return (
    typeof error === "object" &&
    error !== null &&
    "name" in error &&
    (error as { name: unknown }).name === "AbortError"
  );
}

/// Reads a reply body as JSON; a body that is empty, not JSON or cut off while it was being
/// read counts as absent (undefined), and the reply is then judged by its status alone. A body
/// still arriving when the deadline passes fails with `BodyDeadlineError`.
export async function readJsonBody(reply: HttpReply, deadline: BodyDeadline): Promise<unknown> {
  let text: string;
  try {
    text = await readTextWithin(reply, deadline);
  } catch (error) {
    if (error instanceof BodyDeadlineError) throw error;
    return undefined;
  }
  if (text.trim() === "") return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
