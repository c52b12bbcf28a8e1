import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDeskApiClient, type DeskApiClient, type DeskApiOptions } from "./deskApiClient";
import { DeskApiError } from "./deskApiError";
import type { HttpRequestInit, HttpReply } from "./httpTypes";

const BASE = "https://desk.example";
const TOKEN = "tok-live-123";
const TS = "2024-05-01T10:00:00Z";

const ACCOUNT = { apiCapabilities: ["craft", "export"], serverTime: TS };
const PREFS = { paper: "dark", updatedAt: null };
const PROJECT = {
  id: 4,
  kind: "story",
  title: "Book",
  description: "",
  archivedAt: null,
  createdAt: TS,
  updatedAt: TS,
  pieceCount: 0,
};
const DOCUMENT = {
  id: 7,
  ownerId: "u1",
  kind: "poem",
  title: "Tide",
  rev: 3,
  contentJson: null,
  body: "",
  projectId: null,
  formSlug: null,
  archivedAt: null,
  createdAt: TS,
  updatedAt: TS,
};
const RUN_ID = "run-0001-abcd";

interface Sent {
  url: string;
  init: HttpRequestInit;
}

type Script = (sent: Sent) => Promise<HttpReply> | HttpReply;

function json(status: number, body: unknown, headers: Record<string, string> = {}): HttpReply {
  return new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json", ...headers } });
}

function text(status: number, body: string, headers: Record<string, string> = {}): HttpReply {
  return new Response(body, { status, headers });
}

function envelope(code: string, extra: Record<string, unknown> = {}) {
  return { error: { code, message: "service words", ...extra } };
}

// A fetch that never answers until its signal aborts, as a stalled server looks.
const stall: Script = ({ init }) =>
  new Promise((_, reject) => {
    init.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
  });

function setup(script: Script, overrides: Partial<DeskApiOptions> = {}) {
  const sent: Sent[] = [];
  const failures: Array<[string, string]> = [];
  const onUnauthorized = vi.fn();
  let token: string | null = TOKEN;
  const client = createDeskApiClient({
    baseUrl: BASE,
    getToken: async () => token,
    fetchImpl: async (url, init) => {
      sent.push({ url, init });
      return script({ url, init });
    },
    onUnauthorized,
    onFailure: (error, endpoint) => failures.push([error.code, endpoint]),
    now: () => Date.UTC(2024, 4, 1, 10, 0, 0),
    ...overrides,
  });
  return {
    client,
    sent,
    failures,
    onUnauthorized,
    setToken: (next: string | null) => {
      token = next;
    },
  };
}

async function failureOf(promise: Promise<unknown>): Promise<DeskApiError> {
  const error = await promise.then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(DeskApiError);
  return error as DeskApiError;
}

