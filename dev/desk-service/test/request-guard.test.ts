/// What a page of another site can do with the stand-in while it runs: nothing. A DNS-rebinding
/// page names its own host; a cross-site form posts form-encoded or plain text without the
/// client header. The interface's own requests (the harness sends them as it does) pass.

import { request } from "node:http";
import { describe, expect, it } from "vitest";
import { ErrorEnvelope } from "../src/contract";
import { startDeskService } from "../src/service";
import { useHarness } from "./harness";

interface RawRequest {
  readonly method: string;
  readonly path: string;
  readonly headers: Record<string, string>;
  readonly body?: string;
}

/// Sends exactly the headers given (Host included, or none at all), as a browser page could.
function sendRaw(url: string, raw: RawRequest): Promise<{ status: number; text: string }> {
  const target = new URL(url);
  return new Promise((resolve, reject) => {
    const req = request(
      {
        hostname: target.hostname,
        port: target.port,
        path: raw.path,
        method: raw.method,
        headers: raw.body === undefined ? raw.headers : { ...raw.headers, "content-length": String(Buffer.byteLength(raw.body)) },
        setHost: false,
      },
      (res) => {
        let text = "";
        res.on("data", (chunk: Buffer) => (text += chunk.toString("utf8")));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, text }));
      },
    );
    req.on("error", reject);
    req.end(raw.body);
  });
}

/// The refusal's status and the reason its envelope gives.
const refusal = (sent: { status: number; text: string }) => [sent.status, ErrorEnvelope.parse(JSON.parse(sent.text)).error.reason];

describe("the Host a request names", () => {
  const harness = useHarness();

  it.each(["localhost:PORT", "127.0.0.1:PORT", "[::1]:PORT", "LocalHost:PORT"])("%s is answered", async (host) => {
    const h = harness();
    const port = new URL(h.service.url).port;
    const sent = await sendRaw(h.service.url, {
      method: "GET",
      path: "/api/v1/desk/drafts/",
      headers: { host: host.replace("PORT", port), authorization: `Bearer ${h.token}` },
    });
    expect(sent.status).toBe(200);
  });

  it.each([
    ["a rebinding page's own name", "evil.example:PORT"],
    ["a name that only starts like loopback", "localhost.evil.example:PORT"],
    ["loopback without the port", "localhost"],
    ["loopback on another port", "127.0.0.1:1"],
    ["an empty Host", ""],
  ])("%s is refused, on the desk and the control surface alike", async (_name, host) => {
    const h = harness();
    const port = new URL(h.service.url).port;
    const headers: Record<string, string> = { authorization: `Bearer ${h.token}`, "x-lumeno-client": "native" };
    headers.host = host.replace("PORT", port);
    const attempts: RawRequest[] = [
      { method: "GET", path: "/api/v1/desk/drafts/", headers },
      { method: "GET", path: "/__control/drafts", headers },
      { method: "POST", path: "/__control/sessions", headers: { ...headers, "content-type": "application/json" }, body: "{}" },
    ];
    for (const attempt of attempts) {
      const sent = await sendRaw(h.service.url, attempt);
      expect([attempt.path, ...refusal(sent)]).toEqual([attempt.path, 421, "misdirected"]);
    }
  });
});

describe("changes from another site", () => {
  const harness = useHarness();

  const drafted = () => {
    const h = harness();
    h.service.control.reset();
    const draft = h.service.control.drafts()[0];
    if (draft === undefined) throw new Error("seed changed");
    return { h, draft, host: new URL(h.service.url).host };
  };

  const CROSS_SITE = [403, "cross_site"];
  const NOT_JSON = [415, "not_json"];

  it.each([
    ["a form post", { "content-type": "application/x-www-form-urlencoded" }, "text=gone", CROSS_SITE],
    ["a plain-text post carrying JSON", { "content-type": "text/plain" }, '{"text":"gone"}', CROSS_SITE],
    ["a multipart form", { "content-type": "multipart/form-data; boundary=x" }, "--x\r\n\r\ngone\r\n--x--", CROSS_SITE],
    ["JSON without the client header", { "content-type": "application/json" }, '{"text":"gone"}', CROSS_SITE],
    ["the client header with a plain-text body", { "x-lumeno-client": "native", "content-type": "text/plain" }, '{"text":"gone"}', NOT_JSON],
    ["the client header with a body of no type", { "x-lumeno-client": "native" }, '{"text":"gone"}', NOT_JSON],
  ])("%s changes no draft, over the desk or the control surface", async (_name, headers, body, expected) => {
    const { h, draft, host } = drafted();
    const attempts: RawRequest[] = [
      { method: "POST", path: `/__control/drafts/${draft.id}/edit`, headers: { host, ...headers }, body },
      { method: "POST", path: `/__control/drafts/${draft.id}/purge`, headers: { host, ...headers }, body },
      { method: "POST", path: "/__control/sessions", headers: { host, ...headers }, body },
      { method: "DELETE", path: `/api/v1/desk/drafts/${draft.id}/`, headers: { host, authorization: `Bearer ${h.token}`, ...headers }, body },
    ];
    for (const attempt of attempts) {
      const sent = await sendRaw(h.service.url, attempt);
      expect([attempt.path, ...refusal(sent)]).toEqual([attempt.path, ...expected]);
    }
    expect(h.service.control.draft(draft.id)).toEqual(draft);
  });

  it("takes a change without a body when the client names itself, as the interface sends a trash", async () => {
    const { h, draft, host } = drafted();
    const sent = await sendRaw(h.service.url, {
      method: "DELETE",
      path: `/api/v1/desk/drafts/${draft.id}/`,
      headers: { host, authorization: `Bearer ${h.token}`, "x-lumeno-client": "native" },
    });
    expect(sent.status).toBe(200);
    expect(h.service.control.draft(draft.id)?.deletedAt).not.toBeNull();
  });

  it("serves a read to a plain browser visit, as a shared page is opened", async () => {
    const { h, host } = drafted();
    const sent = await sendRaw(h.service.url, { method: "GET", path: "/s/no-such-link", headers: { host } });
    expect(sent.status).toBe(404);
    expect(sent.text).toContain("<!doctype");
  });
});

describe("the control surface over HTTP", () => {
  it("is closed unless asked for; the in-process controls stay", async () => {
    const closed = await startDeskService({ port: 0 });
    const open = await startDeskService({ port: 0, httpControl: true });
    try {
      const headers = { "x-lumeno-client": "native", "content-type": "application/json" };
      const post = (url: string) => fetch(`${url}/__control/sessions`, { method: "POST", headers, body: "{}" });
      expect((await post(closed.url)).status).toBe(404);
      expect((await fetch(`${closed.url}/__control/drafts`)).status).toBe(404);
      expect((await post(open.url)).status).toBe(201);
      expect(closed.control.drafts().length).toBeGreaterThan(0);
    } finally {
      await closed.close();
      await open.close();
    }
  });
});
