import { afterEach, describe, expect, it } from "vitest";

import { HostCallError, setHostIpcForTests } from "./bridge";
import { hostStoreIo, storeRead, storeWrite } from "./libraryStore";

interface Recorded {
  name: string;
  args: Record<string, unknown>;
}

/// A fake host that keeps files in a map, as the real one keeps them on disk.
function fakeDisk(files = new Map<string, string>()) {
  const calls: Recorded[] = [];
  setHostIpcForTests({
    invoke: async (name, args) => {
      calls.push({ name, args });
      if (name === "store_read") return files.get(args.name as string) ?? null;
      if (name === "store_write") {
        files.set(args.name as string, args.contents as string);
        return null;
      }
      throw "not_found";
    },
  });
  return { calls, files };
}

const NAME = "lumeno-desk-0123abcd-89ef4567.json";

afterEach(() => setHostIpcForTests(null));

describe("library store commands", () => {
  it("writes and reads back whole text by file name", async () => {
    const { calls, files } = fakeDisk();
    await expect(storeRead(NAME)).resolves.toBeNull();
    await expect(storeWrite(NAME, '{"v":1}')).resolves.toBeUndefined();
    await expect(storeRead(NAME)).resolves.toBe('{"v":1}');
    expect(files.get(NAME)).toBe('{"v":1}');
    expect(calls).toEqual([
      { name: "store_read", args: { name: NAME } },
      { name: "store_write", args: { name: NAME, contents: '{"v":1}' } },
      { name: "store_read", args: { name: NAME } },
    ]);
  });

  it("keeps empty text apart from a missing file", async () => {
    fakeDisk(new Map([[NAME, ""]]));
    await expect(storeRead(NAME)).resolves.toBe("");
  });

  it.each(["store_bad_name", "store_no_dir", "store_io", "invalid_argument", "not_found"])(
    "passes the rejection %s on as its code word",
    async (code) => {
      setHostIpcForTests({
        invoke: async () => {
          throw code;
        },
      });
      for (const run of [() => storeRead(NAME), () => storeWrite(NAME, "{}")]) {
        const error = await run().catch((e: unknown) => e);
        expect(error).toBeInstanceOf(HostCallError);
        expect((error as HostCallError).code).toBe(code);
      }
    },
  );

  const badReplies: Array<[string, () => Promise<unknown>, unknown]> = [
    ["read answering bytes", () => storeRead(NAME), [123, 125]],
    ["read answering an object", () => storeRead(NAME), { text: "{}" }],
    ["write answering text", () => storeWrite(NAME, "{}"), "done"],
  ];
  it.each(badReplies)("refuses a reply of the wrong shape (%s)", async (_label, run, reply) => {
    setHostIpcForTests({ invoke: async () => reply });
    await expect(run()).rejects.toMatchObject({ name: "HostCallError", code: "host_unreachable" });
  });

  it("offers the commands as the library's byte channel", async () => {
    const { files } = fakeDisk();
    await hostStoreIo.write(NAME, "x");
    await expect(hostStoreIo.read(NAME)).resolves.toBe("x");
    expect([...files.keys()]).toEqual([NAME]);
  });
});