describe("request shapes", () => {
  const cases: Array<{
    name: string;
    call: (c: DeskApiClient) => Promise<unknown>;
    reply: HttpReply;
    method: string;
    url: string;
    headers: Record<string, string>;
    body?: unknown;
  }> = [
    {
      name: "GET account",
      call: (c) => c.getAccount(),
      reply: json(200, ACCOUNT),
      method: "GET",
      url: `${BASE}/api/v1/desk/account/`,
      headers: { Accept: "application/json", "x-lumeno-client": "native", Authorization: `Bearer ${TOKEN}` },
    },
    {
      name: "PUT preferences with a body",
      call: (c) => c.setPreferences({ paper: "dark" }),
      reply: json(200, PREFS),
      method: "PUT",
      url: `${BASE}/api/v1/desk/preferences/`,
      headers: {
        Accept: "application/json",
        "x-lumeno-client": "native",
        Authorization: `Bearer ${TOKEN}`,
        "Content-Type": "application/json",
      },
      body: { paper: "dark" },
    },
    {
      name: "POST a book fills withFirstChapter",
      call: (c) => c.createProject({ kind: "story", title: "Book" }),
      reply: json(201, { project: PROJECT }),
      method: "POST",
      url: `${BASE}/api/v1/desk/projects/`,
      headers: {
        Accept: "application/json",
        "x-lumeno-client": "native",
        Authorization: `Bearer ${TOKEN}`,
        "Content-Type": "application/json",
      },
      body: { kind: "story", title: "Book", withFirstChapter: false },
    },
    {
      name: "DELETE a draft for good with its expected revision",
      call: (c) => c.purgeDraft(7, 0),
      reply: json(200, { purged: true }),
      method: "DELETE",
      url: `${BASE}/api/v1/desk/drafts/7/purge/?expectedRev=0`,
      headers: { Accept: "application/json", "x-lumeno-client": "native", Authorization: `Bearer ${TOKEN}` },
    },
    {
      name: "POST restore of a version sends the empty object",
      call: (c) => c.restoreVersion(7, 9),
      reply: json(200, { document: DOCUMENT, restoredRev: 4, restoreVersionId: 10, displacedVersionId: null }),
      method: "POST",
      url: `${BASE}/api/v1/desk/drafts/7/versions/9/restore/`,
      headers: {
        Accept: "application/json",
        "x-lumeno-client": "native",
        Authorization: `Bearer ${TOKEN}`,
        "Content-Type": "application/json",
      },
      body: {},
    },
    {
      name: "export with only the client and bearer headers",
      call: (c) => c.exportDraft(7, "pdf"),
      reply: text(200, "%PDF", { "content-type": "application/pdf" }),
      method: "GET",
      url: `${BASE}/api/desk/export/?draft=7&format=pdf`,
      headers: { "x-lumeno-client": "native", Authorization: `Bearer ${TOKEN}` },
    },
  ];

  it.each(cases)("$name", async ({ call, reply, method, url, headers, body }) => {
    const { client, sent } = setup(() => reply);
    await call(client);
    expect(sent).toHaveLength(1);
    expect(sent[0]!.url).toBe(url);
    expect(sent[0]!.init.method).toBe(method);
    expect(sent[0]!.init.headers).toEqual(headers);
    expect(sent[0]!.init.body === undefined ? undefined : JSON.parse(sent[0]!.init.body)).toEqual(body);
  });

  it("returns the reply record without keys it does not declare", async () => {
    const { client } = setup(() => json(200, { ...ACCOUNT, surprise: 1 }));
    expect(await client.getAccount()).toEqual(ACCOUNT);
  });
});

describe("refusals before sending", () => {
  const refused: Array<[string, (c: DeskApiClient) => Promise<unknown>]> = [
    ["project id 0", (c) => c.getProject(0)],
    ["project id 2,147,483,648", (c) => c.getProject(2_147_483_648)],
    ["fractional draft id", (c) => c.getRuns(1.5)],
    ["short id too short", (c) => c.getRun(7, "abc")],
    ["short id with a slash", (c) => c.getRun(7, "abcdef/../x")],
    ["device slug with capitals", (c) => c.getCraftDevice("Alliteration")],
    ["device slug with a double hyphen", (c) => c.getCraftDevice("end--rhyme")],
    ["unknown body key", (c) => c.setPreferences({ paper: "dark", colour: "red" } as never)],
    ["book update with nothing in it", (c) => c.updateProject(4, {})],
    ["export format", (c) => c.exportDraft(7, "odt")],
    ["negative expected revision", (c) => c.purgeDraft(7, -1)],
    ["unknown tool key", (c) => c.runTool(7, "poem-painter", { runId: RUN_ID, baseRev: 1, input: {} })],
    ["run id too short", (c) => c.runTool(7, "analyze", { runId: "r1", baseRev: 1, input: {} })],
  ];

  it.each(refused)("%s is invalid_request and sends nothing", async (_name, call) => {
    const { client, sent, failures } = setup(() => json(200, {}));
    const error = await failureOf(call(client));
    expect(error.code).toBe("invalid_request");
    expect(error.status).toBeNull();
    expect(sent).toHaveLength(0);
    expect(failures).toHaveLength(0);
  });

  const needsToken: Array<[string, (c: DeskApiClient) => Promise<unknown>]> = [
    ["getAccount", (c) => c.getAccount()],
    ["setPreferences", (c) => c.setPreferences({ paper: "light" })],
    ["runTool", (c) => c.runTool(7, "analyze", { runId: RUN_ID, baseRev: 1, input: {} })],
    ["exportProject", (c) => c.exportProject(4, "docx")],
    ["requestArc", (c) => c.requestArc()],
  ];

  it.each(needsToken)("%s without a token is unauthorized and sends nothing", async (_name, call) => {
    const { client, sent, failures, setToken } = setup(() => json(200, {}));
    setToken(null);
    const error = await failureOf(call(client));
    expect(error.code).toBe("unauthorized");
    expect(error.status).toBeNull();
    expect(sent).toHaveLength(0);
    expect(failures).toHaveLength(0);
  });
});

