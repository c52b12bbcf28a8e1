import { describe, expect, it } from "vitest";
import { textToDoc } from "../../contract";
import { UnsupportedDocumentError } from "../errors";
import type { LocalDocument } from "../records";
import { localDoc } from "../testing/fixtures";
import { makeGuardedEdit, type DraftChange, type EditOptions } from "./guardedEdit";
import { KeepRegistry } from "./keepRegistry";

/// Stored words holding an "alien" node stand for a document this editor cannot represent.
const ALIEN = { type: "doc", content: [{ type: "alien" }] } as unknown as LocalDocument["contentJson"];
const isWritable = (contentJson: unknown) => !JSON.stringify(contentJson).includes("alien");

function fakeEngine(records: LocalDocument[]) {
  const store = new Map(records.map((doc) => [doc.localId, doc]));
  const edits: Array<{ localId: string; change: DraftChange; options?: EditOptions }> = [];
  return {
    edits,
    readDocument: async (localId: string) => store.get(localId) ?? null,
    edit: async (localId: string, change: DraftChange, ...rest: [EditOptions?]) => {
      const doc = store.get(localId);
      if (!doc) throw new Error(`no draft ${localId}`);
      edits.push(rest.length > 0 ? { localId, change, options: rest[0] } : { localId, change });
      return doc;
    },
  };
}

describe("makeGuardedEdit", () => {
  it("refuses new words over stored words this editor cannot represent, but stores a title alone", async () => {
    const engine = fakeEngine([localDoc({ localId: "odd", contentJson: ALIEN })]);
    const refused: string[] = [];
    const edit = makeGuardedEdit(engine, new KeepRegistry(), (id) => refused.push(id), isWritable);

    const failure = await edit("odd", { contentJson: textToDoc("new"), title: "T" }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(UnsupportedDocumentError);
    expect((failure as Error).message).toBe("document odd cannot be written by this app");
    expect(refused).toEqual(["odd"]);
    expect(engine.edits).toEqual([]);

    expect(await edit("odd", { title: "Renamed" })).toBe("odd");
    expect(engine.edits).toEqual([{ localId: "odd", change: { title: "Renamed" } }]);
  });

  it("judges the stored words, not the new ones", async () => {
    const engine = fakeEngine([localDoc({ localId: "plain" })]);
    const edit = makeGuardedEdit(engine, new KeepRegistry(), () => undefined, isWritable);
    await edit("plain", { contentJson: ALIEN });
    expect(engine.edits).toEqual([{ localId: "plain", change: { contentJson: ALIEN } }]);
  });

  it("passes on only the words and the title, with the options only for the draft typed in", async () => {
    const engine = fakeEngine([localDoc({ localId: "copy" }), localDoc({ localId: "here" })]);
    const registry = new KeepRegistry();
    registry.noteKept("gone", "copy");
    const edit = makeGuardedEdit(engine, registry, () => undefined, isWritable);
    const change = { title: "T", contentJson: textToDoc("w"), stray: 1 } as DraftChange;

    expect(await edit("here", change, { typedOnRev: 3 })).toBe("here");
    expect(await edit("gone", change, { typedOnRev: 3 })).toBe("copy");
    expect(engine.edits).toEqual([
      { localId: "here", change: { title: "T", contentJson: textToDoc("w") }, options: { typedOnRev: 3 } },
      { localId: "copy", change: { title: "T", contentJson: textToDoc("w") } },
    ]);
  });
});
