/// Scripted faults fire on the requests they match, as many times as asked, and then the
/// stand-in answers normally again; the request log records what happened.

import { beforeEach, describe, expect, it, vi } from "vitest";
import { DocumentReply, ErrorEnvelope } from "../src/contract";
import { type FaultAction, globToRegExp, makeRule, takeFault } from "../src/faults";
import { DEMO_ACCOUNT } from "../src/settings";
import { type Harness, useHarness } from "./harness";

describe("fault matching", () => {
  it.each([
    ["/api/v1/desk/drafts/*/", "/api/v1/desk/drafts/101/", true],
    ["/api/v1/desk/drafts/*/", "/api/v1/desk/drafts/101/versions/", false],
    ["/api/v1/desk/drafts/**", "/api/v1/desk/drafts/101/versions/", true],
    ["/api/v1/desk/drafts/", "/api/v1/desk/drafts", false],
    ["/api/v1/desk/account/", "/api/v1/desk/account/", true],
    ["/api/v1/desk/a.count/", "/api/v1/desk/account/", false],
  ])("glob %s on %s matches: %s", (glob, path, matches) => {
    expect(globToRegExp(glob).test(path)).toBe(matches);
  });

  it("spends a rule's uses in order and keeps the first matching rule first", () => {
    const drop: FaultAction = { kind: "drop" };
    const stall: FaultAction = { kind: "stall" };
    let rules = [
      makeRule(1, { method: "put", path: "/a/*/", times: 2, action: drop }),
      makeRule(2, { path: "/a/**", action: stall }),
    ];
    const trace: (string | null)[] = [];
    for (const [method, path] of [["GET", "/a/1/"], ["PUT", "/a/1/"], ["PUT", "/a/1/"], ["PUT", "/a/1/"], ["PUT", "/a/1/"]]) {
      const pick = takeFault(rules, method as string, path as string);
      trace.push(pick.action?.kind ?? null);
      rules = [...pick.rules];
    }
    expect(trace).toEqual(["stall", "drop", "drop", null, null]);
  });

  it.each([
    [{ path: "/x/", times: 0, action: { kind: "drop" } }, "times"],
    [{ path: "x", action: { kind: "drop" } }, "path"],
    [{ path: "/x/", action: { kind: "explode" } }, "action"],
    [{ path: "/x/", action: { kind: "status", status: 42 } }, "status"],
  ])("refuses the fault description %j", (spec, word) => {
    expect(() => makeRule(1, spec as never)).toThrow(new RegExp(word));
  });
});

