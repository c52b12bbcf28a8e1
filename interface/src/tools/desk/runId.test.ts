import { describe, expect, it } from "vitest";
import { newRunId } from "./runId";

describe("newRunId", () => {
  const fill = <T extends ArrayBufferView | null>(array: T): T => {
    (array as unknown as Uint8Array).fill(0xff);
    return array;
  };

  it("uses the web view's UUIDs where offered", () => {
    const given = "0f0e0d0c-0b0a-4909-8807-060504030201";
    expect(newRunId({ getRandomValues: fill, randomUUID: () => given })).toBe(given);
  });

  it("otherwise makes a version 4 UUID from random bytes", () => {
    expect(newRunId({ getRandomValues: fill })).toBe("ffffffff-ffff-4fff-bfff-ffffffffffff");
    expect(newRunId({ getRandomValues: (array) => array })).toBe("00000000-0000-4000-8000-000000000000");
  });
});
