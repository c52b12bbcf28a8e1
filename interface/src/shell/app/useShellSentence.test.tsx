// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { ShellSentence } from "../../screen-kit/shellContext";
import { POLITE_CLEAR_MS, useShellSentence, type SentenceInputs } from "./useShellSentence";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const polite: ShellSentence = { text: "Saved a copy.", tone: "polite" };
const alert: ShellSentence = { text: "That could not be done.", tone: "alert" };

function mount(start: Partial<SentenceInputs> = {}) {
  const hook = renderHook((props: SentenceInputs) => useShellSentence(props), {
    initialProps: { editedAt: "t0", routeKey: "desk:a", ...start },
  });
  return {
    hook,
    say: (sentence: ShellSentence) => act(() => hook.result.current.say(sentence)),
    move: (props: Partial<SentenceInputs>) => hook.rerender({ editedAt: "t0", routeKey: "desk:a", ...props }),
    shown: () => hook.result.current.sentence,
  };
}

describe("the shell's sentence", () => {
  it("clears a polite sentence after 12 seconds and keeps an alert", () => {
    const view = mount();
    view.say(polite);
    act(() => vi.advanceTimersByTime(POLITE_CLEAR_MS - 1));
    expect(view.shown()).toBe(polite);
    act(() => vi.advanceTimersByTime(1));
    expect(view.shown()).toBeNull();

    view.say(alert);
    act(() => vi.advanceTimersByTime(POLITE_CLEAR_MS * 3));
    expect(view.shown()).toBe(alert);
  });

  it("gives a newer sentence its own wait", () => {
    const view = mount();
    view.say(polite);
    act(() => vi.advanceTimersByTime(8_000));
    const newer = { ...polite, text: "Newer." };
    view.say(newer);
    act(() => vi.advanceTimersByTime(8_000));
    expect(view.shown()).toBe(newer);
    act(() => vi.advanceTimersByTime(4_000));
    expect(view.shown()).toBeNull();
  });

  it("clears any sentence when the writer moves to another draft or book", () => {
    const view = mount();
    view.say(alert);
    act(() => view.move({ routeKey: "book:4" }));
    expect(view.shown()).toBeNull();
  });

  it("keeps a sentence said for the route a flow is moving to, until the writer leaves it", () => {
    const view = mount();
    act(() => view.hook.result.current.say(alert, ""));
    expect(view.shown()).toBe(alert);
    act(() => view.move({ editedAt: null, routeKey: "" }));
    expect(view.shown()).toBe(alert);
    act(() => view.move({ editedAt: null, routeKey: "book:2" }));
    expect(view.shown()).toBeNull();
  });

  it("clears a sentence when the words move on, unless the shell owns it", () => {
    const view = mount();
    view.say(alert);
    act(() => view.move({ editedAt: "t1" }));
    expect(view.shown()).toBeNull();

    const owned: ShellSentence = { ...alert, owner: "shell" };
    view.say(owned);
    act(() => view.move({ editedAt: "t2" }));
    expect(view.shown()).toBe(owned);
  });
});