describe("scripted faults against the running stand-in", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const firstDraft = (h: Harness) => h.service.control.drafts()[0]?.id ?? 0;
  const draftPath = (h: Harness) => `/api/v1/desk/drafts/${firstDraft(h)}/`;

  it.each([
    [503, undefined, "server_error"],
    [500, undefined, "server_error"],
    [401, undefined, "unauthorized"],
    [409, "rev_stale", "rev_stale"],
    [429, undefined, "rate_limited"],
  ] as const)("status %i fires twice with code %s, then the normal reply", async (status, code, expected) => {
    const h = harness();
    h.service.control.fault({ method: "GET", path: "/api/v1/desk/drafts/*/", times: 2, action: { kind: "status", status, code, retryAfter: "7" } });
    const statuses: number[] = [];
    for (let i = 0; i < 3; i++) {
      const sent = await h.send("GET", draftPath(h));
      statuses.push(sent.status);
      if (i < 2) {
        expect(ErrorEnvelope.parse(sent.json).error.code).toBe(expected);
        expect(sent.headers.get("retry-after")).toBe("7");
      } else {
        expect(DocumentReply.safeParse(sent.json).success).toBe(true);
      }
    }
    expect(statuses).toEqual([status, status, 200]);
  });

  it("a fault for one method leaves the others alone", async () => {
    const h = harness();
    h.service.control.fault({ method: "PUT", path: "/api/v1/desk/drafts/*/", action: { kind: "status", status: 500 } });
    expect((await h.send("GET", draftPath(h))).status).toBe(200);
    expect(h.service.control.pendingFaults()).toHaveLength(1);
  });

  it("a dropped connection gives no reply and does not act; afterApply acts and still drops", async () => {
    const h = harness();
    const id = firstDraft(h);
    const save = (opId: string) => ({
      opId,
      baseRev: h.service.control.draft(id)?.rev,
      contentJson: { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: opId }] }] },
    });
    h.service.control.fault({ path: draftPath(h), action: { kind: "drop" } });
    await expect(h.send("PUT", draftPath(h), { body: save("op-dropped-1") })).rejects.toThrow();
    expect(h.service.control.draft(id)?.body).not.toBe("op-dropped-1");

    h.service.control.fault({ path: draftPath(h), action: { kind: "drop", afterApply: true } });
    await expect(h.send("PUT", draftPath(h), { body: save("op-dropped-2") })).rejects.toThrow();
    expect(h.service.control.draft(id)?.body).toBe("op-dropped-2");

    const logged = h.service.control.log().filter((e) => e.method === "PUT");
    expect(logged.map((e) => [e.fault, e.status])).toEqual([
      ["drop", null],
      ["drop", null],
    ]);
  });

  it("a stalled request waits until reset, and later requests are answered meanwhile", async () => {
    const h = harness();
    h.service.control.fault({ path: "/api/v1/desk/account/", action: { kind: "stall" } });
    let settled = false;
    const stalled = h.send("GET", "/api/v1/desk/account/").finally(() => {
      settled = true;
    });
    await vi.waitFor(() => expect(h.service.control.log()).toHaveLength(1));
    expect((await h.send("GET", "/api/v1/desk/account/")).status).toBe(200);
    expect(settled).toBe(false);
    h.service.control.reset();
    await expect(stalled).rejects.toThrow();
  });

  it.each([
    [{ kind: "malformed" } as FaultAction, false],
    [{ kind: "violate" } as FaultAction, true],
  ])("%j answers 200 with a body the reply record refuses", async (action, isJson) => {
    const h = harness();
    h.service.control.fault({ path: draftPath(h), action });
    const sent = await h.send("GET", draftPath(h));
    expect(sent.status).toBe(200);
    expect(sent.json !== undefined).toBe(isJson);
    expect(DocumentReply.safeParse(sent.json).success).toBe(false);
  });

  it("a delay answers normally afterwards", async () => {
    const h = harness();
    h.service.control.fault({ path: draftPath(h), action: { kind: "delay", ms: 20 } });
    const sent = await h.send("GET", draftPath(h));
    expect(sent.status).toBe(200);
    expect(h.service.control.log().at(-1)).toMatchObject({ fault: "delay", status: 200 });
  });

  it("a cut reply sends its status and part of the body, then closes", async () => {
    const h = harness();
    h.service.control.fault({ path: draftPath(h), action: { kind: "cut" } });
    const res = await fetch(`${h.service.url}${draftPath(h)}`, { headers: { authorization: `Bearer ${h.token}` } });
    expect(res.status).toBe(200);
    await expect(res.text()).rejects.toThrow();
  });

  it("scripts faults over HTTP too, with a regular expression", async () => {
    const h = harness();
    const added = await h.control("POST", "faults", { regex: "^/api/v1/desk/drafts/\\d+/$", times: 1, action: { kind: "status", status: 502 } });
    expect(added.status).toBe(201);
    expect((await h.send("GET", draftPath(h))).status).toBe(502);
    expect((await h.send("GET", draftPath(h))).status).toBe(200);
    const bad = await h.control("POST", "faults", { path: "/x/", action: { kind: "nope" } });
    expect(bad.status).toBe(400);
  });
});

describe("request log", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  it("records method, path, query, body and status, and never a password or verifier", async () => {
    const h = harness();
    await h.send("POST", "/api/auth/sign-in/email/", { body: { email: DEMO_ACCOUNT.email, password: DEMO_ACCOUNT.password }, token: null });
    await h.send("POST", "/api/v1/auth/native/exchange/", { body: { code: "c".repeat(20), verifier: "v".repeat(43) }, token: null });
    await h.send("GET", "/api/v1/desk/drafts/?include=trashed");
    const log = h.service.control.log();
    expect(log.map((e) => [e.method, e.path, e.status])).toEqual([
      ["POST", "/api/auth/sign-in/email/", 200],
      ["POST", "/api/v1/auth/native/exchange/", 400],
      ["GET", "/api/v1/desk/drafts/", 200],
    ]);
    expect(log[2]?.query).toEqual({ include: "trashed" });
    expect(log.map((e) => e.client)).toEqual(["native", "native", "native"]);
    expect(log[0]?.body).toEqual({ email: DEMO_ACCOUNT.email, password: "***" });
    expect(JSON.stringify(log)).not.toContain(DEMO_ACCOUNT.password);
    expect(JSON.stringify(log)).not.toContain("v".repeat(43));
    expect(JSON.stringify(log)).not.toContain(h.token);

    const overHttp = (await h.control("GET", "log")).json as { entries: unknown[] };
    expect(overHttp.entries).toHaveLength(3);
  });
});
