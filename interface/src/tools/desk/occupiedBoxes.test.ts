// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { occupiedBoxes } from "./occupiedBoxes";

function rect(element: Element, left: number, top: number, width: number, height: number): void {
  const box = { left, top, width, height, right: left + width, bottom: top + height, x: left, y: top };
  element.getBoundingClientRect = () => ({ ...box, toJSON: () => box }) as DOMRect;
}

describe("occupiedBoxes", () => {
  it("gives the writing's blocks and the sheet's other parts in sheet coordinates, skipping empty boxes", () => {
    document.body.innerHTML = `
      <div class="writing">
        <input class="writing__title" />
        <div class="ProseMirror"><p>one</p><p></p><p>three</p></div>
        <div class="passage-affordance"></div>
        <p class="error-line passage-note-error">x</p>
      </div>`;
    const sheet = document.querySelector(".writing")!;
    rect(sheet, 100, 50, 666, 900);
    rect(sheet.querySelector(".writing__title")!, 148, 94, 500, 40);
    const [one, empty, three] = Array.from(sheet.querySelectorAll(".ProseMirror > p"));
    rect(one!, 148, 150, 80, 30);
    rect(empty!, 148, 180, 0, 30);
    rect(three!, 148, 210, 120, 30);
    rect(sheet.querySelector(".passage-affordance")!, 300, 100, 190, 27);
    rect(sheet.querySelector(".passage-note-error")!, 148, 400, 500, 20);
    // jsdom lays nothing out, so each block stands for its own line boxes here.
    document.createRange = () => ({ selectNodeContents: () => undefined }) as unknown as Range;

    expect(occupiedBoxes(sheet)).toEqual([
      { left: 48, right: 128, top: 100, bottom: 130 },
      { left: 48, right: 168, top: 160, bottom: 190 },
      { left: 48, right: 548, top: 44, bottom: 84 },
      { left: 48, right: 548, top: 350, bottom: 370 },
    ]);
  });
});
