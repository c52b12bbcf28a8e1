/// Starts the stand-in in-process on a free port with a signed-in demo session, and sends
/// requests to it as the interface would.

import { afterAll, beforeAll } from "vitest";
import { loadDictionary } from "../src/pronouncing";
import { DEMO_ACCOUNT } from "../src/settings";
import { type DeskService, startDeskService } from "../src/service";

// The stand-in holds its first requests until the pronouncing dictionary is in, seconds on a
// loaded machine: loaded here, while a test file is collected, not inside its first test's time.
await loadDictionary();

export interface Sent {
  readonly status: number;
  readonly headers: Headers;
  readonly text: string;
  readonly json: unknown;
}

export interface Harness {
  readonly service: DeskService;
  readonly token: string;
  send(method: string, path: string, options?: { body?: unknown; rawBody?: string; token?: string | null }): Promise<Sent>;
  /// A control operation over HTTP, sent as a journey in another process sends it.
  control(method: string, path: string, body?: unknown): Promise<Sent>;
}

/// Reads a reply whole; `json` is undefined when the body is not JSON.
async function received(res: Response): Promise<Sent> {
  const text = await res.text();
  let parsed: unknown = undefined;
  try {
    parsed = JSON.parse(text);
  } catch {
    parsed = undefined;
  }
  return { status: res.status, headers: res.headers, text, json: parsed };
}

/// Calls the control surface of the stand-in at `url` with the headers it asks of every change.
export async function sendControl(url: string, method: string, path: string, body?: unknown): Promise<Sent> {
  const headers: Record<string, string> = { "x-lumeno-client": "native" };
  if (body !== undefined) headers["content-type"] = "application/json";
  const res = await fetch(`${url}/__control/${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  return received(res);
}

export async function openHarness(): Promise<Harness> {
  const service = await startDeskService({ port: 0, httpControl: true });
  const token = service.control.signIn(DEMO_ACCOUNT.email);
  return {
    service,
    token,
    async send(method, path, options = {}) {
      const headers: Record<string, string> = { accept: "application/json", "x-lumeno-client": "native" };
      const bearer = options.token === undefined ? token : options.token;
      if (bearer !== null) headers.authorization = `Bearer ${bearer}`;
      let body: string | undefined;
      if (options.rawBody !== undefined) body = options.rawBody;
      else if (options.body !== undefined) body = JSON.stringify(options.body);
      if (body !== undefined) headers["content-type"] = "application/json";
      return received(await fetch(`${service.url}${path}`, { method, headers, body, redirect: "manual" }));
    },
    control: (method, path, body) => sendControl(service.url, method, path, body),
  };
}

/// One stand-in for the whole file, reset to the seed by the tests that need a clean slate.
export function useHarness(): () => Harness {
  let harness: Harness | undefined;
  beforeAll(async () => {
    harness = await openHarness();
  });
  afterAll(async () => {
    await harness?.service.close();
  });
  return () => {
    if (harness === undefined) throw new Error("harness not started");
    return harness;
  };
}
