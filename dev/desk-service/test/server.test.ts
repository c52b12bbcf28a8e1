/// The listening side: loopback only, the port setting, the origin handed out in addresses,
/// and the body limit.

import { request } from "node:http";
import { describe, expect, it } from "vitest";
import { ErrorEnvelope, NativeStartReply } from "../src/contract";
import { BODY_LIMIT_BYTES } from "../src/server";
import { DEFAULT_PORT, portFromEnv } from "../src/settings";
import { useHarness } from "./harness";

describe("port setting", () => {
  it.each([
    [undefined, DEFAULT_PORT],
    ["", DEFAULT_PORT],
    ["0", 0],
    ["4100", 4100],
    ["65535", 65535],
  ])("%j gives port %i", (text, port) => {
    expect(portFromEnv(text)).toBe(port);
  });

  it.each(["65536", "-1", "3022x", "1e3", " 80"])("%j is refused", (text) => {
    expect(() => portFromEnv(text)).toThrow(/DESK_SERVICE_PORT/);
  });
});

/// Sends with a Host header of our choosing, which fetch does not allow.
function postWithHost(url: string, path: string, host: string, body: unknown): Promise<{ status: number; body: unknown }> {
  const target = new URL(path, url);
  return new Promise((resolve, reject) => {
    const req = request(
      {
        hostname: target.hostname,
        port: target.port,
        path: target.pathname,
        method: "POST",
        headers: { host, "content-type": "application/json", "x-lumeno-client": "native" },
      },
      (res) => {
        let text = "";
        res.on("data", (chunk: Buffer) => (text += chunk.toString("utf8")));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, body: JSON.parse(text) }));
      },
    );
    req.on("error", reject);
    req.end(JSON.stringify(body));
  });
}

describe("listening", () => {
  const harness = useHarness();

  it("listens on the loopback address", () => {
    expect(new URL(harness().service.url).hostname).toBe("127.0.0.1");
  });

  it.each([
    ["localhost:PORT", "http://localhost:PORT"],
    ["127.0.0.1:PORT", "http://127.0.0.1:PORT"],
    ["LOCALHOST:PORT", "http://localhost:PORT"],
  ])("a browser address for Host %s has the origin %s", async (host, origin) => {
    const h = harness();
    const port = new URL(h.service.url).port;
    const sent = await postWithHost(h.service.url, "/api/v1/auth/native/start/", host.replace("PORT", port), {
      method: "google",
      callback: "lumeno://auth/callback",
      challenge: "a".repeat(43),
      challengeMethod: "S256",
    });
    const reply = NativeStartReply.parse(sent.body);
    if (reply.method !== "google") throw new Error("expected a browser address");
    expect(new URL(reply.browserUrl).origin).toBe(origin.replace("PORT", port));
  });

  // Megabytes through a busy machine's loopback: allowed longer than the default to arrive.
  it("refuses a body over the limit with payload_too_large", { timeout: 30_000 }, async () => {
    const h = harness();
    const sent = await h.send("POST", "/api/v1/desk/drafts/", { rawBody: `"${"x".repeat(BODY_LIMIT_BYTES)}"` });
    expect(sent.status).toBe(413);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe("payload_too_large");
  });
});

/// Sends a raw request line, so a path fetch would normalise or refuse reaches the server as is.
function sendRaw(url: string, token: string, method: string, path: string, body: string): Promise<{ status: number; body: unknown }> {
  const target = new URL(url);
  const headers = { "content-type": "application/json", authorization: `Bearer ${token}`, "x-lumeno-client": "native" };
  return new Promise((resolve, reject) => {
    const req = request(
      { hostname: target.hostname, port: target.port, path, method, headers },
      (res) => {
        let text = "";
        res.on("data", (chunk: Buffer) => (text += chunk.toString("utf8")));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, body: JSON.parse(text) }));
      },
    );
    req.on("error", reject);
    req.end(body);
  });
}

describe("requests the service cannot read", () => {
  const harness = useHarness();
  const deep = (depth: number) => `${"[".repeat(depth)}${"]".repeat(depth)}`;
  const deepObject = (depth: number) => `${'{"a":'.repeat(depth)}1${"}".repeat(depth)}`;

  it.each([
    ["a body nested past any record", "POST", "/api/v1/desk/drafts/", deep(200_000), 400, "invalid_request"],
    ["a nested object body", "PUT", "/api/v1/desk/drafts/101/", deepObject(100_000), 400, "invalid_request"],
    ["an absolute-form path with a bad port", "GET", "http://127.0.0.1:99999/api/v1/desk/drafts/", "", 400, "invalid_request"],
    ["a path of an unreadable authority", "GET", "//[zz]/api/v1/desk/drafts/", "", 400, "invalid_request"],
  ])("%s is answered 4xx with the envelope", async (_name, method, path, body, status, code) => {
    const h = harness();
    const sent = await sendRaw(h.service.url, h.token, method, path, body);
    expect(sent.status).toBe(status);
    expect(ErrorEnvelope.parse(sent.body).error.code).toBe(code);
  });
});
