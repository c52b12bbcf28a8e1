/// The editor view of an open draft. It hosts one editor for its whole mount and decides which
/// changes reach its owner.

import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { EditorState, type Transaction } from "prosemirror-state";
import { EditorView } from "prosemirror-view";

import { bodyLimitFor, sceneBreaksAllowed, type DocJson, type DocumentKind } from "../contract";
import type { CapabilityState } from "../session/accountState";
import { docFromJson, docToJson } from "./docConversion";
import { editorKitFor } from "./editorKit";
import { PREVENT_UPDATE_META, SEED_META } from "./transactionMeta";
import { notePlaceholderEditable } from "./placeholder";
import { refusalOf, type EditorInputRefusal } from "./rootNodeCap";

export type EditorSurfaceProps = {
  kind: DocumentKind;
  books?: CapabilityState;
  initialContent: DocJson;
  editable: boolean;
  /// Asked on every change; while true, changes are not the writer's and are not reported.
  isSeeding: () => boolean;
  onChange: (doc: DocJson) => void;
  onReady: (editor: EditorView | null) => void;
  onSelectionChange: () => void;
  /// A change of the document was refused whole (it would have grown the body past the
  /// character limit or the line cap), with the reason.
  onRefused?: (reason: EditorInputRefusal) => void;
};

const BODY_LABEL: Readonly<Record<DocumentKind, string>> = { poem: "Poem body", story: "Story body" };

function announce(props: EditorSurfaceProps, before: EditorState, after: EditorState, trs: readonly Transaction[]): void {
  const root = trs[0];
  // An empty list means a filter (the character limit) refused the change whole.
  if (!root) return;
  const docChanged = trs.some((tr) => tr.docChanged);
  if (docChanged && root.getMeta(PREVENT_UPDATE_META) !== true) {
    props.onSelectionChange();
    if (root.getMeta(SEED_META) !== true && !props.isSeeding()) props.onChange(docToJson(after.doc));
    return;
  }
  if (!before.selection.eq(after.selection)) props.onSelectionChange();
}

/// What of the kit depends on the account: the body limit and whether scene breaks may be made.
function accountRules(kind: DocumentKind, books: CapabilityState | undefined): string {
  return `${bodyLimitFor(kind, books)}|${sceneBreaksAllowed(kind, books)}`;
}

/// The writing surface. Built once per mount from the kit of `kind` and `books`, with
/// `initialContent`; later changes of `kind` and `initialContent` do not rebuild it. A later
/// `books` that changes the limit or the scene-break rule reconfigures the live editor, and
/// `editable` applies to it at once.
export function EditorSurface(props: EditorSurfaceProps) {
  const mountRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const propsRef = useRef(props);
  propsRef.current = props;
  const editableRef = useRef(props.editable);
  // The editor is not rebuilt for a later kind, so its look keeps the kind it was built for.
  const mountedKind = useRef(props.kind);
  const rulesBuilt = useRef<string | null>(null);
  const opening = useFirstFrame(mountRef);

  useEffect(() => {
    const mount = mountRef.current;
    if (!mount) return;
    const initial = propsRef.current;
    const kit = editorKitFor(initial.kind, initial.books);
    const doc = docFromJson(kit.schema, initial.initialContent);
    // Showing an empty editor instead would let the next keystroke overwrite words it never
    // loaded; the owner opens only documents the write check accepts.
    if (doc === null) throw new Error(`editor: the document does not fit the ${initial.kind} schema`);
    const state = EditorState.create({ schema: kit.schema, doc, plugins: [...kit.plugins] });
    rulesBuilt.current = accountRules(initial.kind, initial.books);
    const view: EditorView = new EditorView(mount, {
      state,
      editable: () => editableRef.current,
      attributes: {
        role: "textbox",
        "aria-multiline": "true",
        "aria-label": BODY_LABEL[initial.kind],
        spellcheck: "true",
      },
      handleDOMEvents: {
        blur: () => {
          propsRef.current.onSelectionChange();
          return false;
        },
      },
      dispatchTransaction(tr) {
        const before = view.state;
        const { state: after, transactions } = before.applyTransaction(tr);
        if (transactions.length === 0) {
          if (tr.docChanged) propsRef.current.onRefused?.(refusalOf(before, tr));
          return;
        }
        view.updateState(after);
        announce(propsRef.current, before, after, transactions);
      },
    });
    viewRef.current = view;
    if (!editableRef.current) notePlaceholderEditable(view, false);
    propsRef.current.onReady(view);
    return () => {
      viewRef.current = null;
      view.destroy();
      propsRef.current.onReady(null);
    };
  }, []);

  // The same editor, its words, caret, focus, undo history and tints, under the new rules:
  // an editor built afresh lost the keys the writer pressed while the old one gave way.
  // Before paint, so the limit the owner shows is never ahead of the editor's.
  useLayoutEffect(() => {
    const view = viewRef.current;
    const rules = accountRules(mountedKind.current, props.books);
    if (!view || rules === rulesBuilt.current) return;
    rulesBuilt.current = rules;
    const kit = editorKitFor(mountedKind.current, props.books);
    view.updateState(view.state.reconfigure({ plugins: [...kit.plugins] }));
  }, [props.books]);

  useEffect(() => {
    const view = viewRef.current;
    if (!view || editableRef.current === props.editable) return;
    editableRef.current = props.editable;
    view.setProps({ editable: () => editableRef.current });
    notePlaceholderEditable(view, props.editable);
    propsRef.current.onSelectionChange();
  }, [props.editable]);

  return <div className={`writing__body writing__body--${mountedKind.current}${opening ? ` ${OPENING_CLASS}` : ""}`} ref={mountRef} />;
}

/// While the body has it, the stylesheet leaves the lines far from the view out of layout.
const OPENING_CLASS = "writing__body--opening";

/// True until the frame after the first one has begun: a long draft shows without waiting for
/// all of its lines to be laid out. From then on every line is laid out, as the browser's own
/// caret moves (Ctrl+End, Page Down) and the gutter's measures need; a key pressed or a pointer
/// pressed on the body before then ends it at once, before the browser acts on it.
function useFirstFrame(body: RefObject<HTMLElement | null>): boolean {
  const [opening, setOpening] = useState(true);
  useEffect(() => {
    const element = body.current;
    let frame = 0;
    const end = () => {
      cancelAnimationFrame(frame);
      element?.removeEventListener("keydown", end, true);
      element?.removeEventListener("pointerdown", end, true);
      element?.classList.remove(OPENING_CLASS);
      setOpening(false);
    };
    element?.addEventListener("keydown", end, true);
    element?.addEventListener("pointerdown", end, true);
    frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(end);
    });
    return () => {
      cancelAnimationFrame(frame);
      element?.removeEventListener("keydown", end, true);
      element?.removeEventListener("pointerdown", end, true);
    };
  }, [body]);
  return opening;
}
