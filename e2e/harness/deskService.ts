/// The stand-in desk service for a journey, in this process on the development port the
/// application talks to, with waits over its request log and drafts.
import { startDeskService, type DeskService } from "../../dev/desk-service/src/service";
import type { LogEntry } from "../../dev/desk-service/src/request-log";
import { waitFor } from "./processes";

/// The development flavour's service origin is http://localhost:3022; only one journey at a
/// time may hold the port, which the sequential e2e configuration guarantees.
export const DEVELOPMENT_PORT = 3022;

export const DEMO = { email: "demo@lumeno.test", password: "lumeno-demo" } as const;

export const DRAFTS_PATH = "/api/v1/desk/drafts/";
/// One draft's path: loads and saves.
export const DRAFT_ITEM_PATH = /^\/api\/v1\/desk\/drafts\/\d+\/$/;

/// Waits for the port when another journey run on this machine still holds it.
export function startStandIn(ms = 120_000): Promise<DeskService> {
  return waitFor(`port ${DEVELOPMENT_PORT} for the stand-in`, async () => {
    try {
      return await startDeskService({ port: DEVELOPMENT_PORT });
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code === "EADDRINUSE") return undefined;
      throw error;
    }
  }, ms, 250);
}

/// The logged requests that match, in arrival order.
export function requests(desk: DeskService, method: string, path: string | RegExp): LogEntry[] {
  return desk.control.log().filter((e) => e.method === method && (typeof path === "string" ? e.path === path : path.test(e.path)));
}

/// Waits until at least `count` matching requests have been answered (or faulted), and gives
/// every match. A request is logged when it arrives and gets its status when the reply is
/// written, so a journey that reads statuses must wait for them; one that waits for a stalled
/// request asks for arrivals instead (`answered: false`).
export function waitForRequests(
  desk: DeskService,
  method: string,
  path: string | RegExp,
  count = 1,
  { answered = true, ms = 30_000 }: { answered?: boolean; ms?: number } = {},
): Promise<LogEntry[]> {
  return waitFor(`${count} ${method} ${String(path)} on the stand-in`, async () => {
    const found = requests(desk, method, path);
    const counted = answered ? found.filter((e) => e.status !== null) : found;
    return counted.length >= count ? found : undefined;
  }, ms, 100);
}

/// The body text of a draft on the stand-in, or null when it has none.
export function serviceBody(desk: DeskService, id: number): string | null {
  return desk.control.draft(id)?.body ?? null;
}

/// Waits until some draft on the stand-in carries `words`, and gives its id.
export function waitForWordsOnService(desk: DeskService, words: string, ms = 30_000): Promise<number> {
  return waitFor(`"${words}" on the stand-in`, async () => desk.control.drafts().find((d) => d.body.includes(words))?.id, ms, 100);
}
