/// The one primitive through which the page reaches the native host.
///
/// The host injects `window.__LUMENO_IPC__` before any page script runs. `invoke` carries a call
/// by name with a JSON object of named arguments and settles exactly once: with a JSON value
/// (null when there is nothing to return) or with a rejection whose text is a bare lower-case
/// code word. Host-to-page events arrive through `window.__LUMENO_EVENTS__`, which this module
/// installs; the host delivers an event only while the page has told it (through
/// "event|listen") that someone listens.

export interface HostIpc {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
}

type EventDelivery = (event: string, payload: unknown) => void;

declare global {
  interface Window {
    __LUMENO_IPC__?: HostIpc;
    __LUMENO_EVENTS__?: EventDelivery;
  }
}

/// A rejected host call. `code` is the host's code word, or "host_unreachable" when the
/// page runs without a host or the host's answer was not a code word.
export class HostCallError extends Error {
  readonly code: string;
  constructor(code: string, options?: { cause?: unknown }) {
    super(code, options);
    this.name = "HostCallError";
    this.code = code;
  }
}

const CODE_WORD = /^[a-z][a-z0-9_]*$/;

function rejectionCode(reason: unknown): string {
  const text = typeof reason === "string" ? reason : reason instanceof Error ? reason.message : "";
  return CODE_WORD.test(text) ? text : "host_unreachable";
}

let ipcOverride: HostIpc | null = null;

/// Tests (and only tests) put a fake host in place of the injected one.
export function setHostIpcForTests(ipc: HostIpc | null): void {
  ipcOverride = ipc;
}

function currentIpc(): HostIpc | null {
  if (ipcOverride) return ipcOverride;
  return typeof window !== "undefined" && window.__LUMENO_IPC__ ? window.__LUMENO_IPC__ : null;
}

/// Calls a host command or facility operation. Rejects with `HostCallError`.
export async function invoke<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = currentIpc();
  if (!ipc) throw new HostCallError("host_unreachable");
  try {
    const value = await ipc.invoke(name, args);
    return (value === undefined ? null : value) as T;
  } catch (reason) {
    throw new HostCallError(rejectionCode(reason), { cause: reason });
  }
}

type Handler = (payload: unknown) => void;
const handlers = new Map<string, Set<Handler>>();

/// Delivers a host event to this page's handlers. Exported for the injected delivery hook and tests.
export function deliverHostEvent(event: string, payload: unknown): void {
  const set = handlers.get(event);
  if (!set) return;
  for (const handler of [...set]) handler(payload);
}

if (typeof window !== "undefined") window.__LUMENO_EVENTS__ = deliverHostEvent;

/// Listens for a host event. The host learns of the first listener and of the last one leaving,
/// so it can tell whether anyone is listening (a held close request depends on it).
/// Resolves to the function that stops listening.
export async function listen(event: string, handler: Handler): Promise<() => Promise<void>> {
  let set = handlers.get(event);
  const first = !set || set.size === 0;
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  set.add(handler);
  if (first) {
    try {
      await invoke("event|listen", { event });
    } catch (error) {
      set.delete(handler);
      throw error;
    }
  }
  let stopped = false;
  return async () => {
    if (stopped) return;
    stopped = true;
    const current = handlers.get(event);
    if (!current) return;
    current.delete(handler);
    if (current.size === 0) await invoke("event|unlisten", { event });
  };
}

/// Sends an event to the host (the events facility's emit).
export function emit(event: string, payload: unknown = null): Promise<void> {
  return invoke<void>("event|emit", { event, payload });
}

/// A host-held resource (an HTTP request, a store, a menu) known to the page by its handle.
export type ResourceId = number;

/// Releases a host-held resource.
export function closeResource(rid: ResourceId): Promise<void> {
  return invoke<void>("resources|close", { rid });
}
