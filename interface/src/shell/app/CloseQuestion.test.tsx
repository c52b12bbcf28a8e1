// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { textToDoc } from "../../contract";
import { makeWorld } from "../../writing-core/provider/testing/providerWorld";
import { CLOSE_QUESTION_TEXT, CloseQuestion } from "./CloseQuestion";

afterEach(() => cleanup());

/// The real engine, offline so a flush ends at once, with one draft whose last words the
/// library refused.
async function worldWithUnstoredWords() {
  const world = makeWorld({ online: false });
  world.mount(<CloseQuestion />);
  await world.flushAll();
  const { localId } = (await act(() => world.value().createDocument("poem")))!;
  world.io.refuseNextWrite("store_io");
  await expect(act(() => world.value().edit(localId, { contentJson: textToDoc("lamps come on") }))).rejects.toBe("store_io");
  world.timeline.length = 0;
  return world;
}

const questions = () => screen.queryAllByRole("alertdialog");

describe("the question before closing over words this device could not store", () => {
  it("asks once, however often the writer asks to close, and keeps the window or closes as answered", async () => {
    const world = await worldWithUnstoredWords();
    await world.pressCloseButton();
    await world.flushAll();
    await world.pressCloseButton();
    await world.flushAll();
    expect(questions()).toHaveLength(1);
    expect(questions()[0]!.textContent).toContain(CLOSE_QUESTION_TEXT.title);
    expect(questions()[0]!.textContent).toContain("1 draft has words that could not be saved on this device.");

    fireEvent.click(screen.getByRole("button", { name: CLOSE_QUESTION_TEXT.keep }));
    await world.flushAll();
    expect(questions()).toEqual([]);
    expect(world.timeline).not.toContain("destroy");

    const closing = world.value().closeWindow();
    await world.flushAll();
    fireEvent.click(screen.getByRole("button", { name: CLOSE_QUESTION_TEXT.close }));
    await act(() => closing);
    expect(questions()).toEqual([]);
    expect(world.timeline.filter((step) => step === "destroy")).toEqual(["destroy"]);
  });

  it("keeps the window when the shell goes while the question shows", async () => {
    const world = await worldWithUnstoredWords();
    let closed = false;
    const closing = world.value().closeWindow().then(() => (closed = true));
    await world.flushAll();
    expect(questions()).toHaveLength(1);
    cleanup();
    await closing;
    expect(closed).toBe(true);
    expect(world.timeline).not.toContain("destroy");
  });
});
