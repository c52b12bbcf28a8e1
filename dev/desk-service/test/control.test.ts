/// The control surface over HTTP, as an end-to-end harness in another process would use it.

import { describe, expect, it } from "vitest";
import { Account, CommentList } from "../src/contract";
import { useHarness } from "./harness";

describe("control surface over HTTP", () => {
  const harness = useHarness();

  const control = async (method: string, path: string, body?: unknown) => {
    const sent = await harness().control(method, path, body);
    return { status: sent.status, json: sent.json as Record<string, unknown> };
  };

  it("opens and ends sessions, and narrows the capability words", async () => {
    const h = harness();
    const { json } = await control("POST", "sessions", {});
    const token = json.token as string;
    await control("PUT", "capabilities", { words: ["projects", "trash"] });
    const account = Account.parse((await h.send("GET", "/api/v1/desk/account/", { token })).json);
    expect(account.apiCapabilities).toEqual(["projects", "trash"]);
    await control("DELETE", "sessions", {});
    expect((await h.send("GET", "/api/v1/desk/account/", { token })).status).toBe(401);
    expect((await h.send("GET", "/api/v1/desk/account/")).status).toBe(401);
  });

  it("resets to the seed, undoing edits and faults but keeping sessions", async () => {
    const h = harness();
    const { json } = await control("POST", "sessions", {});
    const token = json.token as string;
    const drafts = (await control("GET", "drafts")).json.drafts as { id: number; body: string }[];
    const first = drafts[0];
    await control("POST", `drafts/${first?.id}/edit`, { text: "changed", title: "Changed" });
    await control("POST", "faults", { path: "/api/v1/desk/**", times: 5, action: { kind: "status", status: 500 } });
    expect((await control("POST", "reset")).status).toBe(200);
    expect((await control("GET", "faults")).json.faults).toEqual([]);
    const after = await control("GET", `drafts/${first?.id}`);
    expect((after.json.document as { body: string }).body).toBe(first?.body);
    expect((await h.send("GET", "/api/v1/desk/account/", { token })).status).toBe(200);
  });

  it.each([
    ["GET", "nothing-here", undefined, 404],
    ["POST", "drafts/abc/edit", {}, 400],
    ["POST", "drafts/999999/trash", {}, 404],
    ["POST", "drafts/101/edit", { contentJson: { type: "paragraph" } }, 400],
    ["PUT", "capabilities", {}, 400],
    ["POST", "faults", {}, 400],
    ["POST", "faults", { regex: "(", action: { kind: "drop" } }, 400],
    ["POST", "drafts/104/comments", { authorName: "A", bodyText: "B" }, 404],
    ["POST", "drafts/101/comments", { authorName: "A" }, 400],
  ])("%s %s with %j answers %i", async (method, path, body, status) => {
    expect((await control(method, path, body)).status).toBe(status);
  });

  it("adds a reader's note to the draft's live share link", async () => {
    const h = harness();
    const draft = h.service.control.drafts().find((d) => h.service.control.state.drafts.get(d.id)?.shareLinks.length);
    const added = await control("POST", `drafts/${draft?.id}/comments`, { authorName: "Iris", bodyText: "More of this." });
    expect(added.status).toBe(201);
    const linkId = (added.json.comment as { shareLinkId: number }).shareLinkId;
    // A fresh session: an earlier case here ends every session, the harness's own included.
    const token = (await control("POST", "sessions", {})).json.token as string;
    const path = `/api/v1/desk/drafts/${draft?.id}/share/${linkId}/comments/`;
    const listed = CommentList.parse((await h.send("GET", path, { token })).json);
    expect(listed.comments.at(-1)).toMatchObject({ authorName: "Iris", bodyText: "More of this.", hidden: false });
  });

  it("shows no hand-over until one starts", async () => {
    expect((await control("GET", "handoff")).json).toEqual({ handoff: null });
  });
});
