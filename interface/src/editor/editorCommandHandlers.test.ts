// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { EditorState } from "prosemirror-state";
import { EditorView } from "prosemirror-view";

import { CommandBus } from "../desktop/commandBus";
import { docToText, textToDoc } from "../contract";
import { docFromJson, docToJson } from "./docConversion";
import { createEditorController } from "./editorController";
import { editorCommandHandlers } from "./editorCommandHandlers";
import { editorKitFor } from "./editorKit";
import { ManualScheduler } from "./testing/manualScheduler";

const views: EditorView[] = [];
afterEach(() => views.splice(0).forEach((v) => v.destroy()));

function setup(editable: boolean) {
  const kit = editorKitFor("story");
  const state = EditorState.create({ doc: docFromJson(kit.schema, textToDoc("one two"))!, plugins: [...kit.plugins] });
  const view = new EditorView(document.createElement("div"), { state, editable: () => editable });
  views.push(view);
  const trace: string[] = [];
  const clock = new ManualScheduler();
  const controller = createEditorController({
    localId: "d1",
    kind: "story",
    title: "",
    contentJson: textToDoc(""),
    readOnly: false,
    scheduler: clock,
    now: clock.now,
    commit: async (c) => void trace.push(`commit:${docToText(c.contentJson)}`),
  });
  const bus = new CommandBus();
  bus.register(
    editorCommandHandlers({ editor: () => view, controller, flush: async () => void trace.push("flush") }),
    1,
  );
  return { view, bus, controller, trace };
}

describe("editorCommandHandlers", () => {
  it("inserts a scene break in an editable editor and does nothing in a read-only one", async () => {
    for (const editable of [true, false]) {
      const { view, bus } = setup(editable);
      await bus.runAsync("scene-break");
      expect(docToText(docToJson(view.state.doc)).includes("* * *")).toBe(editable);
    }
  });

  it("commits the held words before flushing on save-now", async () => {
    const { bus, controller, trace } = setup(true);
    controller.typedBody(textToDoc("held words"));
    await bus.runAsync("save-now");
    expect(trace).toEqual(["commit:held words", "flush"]);
  });
});