describe("reply classification", () => {
  const rows: Array<{
    name: string;
    call: (c: DeskApiClient) => Promise<unknown>;
    reply: () => HttpReply;
    code: string;
    status: number;
    retryable: boolean;
    retryAfterMs?: number | null;
    details?: Partial<Record<"reason" | "field" | "line" | "rev" | "projectId", unknown>>;
  }> = [
    {
      name: "envelope code wins over the status",
      call: (c) => c.getAccount(),
      reply: () => json(503, envelope("not_found")),
      code: "not_found",
      status: 503,
      retryable: true,
    },
    {
      name: "bare 429 with Retry-After seconds",
      call: (c) => c.getAccount(),
      reply: () => text(429, "slow down", { "retry-after": "7" }),
      code: "unknown",
      status: 429,
      retryable: false,
      retryAfterMs: 7000,
    },
    {
      name: "envelope rate_limited with a past Retry-After date",
      call: (c) => c.getAccount(),
      reply: () => json(429, envelope("rate_limited"), { "retry-after": "Sun, 06 Nov 1994 08:49:37 GMT" }),
      code: "rate_limited",
      status: 429,
      retryable: true,
      retryAfterMs: 0,
    },
    {
      name: "bare 401",
      call: (c) => c.getAccount(),
      reply: () => text(401, ""),
      code: "unauthorized",
      status: 401,
      retryable: false,
    },
    {
      name: "bare 502 as HTML",
      call: (c) => c.getAccount(),
      reply: () => text(502, "<html>bad gateway</html>"),
      code: "server_error",
      status: 502,
      retryable: true,
    },
    {
      name: "envelope with a code outside the vocabulary",
      call: (c) => c.getAccount(),
      reply: () => json(400, envelope("melted")),
      code: "unknown",
      status: 400,
      retryable: false,
    },
    {
      name: "200 where 201 is expected",
      call: (c) => c.createProject({ kind: "story" }),
      reply: () => json(200, { project: PROJECT }),
      code: "unknown",
      status: 200,
      retryable: false,
    },
    {
      name: "a reply that breaks its record",
      call: (c) => c.getAccount(),
      reply: () => json(200, { apiCapabilities: [""], serverTime: TS }),
      code: "unknown",
      status: 200,
      retryable: false,
    },
    {
      name: "a 200 whose body is not JSON",
      call: (c) => c.getAccount(),
      reply: () => text(200, "{not json"),
      code: "unknown",
      status: 200,
      retryable: false,
    },
    {
      name: "all envelope details for a book call",
      call: (c) => c.listProjects(),
      reply: () => json(400, envelope("invalid_request", { reason: "title", field: "title", line: 3, rev: 2, projectId: 4 })),
      code: "invalid_request",
      status: 400,
      retryable: false,
      details: { reason: "title", field: "title", line: 3, rev: 2, projectId: 4 },
    },
    {
      name: "only the reason for a tool-side call",
      call: (c) => c.getAccount(),
      reply: () => json(400, envelope("invalid_request", { reason: "why", field: "word", line: 3 })),
      code: "invalid_request",
      status: 400,
      retryable: false,
      details: { reason: "why", field: null, line: null, rev: null, projectId: null },
    },
    {
      name: "export maps by status alone",
      call: (c) => c.exportDraft(7, "docx"),
      reply: () => json(404, envelope("rate_limited", { reason: "ignored" })),
      code: "not_found",
      status: 404,
      retryable: false,
      details: { reason: null },
    },
    {
      name: "export 400",
      call: (c) => c.exportProject(4, "docx"),
      reply: () => text(400, ""),
      code: "invalid_request",
      status: 400,
      retryable: false,
    },
    {
      name: "export 503",
      call: (c) => c.exportProject(4, "docx"),
      reply: () => text(503, ""),
      code: "server_error",
      status: 503,
      retryable: true,
    },
  ];

  it.each(rows)("$name", async ({ call, reply, code, status, retryable, retryAfterMs, details }) => {
    const { client, failures } = setup(reply);
    const error = await failureOf(call(client));
    expect(error.message).toBe(code);
    expect({ code: error.code, status: error.status, retryable: error.retryable }).toEqual({ code, status, retryable });
    if (retryAfterMs !== undefined) expect(error.retryAfterMs).toBe(retryAfterMs);
    for (const [key, value] of Object.entries(details ?? {})) expect(error[key as keyof DeskApiError]).toBe(value);
    expect(failures).toHaveLength(1);
    expect(failures[0]![0]).toBe(code);
  });

  it("reports failures with the endpoint label, never a real id", async () => {
    const { client, failures } = setup(() => text(500, ""));
    await failureOf(client.revokeShareLink(7, 12));
    await failureOf(client.exportDraft(7, "pdf"));
    expect(failures).toEqual([
      ["server_error", "/api/v1/desk/drafts/{id}/share/{linkId}/"],
      ["server_error", "/api/desk/export/"],
    ]);
  });

  it("a failed send is network, with no status", async () => {
    const { client, failures } = setup(() => Promise.reject(new TypeError("Failed to fetch")));
    const error = await failureOf(client.getScaffolds());
    expect({ code: error.code, status: error.status, retryable: error.retryable }).toEqual({
      code: "network",
      status: null,
      retryable: true,
    });
    expect(failures).toEqual([["network", "/api/v1/desk/scaffolds/"]]);
  });

  it("the error carries no token", async () => {
    const { client } = setup(() => json(401, envelope("unauthorized")));
    const error = await failureOf(client.getAccount());
    expect(JSON.stringify({ ...error, message: error.message, stack: error.stack })).not.toContain(TOKEN);
  });
});

