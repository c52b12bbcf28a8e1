import { describe, expect, it } from "vitest";
import { createJsonFileCache, type StoreIo } from "./jsonFile";

/// A host whose writes settle only when the test says, recording what each write carried.
function heldIo(text: string | null) {
  const writes: { contents: string; settle(ok: boolean): void }[] = [];
  let reads = 0;
  let failReads = 0;
  const io: StoreIo = {
    read: async () => {
      reads += 1;
      if (failReads > 0) {
        failReads -= 1;
        throw "store_io";
      }
      return text;
    },
    write: (_name, pieces) =>
      new Promise<void>((resolve, reject) =>
        writes.push({ contents: pieces.join(""), settle: (ok) => (ok ? resolve() : reject("store_io")) }),
      ),
  };
  return { io, writes, reads: () => reads, failNextRead: () => (failReads += 1) };
}

const flushMicrotasks = () => new Promise<void>((resolve) => setImmediate(resolve));

describe("JsonFile", () => {
  it("writes one snapshot at a time, in call order, each as the data stood at its call", async () => {
    const host = heldIo(null);
    const file = await createJsonFileCache(host.io)("f");
    file.set("a", 1);
    const first = file.save();
    file.set("a", 2);
    const second = file.save();
    await flushMicrotasks();
    expect(host.writes.map((w) => w.contents)).toEqual(['{"a":1}']);
    host.writes[0]?.settle(false);
    await expect(first).rejects.toBe("store_io");
    await flushMicrotasks();
    expect(host.writes.map((w) => w.contents)).toEqual(['{"a":1}', '{"a":2}']);
    host.writes[1]?.settle(true);
    await expect(second).resolves.toBeUndefined();
  });

  it("writes a key stored as text as given, keeps the other keys where they stood, and reads the text back as its value", async () => {
    const host = heldIo('{"k":{"n":1},"z":[2]}');
    const file = await createJsonFileCache(host.io)("f");
    file.setText("k", '{"n":2,"s":"a\\"b"}');
    file.set("added", { m: 3 });
    void file.save();
    await flushMicrotasks();
    expect(host.writes.map((w) => w.contents)).toEqual(['{"k":{"n":2,"s":"a\\"b"},"z":[2],"added":{"m":3}}']);
    expect(file.get("k")).toEqual({ n: 2, s: 'a"b' });
    expect(file.get("absent")).toBeUndefined();
  });

  it("writes the keys it did not change with the texts the file held, and reads an object's entries with theirs", async () => {
    const host = heldIo('{ "k" : { "a" : 1, "b":"\\u00e9" }, "z":[2, 3] }');
    const file = await createJsonFileCache(host.io)("f");
    expect([...file.entriesAsRead("k")!].map(([key, entry]) => [key, entry.value, entry.text])).toEqual([
      ["a", 1, '"a" : 1'],
      ["b", "é", '"b":"\\u00e9"'],
    ]);
    expect(file.get("k")).toEqual({ a: 1, b: "é" });
    expect(file.entriesAsRead("z")).toBeUndefined();
    file.set("added", 4);
    void file.save();
    await flushMicrotasks();
    expect(host.writes.map((w) => w.contents)).toEqual(['{"k":{"a" : 1,"b":"\\u00e9"},"z":[2, 3],"added":4}']);
    file.setText("k", "{}");
    expect(file.entriesAsRead("k")).toBeUndefined();
  });

  it("parses the text as the channel hands it over, and starts again when the file was replaced meanwhile", async () => {
    const io: StoreIo = {
      read: async () => {
        throw new Error("read whole");
      },
      readInParts: async (_name, reader) => {
        await reader.part('{"a":{"x":');
        reader.restart();
        for (const part of ['{"b":{"y"', ':2},"c":', '"\u00e9"}']) await reader.part(part);
        return true;
      },
      write: async () => {},
    };
    const file = await createJsonFileCache(io)("f");
    expect(file.get("a")).toBeUndefined();
    expect(file.get("b")).toEqual({ y: 2 });
    expect(file.get("c")).toBe("é");
    const missing: StoreIo = { ...io, readInParts: async () => false };
    expect((await createJsonFileCache(missing)("f")).get("b")).toBeUndefined();
  });

  it("shares one read per name, and forgets a failed read so the next open reads again", async () => {
    const host = heldIo("{}");
    const open = createJsonFileCache(host.io);
    host.failNextRead();
    await expect(open("f")).rejects.toBe("store_io");
    const [a, b] = await Promise.all([open("f"), open("f")]);
    expect(a).toBe(b);
    expect(host.reads()).toBe(2);
  });
});
