import { createServer } from "node:http";
import { readFileSync, readdirSync, statSync, existsSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { run } from "./harness/desktop";
import { callHook, type Outcome } from "./harness/page";
import { sleep } from "./harness/processes";
import { closeServer, useScene } from "./harness/scene";
import type { Session } from "./harness/webdriver";
import { waitForSession } from "./harness/writer";

const SERVICE_ORIGIN = "http://localhost:3022";
const KEYCHAIN = ["service", "com.lumeno.desktop", "account", `lumeno.session_token@${SERVICE_ORIGIN}`];
const LIBRARY = "lumeno-desk-0000abcd-0000ef01.json";

const scene = useScene();

async function open(): Promise<Session> {
  return (await scene.open()).session;
}

const dataDir = () => join(scene.desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop");

describe("the token commands from the real page", () => {
  it("keep the token in the desktop's keychain under the service's entry, and clear it", async () => {
    const session = await open();
    const token = "tok-Ünïcode-and spaces-7f3a";
    expect(await callHook<Outcome<null>>(session, "tokenSet", SERVICE_ORIGIN, token)).toEqual({ ok: true, value: null });

    // The keychain itself, read by another program on the same bus, holds exactly the token.
    const lookup = await run(scene.desktop, "secret-tool", ["lookup", ...KEYCHAIN]);
    expect(lookup).toEqual({ code: 0, stdout: token });
    expect(await callHook(session, "tokenGet", SERVICE_ORIGIN)).toEqual({ ok: true, value: token });

    expect(await callHook(session, "tokenClear", SERVICE_ORIGIN)).toEqual({ ok: true, value: null });
    expect((await run(scene.desktop, "secret-tool", ["lookup", ...KEYCHAIN])).stdout).toBe("");
  });

  it("refuse an origin outside the allow-list and store nothing for it", async () => {
    const session = await open();
    for (const origin of ["http://localhost:3023", "https://localhost:3022", "http://evil.example"]) {
      expect(await callHook(session, "tokenSet", origin, "stolen")).toEqual({ ok: false, code: "invalid_origin" });
    }
    const search = await run(scene.desktop, "secret-tool", ["search", "--all", "service", "com.lumeno.desktop"]);
    expect(search.stdout).not.toContain("stolen");
  });
});

describe("the store commands from the real page", () => {
  it("leave a private file holding exactly the written bytes, also when the next version is shorter", async () => {
    const session = await open();
    const first = '{"documents":[{"title":"Ode — to a nightingale","body":"line one\\nline two ✓ 🌙"}]}\n'.repeat(200);
    const second = '{"documents":[]}';
    const file = join(dataDir(), LIBRARY);

    for (const text of [first, second]) {
      expect(await callHook(session, "storeWrite", LIBRARY, text)).toEqual({ ok: true, value: null });
      expect(readFileSync(file)).toEqual(Buffer.from(text, "utf8"));
      expect(statSync(file).mode & 0o777).toBe(0o600);
      expect(await callHook(session, "storeRead", LIBRARY)).toEqual({ ok: true, value: text });
    }
    expect(statSync(dataDir()).mode & 0o777).toBe(0o700);
  });

  it("write a file from staged pieces, handing over a piece the host holds only once", async () => {
    const session = await open();
    const file = join(dataDir(), LIBRARY);
    // Longer than one staging, with characters of two, three and four bytes across its cuts.
    const verse = "Ode — to a nightingale ✓ 🌙 é ";
    const big = verse.repeat(30_000);
    type Written = Outcome<null> & { staged: number };
    const write = (pieces: string[]) => callHook<Written>(session, "libraryWrite", LIBRARY, pieces);

    const first = ['{"a":"', big, '","b":"one"}'];
    expect(await write(first)).toEqual({ ok: true, value: null, staged: first.join("").length });
    expect(readFileSync(file)).toEqual(Buffer.from(first.join(""), "utf8"));
    expect(statSync(file).mode & 0o777).toBe(0o600);

    const second = ['{"a":"', big, '","b":"two"}'];
    expect(await write(second)).toEqual({ ok: true, value: null, staged: '","b":"two"}'.length });
    expect(readFileSync(file)).toEqual(Buffer.from(second.join(""), "utf8"));

    // A write naming a piece the host does not hold changes nothing and drops what it held,
    // the piece it carried too: the next write's first try, carrying only its changed piece, is
    // refused the same way, and its second hands the whole file over again and succeeds.
    expect(await callHook(session, "storeWritePieces", LIBRARY, [987_654_321, "{}"])).toEqual({ ok: false, code: "store_piece_unknown" });
    expect(readFileSync(file)).toEqual(Buffer.from(second.join(""), "utf8"));
    const changed = '","b":"three"}';
    const third = ['{"a":"', big, changed];
    expect(await write(third)).toEqual({ ok: true, value: null, staged: third.join("").length });
    expect(readFileSync(file)).toEqual(Buffer.from(third.join(""), "utf8"));
    expect(await callHook(session, "storeRead", LIBRARY)).toEqual({ ok: true, value: third.join("") });
  });

  it("refuse a name outside the library rule and write nothing", async () => {
    const session = await open();
    for (const name of ["../lumeno-desk-0000abcd-0000ef01.json", "lumeno-prefs.json", "lumeno-desk-0000ABCD-0000ef01.json"]) {
      expect(await callHook(session, "storeWrite", name, "{}")).toEqual({ ok: false, code: "store_bad_name" });
      expect(await callHook(session, "libraryWrite", name, ["{}"])).toEqual({ ok: false, code: "store_bad_name", staged: 0 });
    }
    // The page claimed the data folder as it started; the refused writes left nothing beside the lock.
    expect(readdirSync(dataDir())).toEqual(["lumeno.lock"]);
  });
});

describe("the window keeps to the embedded document", () => {
  /// A loopback server that records every request: a refused navigation never reaches it.
  async function recordingServer(): Promise<{ url: string; requests: string[] }> {
    const requests: string[] = [];
    const server = createServer((request, response) => {
      requests.push(request.url ?? "");
      response.end("<html><body>elsewhere</body></html>");
    });
    scene.onTeardown(() => closeServer(server));
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    const address = server.address();
    if (!address || typeof address !== "object") throw new Error("no address");
    return { url: `http://127.0.0.1:${address.port}/`, requests };
  }

  it("refuses a navigation to another origin, by location, link or new window", async () => {
    const session = await open();
    const elsewhere = await recordingServer();
    // The gate mounts the screens once the data folder is claimed, and they set the address's
    // route; read it once they show, or the route's own change looks like a navigation.
    await waitForSession(session, "signed-out");
    const before = await session.url();
    await session.execute(
      `window.__kept = true;
       const link = document.createElement("a");
       link.href = arguments[0] + "link";
       document.body.append(link);
       link.click();
       window.open(arguments[0] + "window");
       location.href = arguments[0] + "location";`,
      [elsewhere.url],
    );
    // A refusal has no event to wait for; the grace below is far longer than a loopback
    // round trip, which is all an allowed navigation would need to reach the server.
    await sleep(1_500);
    expect(elsewhere.requests).toEqual([]);
    expect(await session.url()).toBe(before);
    expect(await session.execute("return window.__kept === true && window.__lumenoTest !== undefined;")).toBe(true);
  });

  it("gives a frame that is not the embedded document no bridge, and refuses its direct messages", async () => {
    const session = await open();
    const frame = await session.execute<{ bridge: boolean; handler: boolean; reply: string }>(
      `const frame = document.createElement("iframe");
       document.body.append(frame);
       const inner = frame.contentWindow;
       const handler = inner.webkit?.messageHandlers?.lumeno;
       const reply = handler
         ? await handler.postMessage({ key: "guessed", name: "store_write", args: { name: arguments[0], contents: "{}" } })
             .then((value) => "answered " + JSON.stringify(value), (error) => "refused " + String(error?.message ?? error))
         : "no handler";
       return { bridge: inner.__LUMENO_IPC__ !== undefined, handler: handler !== undefined, reply };`,
      [LIBRARY],
    );
    // The frame can reach the message handler, but without the embedded document's key the
    // host refuses before any command runs.
    expect(frame).toEqual({ bridge: false, handler: true, reply: "refused not_allowed" });
    expect(existsSync(join(dataDir(), LIBRARY))).toBe(false);

    // The same holds for a whole page that is not ours in the window itself: the driver may
    // show a blank page, which gets no bridge either.
    await session.navigate("about:blank");
    expect(await session.url()).toBe("about:blank");
    const blank = await session.execute<{ bridge: boolean; reply: string }>(
      `const handler = window.webkit?.messageHandlers?.lumeno;
       const reply = handler
         ? await handler.postMessage({ key: "guessed", name: "store_write", args: { name: arguments[0], contents: "{}" } })
             .then((value) => "answered " + JSON.stringify(value), (error) => "refused " + String(error?.message ?? error))
         : "no handler";
       return { bridge: window.__LUMENO_IPC__ !== undefined, reply };`,
      [LIBRARY],
    );
    expect(blank).toEqual({ bridge: false, reply: "refused not_allowed" });
    expect(existsSync(join(dataDir(), LIBRARY))).toBe(false);
  });
});
