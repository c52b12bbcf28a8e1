// @vitest-environment jsdom
import { DOMParser as ProseParser, DOMSerializer } from "prosemirror-model";
import { describe, expect, it } from "vitest";

import { docToText } from "../contract";
import { docToJson } from "./docConversion";
import { schemaForKind } from "./schema";
import { builders } from "./testing/docBuilder";

function parse(html: string, kind: "poem" | "story" = "story") {
  const element = document.createElement("div");
  element.innerHTML = html;
  return ProseParser.fromSchema(schemaForKind(kind)).parse(element);
}

function marksOf(html: string): string[] {
  const marks: string[] = [];
  parse(html).descendants((node) => {
    if (node.isText) marks.push(`${node.text}:${node.marks.map((m) => m.type.name).join("+")}`);
  });
  return marks;
}

describe("reading HTML", () => {
  it.each([
    ["<p><strong>a</strong></p>", ["a:bold"]],
    ["<p><b>a</b></p>", ["a:bold"]],
    ['<p><b style="font-weight: normal">a</b></p>', ["a:"]],
    ['<p><span style="font-weight: 600">a</span></p>', ["a:bold"]],
    ['<p><span style="font-weight: bolder">a</span></p>', ["a:bold"]],
    ['<p><span style="font-weight: 450">a</span></p>', ["a:"]],
    ['<p><strong>a<span style="font-weight: 400">b</span></strong></p>', ["a:bold", "b:"]],
    ["<p><em>a</em><i>b</i></p>", ["ab:italic"]],
    ['<p><i style="font-style: normal">a</i></p>', ["a:"]],
    ['<p><span style="font-style: italic">a</span></p>', ["a:italic"]],
    ['<p><em>a<span style="font-style: normal">b</span></em></p>', ["a:italic", "b:"]],
    ["<p><u>a</u><s>b</s><code>c</code></p>", ["abc:"]],
  ])("%s gives %j", (html, expected) => {
    expect(marksOf(html)).toEqual(expected);
  });

  it("reads scene breaks, headings and line breaks, and nothing it does not hold", () => {
    const doc = parse("<h2>One</h2><p>a<br>b</p><div data-scene-break>* * *</div><ul><li>item</li></ul><h3>Two</h3><hr>");
    const { doc: d, h, p, br, sceneBreak } = builders("story");
    expect(doc.eq(d(h(2)("One"), p("a", br(), "b"), sceneBreak(), p("item"), h(3)("Two")).node)).toBe(true);
  });

  it("reads headings in a poem as plain lines", () => {
    expect(docToText(docToJson(parse("<h2>Title</h2><p>line</p>", "poem")))).toBe("Title\nline");
  });
});

describe("writing HTML", () => {
  it("writes marks, breaks and headings, showing a heading of another level as level 2", () => {
    const { doc, p, h, br, strong, em, sceneBreak } = builders("story");
    const fragment = DOMSerializer.fromSchema(schemaForKind("story")).serializeFragment(
      doc(h(5)("Odd"), h(3)("Three"), p(strong("b"), em("i"), br()), sceneBreak()).node.content,
    );
    const host = document.createElement("div");
    host.appendChild(fragment);
    expect(host.innerHTML).toBe(
      '<h2>Odd</h2><h3>Three</h3><p><strong>b</strong><em>i</em><br></p>' +
        '<div data-scene-break="" role="separator" aria-label="Scene break" contenteditable="false" class="scene-break">* * *</div>',
    );
  });
});