describe("exports", () => {
  it("returns the bytes unchanged, the content type and the suggested file name", async () => {
    const bytes = new Uint8Array([0, 255, 1, 128]);
    const { client } = setup(
      () =>
        new Response(bytes, {
          status: 200,
          headers: { "content-type": "application/pdf", "content-disposition": "attachment; filename*=UTF-8''Sea%20Song.pdf" },
        }),
    );
    const file = await client.exportDraft(7, "pdf");
    expect(new Uint8Array(file.bytes)).toEqual(bytes);
    expect(file.contentType).toBe("application/pdf");
    expect(file.filename).toBe("Sea Song.pdf");
  });

  it("a reply without a content type is application/octet-stream", async () => {
    const reply: HttpReply = {
      status: 200,
      headers: { get: () => null },
      text: async () => "",
      arrayBuffer: async () => new ArrayBuffer(2),
    };
    const { client } = setup(() => reply);
    const file = await client.exportProject(4, "docx");
    expect(file.contentType).toBe("application/octet-stream");
    expect(file.filename).toBeNull();
  });
});

describe("runTool", () => {
  const request = { runId: RUN_ID, baseRev: 3, input: {} };

  it("gives a ran reply with its result unchecked", async () => {
    const { client, sent } = setup(() => json(200, { outcome: "ran", runId: RUN_ID, cached: true, result: { anything: 1 } }));
    const reply = await client.runTool(7, "analyze", request);
    expect(reply).toEqual({ outcome: "ran", runId: RUN_ID, cached: true, result: { anything: 1 } });
    expect(sent[0]!.url).toBe(`${BASE}/api/v1/desk/drafts/7/tools/analyze/`);
    expect(JSON.parse(sent[0]!.init.body!)).toEqual(request);
  });

  it("a 409 stale body is a result, not a failure", async () => {
    const { client, failures } = setup(() => json(409, { outcome: "stale", server: DOCUMENT }));
    expect(await client.runTool(7, "analyze", request)).toEqual({ outcome: "stale", server: DOCUMENT });
    expect(failures).toHaveLength(0);
  });

  const failing: Array<[string, HttpReply, string, number]> = [
    ["a ran reply for another run id", json(200, { outcome: "ran", runId: "run-9999-zzzz", cached: false, result: {} }), "unknown", 200],
    ["a 200 stale body", json(200, { outcome: "stale", server: DOCUMENT }), "unknown", 200],
    ["a 409 envelope", json(409, envelope("retry_later")), "retry_later", 409],
    ["a bare 409", text(409, ""), "unknown", 409],
  ];

  it.each(failing)("%s fails", async (_name, reply, code, status) => {
    const { client } = setup(() => reply);
    const error = await failureOf(client.runTool(7, "analyze", request));
    expect({ code: error.code, status: error.status }).toEqual({ code, status });
  });

  it("a retry_later refusal carries the wait the service asked for", async () => {
    const { client } = setup(() => json(503, envelope("retry_later"), { "retry-after": "2" }));
    const error = await failureOf(client.runTool(7, "analyze", request));
    expect({ code: error.code, retryAfterMs: error.retryAfterMs, retryable: error.retryable }).toEqual({
      code: "retry_later",
      retryAfterMs: 2000,
      retryable: true,
    });
  });
});

