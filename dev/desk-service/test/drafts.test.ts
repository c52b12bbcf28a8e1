/// What the engine relies on in the draft calls: revisions, conflicts that keep both sides,
/// repeated operations recognised, trash and destruction, and exact paths.

import { beforeEach, describe, expect, it } from "vitest";
import {
  CreateDraftReply,
  DraftList,
  ErrorEnvelope,
  ResolveReply,
  SaveReply,
  TrashListing,
  VersionList,
  textToDoc,
} from "../src/contract";
import { type Harness, useHarness } from "./harness";

const D = "/api/v1/desk/";
const doc = (text: string) => textToDoc(text, "poem");

describe("draft calls", () => {
  const harness = useHarness();
  beforeEach(() => harness().service.control.reset());

  const loosePoem = (h: Harness) => {
    const found = h.service.control.drafts().find((d) => d.kind === "poem" && d.projectId === null);
    if (found === undefined) throw new Error("seed changed");
    return found;
  };
  const save = (h: Harness, id: number, body: unknown) => h.send("PUT", `${D}drafts/${id}/`, { body });

  it("saves on the base revision, answers noop for the same words, and recognises a resent op", async () => {
    const h = harness();
    const poem = loosePoem(h);
    const saved = SaveReply.parse((await save(h, poem.id, { opId: "op-save-0001", baseRev: poem.rev, contentJson: doc("new words") })).json);
    expect(saved).toEqual({ outcome: "saved", rev: poem.rev + 1, body: "new words" });
    const noop = SaveReply.parse((await save(h, poem.id, { opId: "op-save-0002", baseRev: poem.rev + 1, contentJson: doc("new words") })).json);
    expect(noop).toMatchObject({ outcome: "noop", rev: poem.rev + 1 });
    const resent = await save(h, poem.id, { opId: "op-save-0001", baseRev: poem.rev, contentJson: doc("new words") });
    expect(resent.status).toBe(200);
    expect(SaveReply.parse(resent.json)).toMatchObject({ outcome: "saved", rev: poem.rev + 1 });
  });

  it("answers a save on an old revision with 409, the service's copy, and the refused words kept as a version", async () => {
    const h = harness();
    const poem = loosePoem(h);
    h.service.control.editDraft(poem.id, { text: "from the other laptop", title: "Elsewhere" });
    const sent = await save(h, poem.id, { opId: "op-conflict1", baseRev: poem.rev, contentJson: doc("from this desk") });
    expect(sent.status).toBe(409);
    const reply = SaveReply.parse(sent.json);
    if (reply.outcome !== "conflict") throw new Error("expected a conflict");
    expect(reply.server).toMatchObject({ rev: poem.rev + 1, body: "from the other laptop", title: "Elsewhere" });
    expect(reply.preserved).toBe(true);
    const versions = VersionList.parse((await h.send("GET", `${D}drafts/${poem.id}/versions/`)).json).versions;
    expect(versions[0]).toMatchObject({ id: reply.conflictVersionId, origin: "conflict" });

    const mine = ResolveReply.parse(
      (await h.send("POST", `${D}drafts/${poem.id}/resolve/`, { body: { choice: "keep_mine", opId: "op-resolve1", contentJson: doc("from this desk") } })).json,
    );
    expect(mine.document).toMatchObject({ body: "from this desk", rev: poem.rev + 2 });
    expect(mine.appliedRev).toBe(poem.rev + 2);
    expect(mine.displacedVersionId).not.toBeNull();
  });

  it("recognises a repeated create by client id, and refuses one whose draft was destroyed", async () => {
    const h = harness();
    const create = () => h.send("POST", `${D}drafts/`, { body: { clientId: "local-abc-123", kind: "story", title: "Tide" } });
    const first = await create();
    expect(first.status).toBe(201);
    const made = CreateDraftReply.parse(first.json);
    const again = await create();
    expect(again.status).toBe(200);
    expect(CreateDraftReply.parse(again.json)).toMatchObject({ created: false, document: { id: made.document.id } });

    h.service.control.purgeDraft(made.document.id);
    const gone = await create();
    expect(gone.status).toBe(410);
    expect(ErrorEnvelope.parse(gone.json).error.code).toBe("gone_forever");
    const listing = DraftList.parse((await h.send("GET", `${D}drafts/?include=trashed`)).json);
    expect(listing.purged?.map((p) => p.id)).toEqual([made.document.id]);
    expect(listing.documents.some((d) => d.id === made.document.id)).toBe(false);
  });

  it("lists trashed drafts only with include=trashed, and destroys one only at its listed revision", async () => {
    const h = harness();
    const poem = loosePoem(h);
    await h.send("DELETE", `${D}drafts/${poem.id}/`);
    const plain = DraftList.parse((await h.send("GET", `${D}drafts/`)).json);
    const withTrash = DraftList.parse((await h.send("GET", `${D}drafts/?include=trashed`)).json);
    expect(plain.documents.some((d) => d.id === poem.id)).toBe(false);
    expect(withTrash.documents.find((d) => d.id === poem.id)?.deletedAt).toEqual(expect.any(String));
    expect(TrashListing.parse((await h.send("GET", `${D}trash/`)).json).drafts.map((d) => d.id)).toEqual([poem.id]);

    const stale = await h.send("DELETE", `${D}drafts/${poem.id}/purge/?expectedRev=${poem.rev + 5}`);
    expect(stale.status).toBe(409);
    expect(ErrorEnvelope.parse(stale.json).error).toMatchObject({ code: "rev_stale", rev: poem.rev });
    const bad = await h.send("DELETE", `${D}drafts/${poem.id}/purge/?expectedRev=-1`);
    expect(ErrorEnvelope.parse(bad.json).error).toMatchObject({ code: "invalid_request", field: "expectedRev" });
    expect((await h.send("DELETE", `${D}drafts/${poem.id}/purge/?expectedRev=${poem.rev}`)).status).toBe(200);
    expect((await h.send("GET", `${D}drafts/${poem.id}/`)).status).toBe(404);
  });

  it("takes a book's pieces to the trash with it, and keeps a piece there while its book is", async () => {
    const h = harness();
    const book = [...h.service.control.state.projects.values()][0];
    const pieces = h.service.control.drafts().filter((d) => d.projectId === book?.id);
    const trashed = (await h.send("DELETE", `${D}projects/${book?.id}/`)).json as { trashedDraftIds: number[] };
    expect(trashed.trashedDraftIds.sort()).toEqual(pieces.map((p) => p.id).sort());
    const refused = await h.send("POST", `${D}drafts/${pieces[0]?.id}/restore/`);
    expect(refused.status).toBe(409);
    expect(ErrorEnvelope.parse(refused.json).error).toMatchObject({ code: "in_trashed_book", projectId: book?.id });
    const restored = (await h.send("POST", `${D}projects/${book?.id}/restore/`)).json as { restoredDraftIds: number[] };
    expect(restored.restoredDraftIds.sort()).toEqual(pieces.map((p) => p.id).sort());
  });

  it("refuses a reorder that no longer matches the book", async () => {
    const h = harness();
    const book = [...h.service.control.state.projects.values()][0];
    const sent = await h.send("PUT", `${D}projects/${book?.id}/order/`, { body: { orderedDraftIds: [1] } });
    expect(sent.status).toBe(409);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe("order_stale");
  });

  it.each([
    ["GET", `${D}drafts`, 404, "not_found"],
    ["GET", `${D}drafts/0/`, 404, "not_found"],
    ["GET", `${D}drafts/2147483648/`, 404, "not_found"],
    ["GET", `${D}drafts/abc/`, 404, "not_found"],
    ["PATCH", `${D}drafts/`, 405, "invalid_request"],
    ["GET", "/nowhere/", 404, "not_found"],
  ])("%s %s is refused %i %s with an envelope", async (method, path, status, code) => {
    const sent = await harness().send(method, path);
    expect(sent.status).toBe(status);
    expect(ErrorEnvelope.parse(sent.json).error.code).toBe(code);
  });

  it("refuses a body that is not JSON, and a book update with nothing to update", async () => {
    const h = harness();
    const poem = loosePoem(h);
    const broken = await h.send("PUT", `${D}drafts/${poem.id}/`, { rawBody: "{not json" });
    expect(ErrorEnvelope.parse(broken.json).error.code).toBe("invalid_request");
    const book = [...h.service.control.state.projects.values()][0];
    const empty = await h.send("PATCH", `${D}projects/${book?.id}/`, { body: {} });
    expect(ErrorEnvelope.parse(empty.json).error).toMatchObject({ code: "invalid_request", message: "Nothing to update." });
  });

  it("hides another account's drafts as if they did not exist", async () => {
    const h = harness();
    const poem = loosePoem(h);
    h.service.control.state.drafts.get(poem.id)!.ownerId = "someone-else";
    expect((await h.send("GET", `${D}drafts/${poem.id}/`)).status).toBe(404);
  });
});

describe("changes from another device over the control surface", () => {
  const harness = useHarness();

  it("edits, trashes and purges a draft as another device would", async () => {
    const h = harness();
    const id = h.service.control.drafts()[0]?.id ?? 0;
    const control = (path: string, body?: unknown) => h.control("POST", path, body ?? {});
    const edited = (await control(`drafts/${id}/edit`, { text: "other words" })).json as { document: { body: string; rev: number } };
    expect(edited.document.body).toBe("other words");
    expect((await h.send("GET", `${D}drafts/${id}/`)).json).toMatchObject({ document: { body: "other words", rev: edited.document.rev } });
    await control(`drafts/${id}/trash`);
    expect((await h.send("GET", `${D}drafts/${id}/`)).json).toMatchObject({ document: { deletedAt: expect.any(String) } });
    await control(`drafts/${id}/purge`);
    expect((await h.send("GET", `${D}drafts/${id}/`)).status).toBe(404);
    expect((await control(`drafts/${id}/edit`, { text: "x" })).status).toBe(404);
  });
});
