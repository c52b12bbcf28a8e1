// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { HostCallError } from "../host/bridge";
import { LIBRARY_LOCKED_SENTENCE, LibraryClaimGate } from "./LibraryClaimGate";
import { OPENING_SENTENCE } from "./SessionGate";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(cleanup);

/// A claim the test settles when it chooses.
function deferredClaim() {
  let settle!: { resolve: () => void; reject: (failure: unknown) => void };
  const promise = new Promise<void>((resolve, reject) => {
    settle = { resolve, reject };
  });
  return { claim: () => promise, settle };
}

describe("the claim on the data folder", () => {
  it("shows the opening sentence and nothing of the interface until the host answers", () => {
    const { claim } = deferredClaim();
    render(<LibraryClaimGate claim={claim}>the interface</LibraryClaimGate>);
    expect(screen.getByText(OPENING_SENTENCE)).toBeTruthy();
    expect(screen.queryByText("the interface")).toBeNull();
  });

  const rows: Array<{ label: string; answer: (settle: ReturnType<typeof deferredClaim>["settle"]) => void; locked: boolean }> = [
    { label: "held by this session", answer: (s) => s.resolve(), locked: false },
    { label: "held by another session", answer: (s) => s.reject(new HostCallError("store_locked")), locked: true },
    { label: "no folder to claim", answer: (s) => s.reject(new HostCallError("store_io")), locked: false },
    { label: "no host answering", answer: (s) => s.reject(new HostCallError("host_unreachable")), locked: false },
  ];
  it.each(rows)("$label", async ({ answer, locked }) => {
    const { claim, settle } = deferredClaim();
    render(<LibraryClaimGate claim={claim}>the interface</LibraryClaimGate>);
    await act(async () => answer(settle));
    expect(screen.queryByText("the interface") !== null).toBe(!locked);
    expect(screen.queryByRole("alert")?.textContent ?? null).toBe(locked ? LIBRARY_LOCKED_SENTENCE : null);
    expect(screen.queryByText(OPENING_SENTENCE)).toBeNull();
  });
});
