import { EditorState, TextSelection, type Transaction } from "prosemirror-state";
import { describe, expect, it } from "vitest";

import { textToDoc } from "../contract";
import { isFrozenJson } from "../contract";
import { docFromJson, docToJson } from "./docConversion";
import { schemaForKind } from "./schema";

describe("docToJson", () => {
  const schema = schemaForKind("story");
  const start = () => EditorState.create({ schema, doc: docFromJson(schema, textToDoc("first line\nsecond line\nthird line", "story"))! });
  /// The position just inside the start of top-level node `index`.
  const lineStart = (state: EditorState, index: number) => {
    let pos = 1;
    for (let i = 0; i < index; i++) pos += state.doc.child(i).nodeSize;
    return pos;
  };

  it.each<{ name: string; change: (state: EditorState) => Transaction; changed: number[] }>([
    { name: "a letter typed into the second line", change: (s) => s.tr.insertText("x", lineStart(s, 1)), changed: [1] },
    { name: "the second line split in two", change: (s) => s.tr.split(lineStart(s, 1) + 3), changed: [1, 2] },
    {
      name: "the first two lines joined",
      change: (s) => s.tr.join(lineStart(s, 1) - 1),
      changed: [0],
    },
    {
      name: "bold over part of the third line",
      change: (s) => s.tr.addMark(lineStart(s, 2), lineStart(s, 2) + 5, schema.marks.bold!.create()),
      changed: [2],
    },
    { name: "only the caret moved", change: (s) => s.tr.setSelection(TextSelection.create(s.doc, lineStart(s, 2))), changed: [] },
  ])("after $name, makes only the lines it changed and gives the others as the same frozen objects", ({ change, changed }) => {
    const before = start();
    const first = docToJson(before.doc);
    const after = before.apply(change(before));
    const second = docToJson(after.doc);
    expect(second).toEqual(after.doc.toJSON());
    const content = second.content as object[];
    expect(content.every((line) => Object.isFrozen(line))).toBe(true);
    const made = content.flatMap((line, index) => ((first.content as object[]).includes(line) ? [] : [index]));
    expect(made).toEqual(changed);
  });

  it("gives one editor document the same stored form every time, frozen JSON through, so the library keeps it as it is", () => {
    const state = start();
    const json = docToJson(state.doc);
    expect(docToJson(state.doc)).toBe(json);
    expect(isFrozenJson(json)).toBe(true);
    expect((json.content as object[]).every(isFrozenJson)).toBe(true);
  });
});
