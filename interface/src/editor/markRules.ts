/// Markdown-style emphasis while typing and in pasted text: `**bold**`, `__bold__`, `*italic*`
/// and `_italic_`, plus the heading shortcuts of stories.

import { Fragment, Slice, type MarkType, type Node as ProseNode, type Schema } from "prosemirror-model";
import { InputRule, inputRules, textblockTypeInputRule } from "prosemirror-inputrules";
import { Plugin } from "prosemirror-state";

type Emphasis = { delimiter: string; mark: "bold" | "italic" };

// Longer delimiters first, so "**" is never read as two italic stars.
const EMPHASES: readonly Emphasis[] = [
  { delimiter: "**", mark: "bold" },
  { delimiter: "__", mark: "bold" },
  { delimiter: "*", mark: "italic" },
  { delimiter: "_", mark: "italic" },
];

function escape(text: string): string {
  return text.replace(/[*_]/g, (c) => `\\${c}`);
}

/// The enclosed text: no delimiter character inside, no white space at either end.
function innerPattern(delimiter: string): string {
  const c = escape(delimiter.charAt(0));
  return `[^${c}\\s](?:[^${c}]*[^${c}\\s])?`;
}

function emphasisRule({ delimiter, mark }: Emphasis, type: MarkType): InputRule {
  const d = escape(delimiter);
  const match = new RegExp(`(?:^|\\s)(${d}(${innerPattern(delimiter)})${d})$`);
  return new InputRule(match, (state, found, start, end) => {
    const whole = found[1]!;
    const inner = found[2]!;
    const wholeStart = start + found[0].length - whole.length;
    const innerStart = wholeStart + delimiter.length;
    const innerEnd = innerStart + inner.length;
    // The last delimiter character is being typed and is not in the document yet.
    const tr = state.tr.delete(innerEnd, end);
    tr.addMark(innerStart, innerEnd, type.create());
    tr.delete(wholeStart, innerStart);
    // Typing on after the closing delimiter is plain again.
    tr.removeStoredMark(type);
    return tr;
  });
}

function headingRule(schema: Schema): InputRule | null {
  const heading = schema.nodes.heading;
  if (!heading) return null;
  return textblockTypeInputRule(/^(#{2,3})\s$/, heading, (match) => ({ level: match[1]!.length }));
}

/// The typing rules of an editor of `schema`: emphasis in both kinds, headings where the schema
/// has them.
export function markTypingRules(schema: Schema): Plugin {
  const rules = EMPHASES.map((e) => emphasisRule(e, schema.marks[e.mark]!));
  const heading = headingRule(schema);
  return inputRules({ rules: heading ? [...rules, heading] : rules });
}

const PASTE_PATTERN = new RegExp(
  `(^|\\s)(?:${EMPHASES.map((e) => `${escape(e.delimiter)}(${innerPattern(e.delimiter)})${escape(e.delimiter)}`).join("|")})`,
  "g",
);

function emphasiseText(node: ProseNode, schema: Schema): ProseNode[] {
  const text = node.text ?? "";
  const out: ProseNode[] = [];
  let last = 0;
  for (const found of text.matchAll(PASTE_PATTERN)) {
    const at = found.index + found[1]!.length;
    const which = found.slice(2).findIndex((g) => g !== undefined);
    const emphasis = EMPHASES[which]!;
    const inner = found[which + 2]!;
    if (at > last) out.push(schema.text(text.slice(last, at), node.marks));
    out.push(schema.text(inner, schema.marks[emphasis.mark]!.create().addToSet(node.marks)));
    last = found.index + found[0].length;
  }
  if (last === 0) return [node];
  if (last < text.length) out.push(schema.text(text.slice(last), node.marks));
  return out;
}

function emphasiseFragment(fragment: Fragment, schema: Schema): Fragment {
  const nodes: ProseNode[] = [];
  fragment.forEach((node) => {
    if (node.isText) nodes.push(...emphasiseText(node, schema));
    else nodes.push(node.isLeaf ? node : node.copy(emphasiseFragment(node.content, schema)));
  });
  return Fragment.from(nodes);
}

/// Pasted text gets the same emphasis as typed text, one text node at a time.
export function markPasteRules(schema: Schema): Plugin {
  return new Plugin({
    props: {
      transformPasted: (slice) => new Slice(emphasiseFragment(slice.content, schema), slice.openStart, slice.openEnd),
    },
  });
}
