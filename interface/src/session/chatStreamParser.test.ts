import { describe, expect, it } from "vitest";
import { CHAT_STREAM_BUFFER_MAX, createChatStreamParser } from "./chatStreamParser";

function readAll(pieces: string[]) {
  const parser = createChatStreamParser();
  const events = pieces.flatMap((piece) => parser.feed(piece));
  events.push(...parser.finish());
  return { events, rejected: parser.rejected, sawTerminal: parser.sawTerminal };
}

const STREAM = [
  ": keep-alive\n\n",
  'event: delta\ndata: {"text":"The tide "}\n\n',
  'event: delta\r\ndata: {"text":"turns — é"}\r\n\r\n',
  "event: delta\ndata: not json\n\n",
  'event: delta\ndata: {"text":\ndata: "two lines"}\n\n',
  'event:done\ndata:{"reply":"The tide turns"}\n\n',
  'event: delta\ndata: {"text":"late"}\n\n',
].join("");

describe("createChatStreamParser", () => {
  it("reads a whole stream", () => {
    expect(readAll([STREAM])).toEqual({
      events: [
        { event: "delta", data: { text: "The tide " } },
        { event: "delta", data: { text: "turns — é" } },
        { event: "delta", data: { text: "two lines" } },
        { event: "done", data: { reply: "The tide turns" } },
      ],
      rejected: 1,
      sawTerminal: true,
    });
  });

  it("gives identical events wherever the stream is split", () => {
    const whole = readAll([STREAM]);
    for (let at = 0; at <= STREAM.length; at += 1) {
      expect(readAll([STREAM.slice(0, at), STREAM.slice(at)]), `split at ${at}`).toEqual(whole);
    }
    expect(readAll([...STREAM])).toEqual(whole);
  });

  it("returns an event as soon as its block is complete", () => {
    const parser = createChatStreamParser();
    expect(parser.feed('event: delta\ndata: {"text":"a"}\n')).toEqual([]);
    expect(parser.feed("\n")).toEqual([{ event: "delta", data: { text: "a" } }]);
  });

  it.each<[string, string, number]>([
    ["a comment-only block is skipped without counting", ": one\n:two\n\n", 0],
    ["a block of blank lines is skipped without counting", " \n\n", 0],
    ["invalid JSON counts", "event: delta\ndata: {nope}\n\n", 1],
    ["no event name counts", 'data: {"text":"a"}\n\n', 1],
    ["no data line counts", "event: delta\n\n", 1],
    ["an unknown event counts", 'event: ping\ndata: {"text":"a"}\n\n', 1],
    ["data of the wrong shape counts", 'event: done\ndata: {"text":"a"}\n\n', 1],
  ])("%s", (_name, stream, rejected) => {
    expect(readAll([stream])).toEqual({ events: [], rejected, sawTerminal: false });
  });

  it("the last event name wins and unknown fields are ignored", () => {
    const stream = 'event: delta\nid: 4\nevent: error\nretry: 10\ndata: {"message":"boom"}\n\n';
    expect(readAll([stream]).events).toEqual([{ event: "error", data: { message: "boom" } }]);
  });

  it("drops every event after an error without counting", () => {
    const stream = 'event: error\ndata: {"message":"x"}\n\nevent: done\ndata: {"reply":"r"}\n\n';
    expect(readAll([stream])).toEqual({ events: [{ event: "error", data: { message: "x" } }], rejected: 0, sawTerminal: true });
  });

  it("finish drops a trailing partial block without counting", () => {
    expect(readAll(['event: delta\ndata: {"text":"a"}\n\nevent: delta\ndata: {"text":"b"}\n'])).toEqual({
      events: [{ event: "delta", data: { text: "a" } }],
      rejected: 0,
      sawTerminal: false,
    });
  });

  it("discards the buffer beyond 262,144 characters, complete blocks included", () => {
    const parser = createChatStreamParser();
    expect(parser.feed("x".repeat(CHAT_STREAM_BUFFER_MAX))).toEqual([]);
    expect(parser.rejected).toBe(0);
    expect(parser.feed("y")).toEqual([]);
    expect(parser.rejected).toBe(1);

    const withBlock = createChatStreamParser();
    const block = 'event: delta\ndata: {"text":"a"}\n\n';
    expect(withBlock.feed(block + "z".repeat(CHAT_STREAM_BUFFER_MAX - block.length + 1))).toEqual([]);
    expect(withBlock.rejected).toBe(1);
    expect(withBlock.feed('\n\nevent: delta\ndata: {"text":"after"}\n\n')).toEqual([{ event: "delta", data: { text: "after" } }]);
  });
});