describe("401 and the live token", () => {
  it("a 401 for the live token ends the session and still fails unauthorized", async () => {
    const { client, onUnauthorized } = setup(() => json(401, envelope("unauthorized")));
    const error = await failureOf(client.getAccount());
    expect(error.code).toBe("unauthorized");
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });

  it("a 401 that arrives after the token changed leaves the new session alone", async () => {
    let answer: (reply: HttpReply) => void = () => undefined;
    const harness = setup(() => new Promise<HttpReply>((resolve) => (answer = resolve)));
    const pending = harness.client.getAccount();
    await vi.waitFor(() => expect(harness.sent).toHaveLength(1));
    harness.setToken("tok-new-456");
    answer(json(401, envelope("unauthorized")));
    const error = await failureOf(pending);
    expect(error.code).toBe("unauthorized");
    expect(harness.onUnauthorized).not.toHaveBeenCalled();
  });

  it("an export 401 for the live token ends the session", async () => {
    const { client, onUnauthorized } = setup(() => text(401, ""));
    expect((await failureOf(client.exportDraft(7, "pdf"))).code).toBe("unauthorized");
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });
});

describe("time-outs", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const limits: Array<[string, (c: DeskApiClient) => Promise<unknown>, number]> = [
    ["an ordinary call", (c) => c.getAccount(), 15_000],
    ["an export", (c) => c.exportDraft(7, "pdf"), 60_000],
    ["an arc request", (c) => c.requestArc(), 180_000],
  ];

  it.each(limits)("%s times out at its limit", async (_name, call, limit) => {
    const { client, failures } = setup(stall);
    const outcome = call(client).then(
      () => "resolved",
      (e: DeskApiError) => e,
    );
    await vi.advanceTimersByTimeAsync(limit - 1);
    let settled = false;
    void outcome.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const error = await outcome;
    expect(error).toBeInstanceOf(DeskApiError);
    expect({ code: (error as DeskApiError).code, status: (error as DeskApiError).status }).toEqual({ code: "timeout", status: null });
    expect(failures).toHaveLength(1);
  });

  it("a shorter client time-out does not shorten the export and arc limits", async () => {
    const { client } = setup(stall, { timeoutMs: 5_000 });
    const outcome = client.exportDraft(7, "pdf").catch((e: DeskApiError) => e.code);
    await vi.advanceTimersByTimeAsync(59_999);
    let settled = false;
    void outcome.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBe("timeout");
  });

  it("a facility abort is a time-out too", async () => {
    const { client } = setup(() => Promise.reject(new DOMException("aborted", "AbortError")));
    expect((await failureOf(client.getAccount())).code).toBe("timeout");
  });

  const slowBody = (status: number, body: string, afterMs: number): HttpReply => ({
    status,
    headers: { get: () => null },
    text: () => new Promise((resolve) => setTimeout(() => resolve(body), afterMs)),
    arrayBuffer: () => new Promise((resolve) => setTimeout(() => resolve(new ArrayBuffer(3)), afterMs)),
  });

  it("a JSON body has the call's limit again once the headers are in; an export's bytes are not timed", async () => {
    const { client } = setup(({ url }) => (url.includes("export") ? slowBody(200, "", 100_000) : slowBody(200, JSON.stringify(ACCOUNT), 14_999)));
    const account = client.getAccount();
    const file = client.exportDraft(7, "docx");
    await vi.advanceTimersByTimeAsync(100_000);
    expect(await account).toEqual(ACCOUNT);
    expect((await file).bytes.byteLength).toBe(3);
  });

  it.each<[number, string]>([
    [200, "timeout"],
    [503, "server_error"],
  ])("a JSON body that stalls after a %s ends the call at its limit as %s, and the read is aborted", async (status, code) => {
    let aborted = false;
    const { client, failures } = setup(({ init }) => {
      init.signal?.addEventListener("abort", () => (aborted = true));
      return { status, headers: { get: () => null }, text: () => new Promise<string>(() => undefined), arrayBuffer: () => new Promise<ArrayBuffer>(() => undefined) };
    });
    const outcome = failureOf(client.getAccount());
    await vi.advanceTimersByTimeAsync(14_999);
    expect(aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const error = await outcome;
    expect({ code: error.code, status: error.status, retryable: error.retryable }).toEqual({ code, status, retryable: true });
    expect(aborted).toBe(true);
    expect(failures).toEqual([[code, "/api/v1/desk/account/"]]);
  });
});

