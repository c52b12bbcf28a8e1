/// A share link shows its readers the words as they stood when it was made, and nothing once it
/// is taken down.

import { beforeEach, describe, expect, it } from "vitest";
import { ShareLinkCreated, ShareLinkList, VersionList } from "../src/contract";
import { type Harness, useHarness } from "./harness";

const D = "/api/v1/desk/";

describe("shared page", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const poem = (h: Harness) => {
    const found = h.service.control.drafts().find((d) => d.kind === "poem");
    if (found === undefined) throw new Error("seed changed");
    return found;
  };
  const mint = async (h: Harness, id: number, body: object = {}) => {
    const sent = await h.send("POST", `${D}drafts/${id}/share/`, { body });
    expect(sent.status).toBe(201);
    return ShareLinkCreated.parse(sent.json);
  };
  /// What a reader's browser gets, without the writer's session.
  const open = async (url: string) => {
    const res = await fetch(url);
    return { status: res.status, type: res.headers.get("content-type"), robots: res.headers.get("x-robots-tag"), html: await res.text() };
  };

  it("pins the words as they stand when the link is made, not the last version on file", async () => {
    const h = harness();
    const { id } = poem(h);
    h.service.control.editDraft(id, { text: "new words <b>& more</b>\nsecond line\n\nnext stanza", title: "Now" });
    const link = await mint(h, id);
    h.service.control.editDraft(id, { text: "written after sharing", title: "Later" });

    const versions = VersionList.parse((await h.send("GET", `${D}drafts/${id}/versions/`)).json).versions;
    const pinned = versions.find((v) => v.versionNumber === link.link.versionNumber);
    expect(pinned).toMatchObject({ title: "Now", label: "Shared" });

    const page = await open(link.url);
    expect(page).toMatchObject({ status: 200, type: "text/html; charset=utf-8", robots: "noindex" });
    expect(page.html).toContain("<h1>Now</h1><p>new words &lt;b&gt;&amp; more&lt;/b&gt;<br>second line</p><p>next stanza</p>");
    expect(page.html).not.toContain("written after sharing");
  });

  it("pins the latest version again rather than copying it when the words have not changed", async () => {
    const h = harness();
    const { id } = poem(h);
    const before = VersionList.parse((await h.send("GET", `${D}drafts/${id}/versions/`)).json).versions.length;
    const first = await mint(h, id);
    const second = await mint(h, id);
    expect(second.link.versionNumber).toBe(first.link.versionNumber);
    expect(VersionList.parse((await h.send("GET", `${D}drafts/${id}/versions/`)).json).versions.length).toBe(before);
  });

  it("counts a reader's visit on the link", async () => {
    const h = harness();
    const { id } = poem(h);
    const link = await mint(h, id);
    await open(link.url);
    await open(link.url);
    const links = ShareLinkList.parse((await h.send("GET", `${D}drafts/${id}/share/`)).json).links;
    expect(links.find((l) => l.id === link.link.id)?.viewCount).toBe(2);
  });

  it.each([
    ["revoked", async (h: Harness, id: number, linkId: number) => void (await h.send("DELETE", `${D}drafts/${id}/share/${linkId}/`))],
    ["of a trashed draft", async (h: Harness, id: number) => void (await h.send("DELETE", `${D}drafts/${id}/`))],
    ["expired", async (h: Harness, id: number, linkId: number) => {
      const link = h.service.control.state.drafts.get(id)?.shareLinks.find((l) => l.id === linkId);
      if (link !== undefined) link.expiresAt = Date.now() - 1;
    }],
  ])("reads as missing once %s", async (_name, takeDown) => {
    const h = harness();
    const { id } = poem(h);
    const link = await mint(h, id);
    await takeDown(h, id, link.link.id);
    const page = await open(link.url);
    expect(page.status).toBe(404);
    expect(page.html).toContain("This page is not available");
  });

  it("reads as missing for a token it never made", async () => {
    const h = harness();
    expect((await open(`${h.service.url}/s/not-a-token`)).status).toBe(404);
  });
});
