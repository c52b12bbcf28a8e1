import { afterEach, describe, expect, it } from "vitest";

import { HostCallError, setHostIpcForTests } from "./bridge";
import { storeRead, storeReadInParts, storeStage, storeWrite, storeWritePieces } from "./libraryStore";
import { hostStoreIo } from "./pieceWrites";

interface Recorded {
  name: string;
  args: Record<string, unknown>;
}

/// A fake host that keeps files in a map, as the real one keeps them on disk, and hands a file
/// over in parts of `partSize` characters (its offsets count characters; the page only passes
/// them back). `beforePart` runs before each part after the first, to change the disk meanwhile.
function fakeDisk(files = new Map<string, string>(), partSize = 4, beforePart: () => void = () => {}) {
  const calls: Recorded[] = [];
  const versions = new Map<string, number>();
  const pieces: string[] = [];
  setHostIpcForTests({
    invoke: async (name, args) => {
      calls.push({ name, args });
      const file = args.name as string;
      if (name === "store_read") {
        const index = args.part as number;
        if (index > 0) beforePart();
        const text = files.get(file);
        const stamp = `v${versions.get(file) ?? 0}`;
        if (args.stamp !== undefined && args.stamp !== stamp) throw "store_changed";
        if (text === undefined) return null;
        const count = Math.max(1, Math.ceil(text.length / partSize));
        return `${JSON.stringify({ size: text.length, count, stamp })}\n${text.slice(index * partSize, (index + 1) * partSize)}`;
      }
      if (name === "store_write") {
        files.set(file, args.contents as string);
        versions.set(file, (versions.get(file) ?? 0) + 1);
        return null;
      }
      if (name === "store_stage") {
        pieces.push(args.text as string);
        return pieces.length - 1;
      }
      if (name === "store_write_pieces") {
        // A text among the ids is a new piece the write carries: held from then on, as staged.
        const carried: number[] = [];
        const ids = (args.pieces as Array<number | string>).map((entry) => {
          if (typeof entry === "number") return entry;
          carried.push(pieces.push(entry) - 1);
          return carried[carried.length - 1]!;
        });
        files.set(file, ids.map((id) => pieces[id]).join(""));
        versions.set(file, (versions.get(file) ?? 0) + 1);
        return carried;
      }
      throw "not_found";
    },
  });
  return { calls, files };
}

const NAME = "lumeno-desk-0123abcd-89ef4567.json";

afterEach(() => setHostIpcForTests(null));