describe("building the client", () => {
  it("refuses an unusable base URL", () => {
    expect(() =>
      createDeskApiClient({ baseUrl: "http://desk.example", getToken: async () => TOKEN, fetchImpl: async () => json(200, {}) }),
    ).toThrow("createHttpTransport: baseUrl must be https (http only for loopback hosts)");
  });
});

describe("bodies cut off while read", () => {
  it("a success reply whose body breaks off is unknown with its status", async () => {
    const reply: HttpReply = {
      status: 200,
      headers: { get: () => null },
      text: () => Promise.reject(new TypeError("body stream broke")),
      arrayBuffer: () => Promise.reject(new TypeError("body stream broke")),
    };
    const { client } = setup(() => reply);
    const error = await failureOf(client.getAccount());
    expect({ code: error.code, status: error.status }).toEqual({ code: "unknown", status: 200 });
  });

  it("an export whose bytes break off passes the failure on as it came", async () => {
    const broken = new TypeError("body stream broke");
    const reply: HttpReply = {
      status: 200,
      headers: { get: () => null },
      text: () => Promise.reject(broken),
      arrayBuffer: () => Promise.reject(broken),
    };
    const { client } = setup(() => reply);
    await expect(client.exportDraft(7, "pdf")).rejects.toBe(broken);
  });
});
