// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";

import { focusIsFree } from "./focusRule";

afterEach(() => {
  document.body.innerHTML = "";
});

describe("focusIsFree", () => {
  it.each([
    { name: "nothing has focus", target: null, free: true },
    { name: "focus is outside the sheet", target: "#outside", free: true },
    { name: "the caret is in the title", target: "#title", free: false },
    { name: "the caret is in the editor", target: "#editor", free: false },
    { name: "focus is in the passage note", target: "#note-button", free: true },
  ])("says $free when $name", ({ target, free }) => {
    document.body.innerHTML = `
      <button id="outside"></button>
      <div id="sheet">
        <input id="title" />
        <div id="editor" contenteditable="true"></div>
        <section class="passage-note"><button id="note-button"></button></section>
      </div>`;
    const sheet = document.getElementById("sheet");
    const active = target === null ? document.body : document.querySelector(target);
    expect(focusIsFree(sheet, active)).toBe(free);
  });
});
