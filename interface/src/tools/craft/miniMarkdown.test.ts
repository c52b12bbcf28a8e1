import { describe, expect, it } from "vitest";

import { parseMiniMarkdown, type MiniMarkdownBlock } from "./miniMarkdown";

const p = (...inlines: [string, string][]): MiniMarkdownBlock => ({
  type: "paragraph",
  inlines: inlines.map(([type, text]) => ({ type: type as "text" | "strong" | "em", text })),
});
const t = (text: string): [string, string] => ["text", text];
const b = (text: string): [string, string] => ["strong", text];
const i = (text: string): [string, string] => ["em", text];
const list = (ordered: boolean, ...items: string[]): MiniMarkdownBlock => ({
  type: "list",
  ordered,
  items: items.map((text) => [{ type: "text", text }]),
});

describe("parseMiniMarkdown", () => {
  it.each<[string, string, MiniMarkdownBlock[]]>([
    ["plain text", "A line of sound.", [p(t("A line of sound."))]],
    ["blank text", "  \n\t\n", []],
    ["lines join a paragraph", "one\ntwo", [p(t("one\ntwo"))]],
    ["CRLF reads as LF", "one\r\ntwo\r\n\r\nthree", [p(t("one\ntwo")), p(t("three"))]],
    ["a blank line ends a paragraph", "one\n   \ntwo", [p(t("one")), p(t("two"))]],
    ["bullets with dash and star", "- one\n* two ", [list(false, "one", "two")]],
    ["numbered with dot and bracket", "1. one\n22) two", [list(true, "one", "two")]],
    ["a change of kind starts a new list", "1) one\n- two", [list(true, "one"), list(false, "two")]],
    ["an item ends a paragraph", "lead\n- item\nafter", [p(t("lead")), list(false, "item"), p(t("after"))]],
    ["a dash without space is text", "-not an item", [p(t("-not an item"))]],
    ["bold", "**bold**", [p(b("bold"))]],
    ["bold needs inner edges", "** not bold**", [p(t("** not bold**"))]],
    ["bold holds no star", "**a*b**", [p(t("*"), i("a"), t("b**"))]],
    ["italics by star and underscore", "a *soft* and _low_ tone", [p(t("a "), i("soft"), t(" and "), i("low"), t(" tone"))]],
    ["italics stay on one line", "*one\ntwo*", [p(t("*one\ntwo*"))]],
    ["bold may cross lines", "**one\ntwo**", [p(b("one\ntwo"))]],
    ["unclosed marks are text", "5 * 3 and snake_case", [p(t("5 * 3 and snake_case"))]],
    ["marks inside list items", "- **sound** first", [{ type: "list", ordered: false, items: [[{ type: "strong", text: "sound" }, { type: "text", text: " first" }]] }]],
  ])("%s", (_name, text, blocks) => {
    expect(parseMiniMarkdown(text)).toEqual(blocks);
  });

  it("leaves HTML-looking text as text", () => {
    const blocks = parseMiniMarkdown('<img src=x onerror="alert(1)"> <b>not bold</b>');
    expect(blocks).toEqual([p(t('<img src=x onerror="alert(1)"> <b>not bold</b>'))]);
  });
});
