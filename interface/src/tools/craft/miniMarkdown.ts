/// The small markup reader of device pages, workshop replies and the writer's-arc report: just
/// paragraphs, lists, bold and italics. It builds a tree of plain strings, never HTML, so service
/// text can only ever become text inside elements. Pure.

export type InlineNode = { type: "text" | "strong" | "em"; text: string };

export type MiniMarkdownBlock =
  | { type: "paragraph"; inlines: InlineNode[] }
  | { type: "list"; ordered: boolean; items: InlineNode[][] };

const BULLET_ITEM = /^[-*]\s+(\S.*)$/;
const NUMBERED_ITEM = /^\d+[.)]\s+(\S.*)$/;

/// Reads `text` into paragraphs and lists with their inline marks.
export function parseMiniMarkdown(text: string): MiniMarkdownBlock[] {
  const blocks: MiniMarkdownBlock[] = [];
  let paragraph: string[] | null = null;
  let list: { ordered: boolean; items: InlineNode[][] } | null = null;

  const endParagraph = () => {
    if (paragraph !== null) blocks.push({ type: "paragraph", inlines: parseInline(paragraph.join("\n")) });
    paragraph = null;
  };
  const endList = () => {
    if (list !== null) blocks.push({ type: "list", ordered: list.ordered, items: list.items });
    list = null;
  };

  for (const line of text.replace(/\r\n/g, "\n").split("\n")) {
    if (line.trim() === "") {
      endParagraph();
      endList();
      continue;
    }
    const bullet = BULLET_ITEM.exec(line);
    const numbered = bullet ? null : NUMBERED_ITEM.exec(line);
    const item = bullet ?? numbered;
    if (item) {
      endParagraph();
      const ordered = numbered !== null;
      if (list === null || list.ordered !== ordered) {
        endList();
        list = { ordered, items: [] };
      }
      list.items.push(parseInline((item[1] ?? "").trim()));
      continue;
    }
    endList();
    (paragraph ??= []).push(line);
  }
  endParagraph();
  endList();
  return blocks;
}

const isSpace = (ch: string | undefined) => ch !== undefined && /\s/.test(ch);

/// The inner text of a mark that opens at `start` with `open` and closes with `close`, when the
/// text between them qualifies; null otherwise.
function markedText(text: string, start: number, delimiter: string, forbidden: string, singleLine: boolean): string | null {
  if (!text.startsWith(delimiter, start)) return null;
  const from = start + delimiter.length;
  const end = text.indexOf(delimiter, from);
  if (end <= from) return null;
  const inner = text.slice(from, end);
  if (inner.includes(forbidden)) return null;
  if (isSpace(inner[0]) || isSpace(inner[inner.length - 1])) return null;
  if (singleLine && inner.includes("\n")) return null;
  return inner;
}

function parseInline(text: string): InlineNode[] {
  const nodes: InlineNode[] = [];
  let plain = "";
  const flush = () => {
    if (plain !== "") nodes.push({ type: "text", text: plain });
    plain = "";
  };
  let i = 0;
  while (i < text.length) {
    const strong = markedText(text, i, "**", "*", false);
    if (strong !== null) {
      flush();
      nodes.push({ type: "strong", text: strong });
      i += strong.length + 4;
      continue;
    }
    const ch = text[i] ?? "";
    const em = ch === "*" || ch === "_" ? markedText(text, i, ch, ch, true) : null;
    if (em !== null) {
      flush();
      nodes.push({ type: "em", text: em });
      i += em.length + 2;
      continue;
    }
    plain += ch;
    i += 1;
  }
  flush();
  return nodes;
}