describe("library store commands", () => {
  it("writes, and reads back in parts joined whole, by file name", async () => {
    const { calls, files } = fakeDisk();
    await expect(storeRead(NAME)).resolves.toBeNull();
    await expect(storeWrite(NAME, '{"v":"été"}')).resolves.toBeUndefined();
    await expect(storeRead(NAME)).resolves.toBe('{"v":"été"}');
    expect(files.get(NAME)).toBe('{"v":"été"}');
    expect(calls).toEqual([
      { name: "store_read", args: { name: NAME, part: 0 } },
      { name: "store_write", args: { name: NAME, contents: '{"v":"été"}' } },
      { name: "store_read", args: { name: NAME, part: 0 } },
      { name: "store_read", args: { name: NAME, part: 1, stamp: "v1" } },
      { name: "store_read", args: { name: NAME, part: 2, stamp: "v1" } },
    ]);
  });

  it("starts again when the file is replaced between parts, and never joins two versions", async () => {
    const files = new Map([[NAME, "aaaaaaaaaa"]]);
    let replacements = 1;
    fakeDisk(files, 4, () => {
      if (replacements === 0) return;
      replacements -= 1;
      void storeWrite(NAME, "bbbbbbbbbbbb");
    });
    await expect(storeRead(NAME)).resolves.toBe("bbbbbbbbbbbb");
  });

  it("asks for up to four parts ahead while the reader takes one, and hands the parts over in order", async () => {
    const { calls } = fakeDisk(new Map([[NAME, "aaaabbbbccccddddeeeeffffgggghh"]]));
    const taken: string[] = [];
    const askedWhileTaking: number[] = [];
    await expect(
      storeReadInParts(NAME, {
        part: async (text) => {
          taken.push(text);
          askedWhileTaking.push(calls.length);
        },
        restart: () => {
          throw new Error("the file was not replaced");
        },
      }),
    ).resolves.toBe(true);
    expect(taken).toEqual(["aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg", "hh"]);
    expect(askedWhileTaking).toEqual([5, 6, 7, 8, 8, 8, 8, 8]);
  });

  it("tells the reader to start again when the file is replaced between parts", async () => {
    let replaced = false;
    fakeDisk(new Map([[NAME, "aaaaaaaaaa"]]), 4, () => {
      if (replaced) return;
      replaced = true;
      void storeWrite(NAME, "bbbbbb");
    });
    const events: string[] = [];
    const found = await storeReadInParts(NAME, {
      part: async (text) => void events.push(text),
      restart: () => void events.push("restart"),
    });
    expect(found).toBe(true);
    expect(events).toEqual(["aaaa", "restart", "bbbb", "bb"]);
  });

  it("gives up when the file keeps being replaced, and tells the reader each time", async () => {
    let n = 0;
    fakeDisk(new Map([[NAME, "aaaaaaaaaa"]]), 4, () => void storeWrite(NAME, `c${(n += 1)}ccccccccc`));
    let restarts = 0;
    const read = storeReadInParts(NAME, { part: async () => {}, restart: () => void (restarts += 1) });
    await expect(read).rejects.toMatchObject({ name: "HostCallError", code: "store_changed" });
    expect(restarts).toBe(2);
  });

  it("stops when the reader refuses a part, and says a missing file is missing", async () => {
    const { calls } = fakeDisk(new Map([[NAME, "aaaabbbbccccdddd"]]));
    const refusal = new Error("unreadable");
    const reader = {
      part: async () => {
        throw refusal;
      },
      restart: () => {},
    };
    await expect(storeReadInParts(NAME, reader)).rejects.toBe(refusal);
    expect(calls).toHaveLength(4);
    await expect(storeReadInParts("lumeno-desk-00000000-00000000.json", reader)).resolves.toBe(false);
  });

  it("keeps empty text apart from a missing file", async () => {
    fakeDisk(new Map([[NAME, ""]]));
    await expect(storeRead(NAME)).resolves.toBe("");
  });

  it.each(["store_bad_name", "store_no_dir", "store_io", "store_changed", "invalid_argument", "not_found"])(
    "passes the rejection %s on as its code word",
    async (code) => {
      setHostIpcForTests({
        invoke: async () => {
          throw code;
        },
      });
      for (const run of [() => storeRead(NAME), () => storeWrite(NAME, "{}"), () => storeStage(NAME, "{}"), () => storeWritePieces(NAME, [1])]) {
        const error = await run().catch((e: unknown) => e);
        expect(error).toBeInstanceOf(HostCallError);
        expect((error as HostCallError).code).toBe(code);
      }
    },
  );

  const badReplies: Array<[string, () => Promise<unknown>, unknown]> = [
    ["read answering bytes", () => storeRead(NAME), [123, 125]],
    ["read answering an object", () => storeRead(NAME), { text: "{}", next: 2, size: 2, stamp: "v" }],
    ["read answering whole text", () => storeRead(NAME), "{}"],
    ["read answering a part without its stamp", () => storeRead(NAME), '{"count":1,"size":2}\n{}'],
    ["read answering a part of no parts", () => storeRead(NAME), '{"count":0,"size":0,"stamp":"v"}\n'],
    ["write answering text", () => storeWrite(NAME, "{}"), "done"],
    ["staging answering no id", () => storeStage(NAME, "{}"), null],
    ["staging answering a fraction", () => storeStage(NAME, "{}"), 1.5],
    ["staging answering text", () => storeStage(NAME, "{}"), "7"],
    ["piece write answering text", () => storeWritePieces(NAME, [1]), "done"],
    ["piece write answering no ids", () => storeWritePieces(NAME, [1, "{}"]), null],
    ["piece write answering an id too few", () => storeWritePieces(NAME, ["{", 1, "}"]), [7]],
    ["piece write answering an id too many", () => storeWritePieces(NAME, [1]), [7]],
    ["piece write answering a fraction", () => storeWritePieces(NAME, ["{}"]), [1.5]],
  ];
  it.each(badReplies)("refuses a reply of the wrong shape (%s)", async (_label, run, reply) => {
    setHostIpcForTests({ invoke: async () => reply });
    await expect(run()).rejects.toMatchObject({ name: "HostCallError", code: "host_unreachable" });
  });

  it("offers the commands as the library's byte channel, each small write one call carrying only its new pieces", async () => {
    const { calls, files } = fakeDisk();
    await hostStoreIo.write(NAME, ["{", '"a":1', "}"]);
    await expect(hostStoreIo.read(NAME)).resolves.toBe('{"a":1}');
    await hostStoreIo.write(NAME, ["{", '"a":2', "}"]);
    await expect(hostStoreIo.read(NAME)).resolves.toBe('{"a":2}');
    expect([...files.keys()]).toEqual([NAME]);
    const writes = calls.filter((c) => c.name !== "store_read");
    expect(writes).toEqual([
      { name: "store_write_pieces", args: { name: NAME, pieces: ["{", '"a":1', "}"] } },
      { name: "store_write_pieces", args: { name: NAME, pieces: [0, '"a":2', 2] } },
    ]);
  });
});
