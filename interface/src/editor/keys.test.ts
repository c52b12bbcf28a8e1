// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { EditorState, TextSelection } from "prosemirror-state";
import { EditorView } from "prosemirror-view";

import { editorKitFor } from "./editorKit";
import { builders, type TaggedDoc } from "./testing/docBuilder";

const story = builders("story");
const views: EditorView[] = [];
afterEach(() => views.splice(0).forEach((v) => v.destroy()));

function editor(start: TaggedDoc) {
  const kit = editorKitFor("story");
  const { a, b } = start.tag;
  const selection = a === undefined ? undefined : TextSelection.create(start.node, a, b ?? a);
  const view = new EditorView(document.body.appendChild(document.createElement("div")), {
    state: EditorState.create({ doc: start.node, selection, plugins: [...kit.plugins] }),
  });
  views.push(view);
  return view;
}

// Browsers report the physical key's code beside the layout's character.
const Z = 90;
const Y = 89;

type Key = { key: string; ctrlKey?: boolean; shiftKey?: boolean; altKey?: boolean; keyCode?: number };

function press(view: EditorView, key: Key) {
  view.dom.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...key }));
}

describe("the kit's keys (Control standing for Mod off macOS)", () => {
  it.each<[string, Key, TaggedDoc]>([
    ["Mod-B toggles bold", { key: "b", ctrlKey: true }, story.doc(story.p(story.strong("cat")))],
    ["Mod-I toggles italic", { key: "i", ctrlKey: true }, story.doc(story.p(story.em("cat")))],
    ["Shift-Enter breaks the line", { key: "Enter", shiftKey: true }, story.doc(story.p(story.br()))],
    ["Mod-Enter breaks the line", { key: "Enter", ctrlKey: true }, story.doc(story.p(story.br()))],
    ["Mod-Alt-2 makes a level-2 heading", { key: "2", ctrlKey: true, altKey: true }, story.doc(story.h(2)("cat"))],
    ["Mod-Alt-3 makes a level-3 heading", { key: "3", ctrlKey: true, altKey: true }, story.doc(story.h(3)("cat"))],
  ])("%s", (_name, key, expected) => {
    const view = editor(story.doc(story.p("<a>cat<b>")));
    press(view, key);
    expect(view.state.doc.eq(expected.node)).toBe(true);
  });

  it.each<[string, Key, Key]>([
    ["Mod-Z and Shift-Mod-Z", { key: "z", ctrlKey: true, keyCode: Z }, { key: "Z", ctrlKey: true, shiftKey: true, keyCode: Z }],
    ["Mod-Z and Mod-Y", { key: "z", ctrlKey: true, keyCode: Z }, { key: "y", ctrlKey: true, keyCode: Y }],
    ["the same keys on a Cyrillic layout", { key: "я", ctrlKey: true, keyCode: Z }, { key: "н", ctrlKey: true, keyCode: Y }],
    ["Shift-Mod-Z on a Cyrillic layout", { key: "я", ctrlKey: true, keyCode: Z }, { key: "Я", ctrlKey: true, shiftKey: true, keyCode: Z }],
  ])("undo and redo answer to %s", (_name, undoKey, redoKey) => {
    const view = editor(story.doc(story.p("<a>")));
    view.dispatch(view.state.tr.insertText("words"));
    press(view, undoKey);
    expect(view.state.doc.textContent).toBe("");
    press(view, redoKey);
    expect(view.state.doc.textContent).toBe("words");
  });
});
