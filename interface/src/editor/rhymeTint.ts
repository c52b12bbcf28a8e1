/// The rhyme tint layer of poems: rhyming end words drawn with their family's colour. Tints live
/// only in the view; they are never part of the document.

import { z } from "zod";
import { Plugin, PluginKey, type EditorState, type Transaction } from "prosemirror-state";
import { Decoration, DecorationSet, type EditorView } from "prosemirror-view";

export const RhymeFamily = z.enum(["a", "b", "c", "d", "e", "f", "g"]);
export type RhymeFamily = z.infer<typeof RhymeFamily>;

/// One tinted range of the editor document, in editor positions, `from` before `to`.
export const RhymeTintSpan = z.object({ from: z.number().int(), to: z.number().int(), family: RhymeFamily });
export type RhymeTintSpan = z.infer<typeof RhymeTintSpan>;

type TintMeta = { spans: readonly RhymeTintSpan[] };

export const rhymeTintKey = new PluginKey<DecorationSet>("lumenoRhymeTint");

/// The spans that fit the document. Spans are computed from an earlier reading of it; one that no
/// longer fits is dropped rather than allowed to throw inside the view.
function fitting(state: EditorState, spans: readonly RhymeTintSpan[]): RhymeTintSpan[] {
  const size = state.doc.content.size;
  return spans.filter((span) => span.from >= 0 && span.to > span.from && span.to <= size);
}

function buildSet(state: EditorState, spans: readonly RhymeTintSpan[]): DecorationSet {
  const decorations = fitting(state, spans)
    .map((span) =>
      Decoration.inline(span.from, span.to, { class: `rhyme-tint rhyme-tint--${span.family}` }, { family: span.family }),
    );
  return DecorationSet.create(state.doc, decorations);
}

/// Ranges of the new document that a change replaced, as [from, to] pairs.
function replacedRanges(tr: Transaction): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  tr.mapping.maps.forEach((map, index) => {
    const rest = tr.mapping.slice(index + 1);
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      ranges.push([rest.map(newStart, -1), rest.map(newEnd, 1)]);
    });
  });
  return ranges;
}

/// The tint layer. A change drops every tint it touches at once, so a word being retyped loses
/// its colour before the next reading of the poem replaces the set.
export function lumenoRhymeTint(): Plugin<DecorationSet> {
  return new Plugin<DecorationSet>({
    key: rhymeTintKey,
    state: {
      init: () => DecorationSet.empty,
      apply(tr, set, _old, state) {
        const meta = tr.getMeta(rhymeTintKey) as TintMeta | undefined;
        if (meta) return buildSet(state, meta.spans);
        if (!tr.docChanged) return set;
        let mapped = set.map(tr.mapping, tr.doc);
        for (const [from, to] of replacedRanges(tr)) {
          const touched = mapped.find(from, to);
          if (touched.length > 0) mapped = mapped.remove(touched);
        }
        return mapped;
      },
    },
    props: {
      decorations: (state) => rhymeTintKey.getState(state),
    },
  });
}

const spanOrder = (a: RhymeTintSpan, b: RhymeTintSpan) => a.from - b.from || a.to - b.to;

/// The editor already shows exactly `spans`: a keystroke moved the tints it kept to where the
/// next reading of the poem puts them.
function alreadyShown(state: EditorState, set: DecorationSet, spans: readonly RhymeTintSpan[]): boolean {
  const shown = set.find();
  const wanted = fitting(state, spans).sort(spanOrder);
  if (shown.length !== wanted.length) return false;
  const held = shown.map((d) => ({ from: d.from, to: d.to, family: (d.spec as { family: RhymeFamily }).family })).sort(spanOrder);
  return held.every((span, i) => span.from === wanted[i]!.from && span.to === wanted[i]!.to && span.family === wanted[i]!.family);
}

/// Replaces every tint of the editor by `spans`, outside the undo history. Does nothing without
/// an editor, on an editor without the layer (stories), or when it already shows those tints.
export function applyRhymeTint(view: EditorView | null | undefined, spans: readonly RhymeTintSpan[]): void {
  const set = view ? rhymeTintKey.getState(view.state) : undefined;
  if (!view || set === undefined || alreadyShown(view.state, set, spans)) return;
  const meta: TintMeta = { spans };
  view.dispatch(view.state.tr.setMeta(rhymeTintKey, meta).setMeta("addToHistory", false));
}
