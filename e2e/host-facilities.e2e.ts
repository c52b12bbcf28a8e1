import { createServer, type ServerResponse } from "node:http";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { appBinary } from "./harness/app";
import { run } from "./harness/desktop";
import { callHook } from "./harness/page";
import { groupMembers, start, waitFor } from "./harness/processes";
import { closeServer, useScene } from "./harness/scene";
import { windowsTitled } from "./harness/x11";

// The development build lets the page's HTTP reach the service origin only.
const SERVICE_PORT = 3022;

const scene = useScene();

/// A reply on the service port whose pieces go out one at a time, each when the journey says.
async function steppedServer(): Promise<{ next(text: string): void; end(): void }> {
  let reply: ServerResponse | null = null;
  const server = createServer((request, response) => {
    if (request.url !== "/stream") {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": "text/plain; charset=utf-8" });
    response.flushHeaders();
    reply = response;
  });
  // Another journey's service may still hold the port for a moment; wait for it to go.
  await waitFor(`port ${SERVICE_PORT} to be free`, () =>
    new Promise<true | undefined>((resolve, reject) => {
      const refused = (error: NodeJS.ErrnoException) => {
        server.removeAllListeners("listening");
        if (error.code === "EADDRINUSE") resolve(undefined);
        else reject(error);
      };
      server.once("error", refused);
      server.listen(SERVICE_PORT, "127.0.0.1", () => {
        server.off("error", refused);
        resolve(true);
      });
    }), 120_000, 500);
  scene.onTeardown(() => closeServer(server));
  const open = () => {
    if (!reply) throw new Error("the page has not asked for the stream");
    return reply;
  };
  return { next: (text) => void open().write(text), end: () => void open().end() };
}

describe("the fetch-shaped function in the real page", () => {
  it("reads a streamed reply piece by piece, each before the next is sent", async () => {
    await scene.startDesktop({ keyring: true });
    const stream = await steppedServer();
    const { session } = await scene.open();

    const head = await callHook(session, "openStream", `http://localhost:${SERVICE_PORT}/stream`);
    expect(head).toEqual({ status: 200, contentType: "text/plain; charset=utf-8" });

    // Each piece is read while the server still holds the rest of the reply back.
    for (const piece of ["first piece — ", "second piece ✓ ", "third"]) {
      stream.next(piece);
      expect(await callHook(session, "readStreamChunk")).toEqual({ done: false, text: piece });
    }
    stream.end();
    expect(await callHook(session, "readStreamChunk")).toEqual({ done: true, text: "" });
  });
});

describe("a lumeno: link opened on the desktop while the application runs", () => {
  it("reaches the page's listener as that one URL and opens nothing else", async () => {
    const desktop = await scene.startDesktop({ keyring: true });
    const installed = await run(desktop, "bash", [join(import.meta.dirname, "..", "scripts", "install-desktop-entry.sh"), appBinary()]);
    expect(installed.code).toBe(0);
    // Driven, but keeping the single-instance guard, so the link's launch is forwarded here.
    const { session } = await scene.open(["--automation-unique"]);
    await session.execute("window.__kept = true;");
    await callHook(session, "watchDeepLinks");

    const link = "lumeno://auth/callback?code=x";
    // As on a GNOME desktop, where xdg-open hands the link to GLib's launcher. (Without a
    // desktop named, Debian 12's xdg-open cannot run an entry whose Exec path is quoted.)
    const opener = start("xdg-open", "xdg-open", [link], { env: { ...desktop.env, XDG_CURRENT_DESKTOP: "GNOME" } });
    expect((await opener.exitWithin(30_000)).code).toBe(0);

    const received = await waitFor("the link to reach the page", async () => {
      const links = await callHook<string[][]>(session, "deepLinksReceived");
      return links.length > 0 ? links : undefined;
    });
    expect(received).toEqual([[link]]);
    // The launch the link started handed over and ended by itself.
    await waitFor("the forwarded launch to end", async () => (groupMembers(opener.pid).length === 0 ? true : undefined), 20_000);
    // The forwarded launch opened no window of its own and did not reload the page.
    expect(await windowsTitled(desktop, "Lumeno")).toHaveLength(1);
    expect(await session.execute("return window.__kept === true;")).toBe(true);
    expect(await callHook(session, "deepLinksReceived")).toEqual([[link]]);
  });

  it("takes a link from a launch that has no display, as from a terminal without one", async () => {
    const desktop = await scene.startDesktop({ keyring: true });
    const { session } = await scene.open(["--automation-unique"]);
    await callHook(session, "watchDeepLinks");

    // Only the instance that opens the window needs a display; this launch only hands over.
    const headless = { ...desktop.env };
    delete headless.DISPLAY;
    delete headless.WAYLAND_DISPLAY;
    const link = "lumeno://auth/callback?code=headless";
    const launch = start("lumeno", appBinary(), [link], { env: headless });
    expect(await launch.exitWithin(30_000)).toEqual({ code: 0, signal: null });

    const received = await waitFor("the link to reach the page", async () => {
      const links = await callHook<string[][]>(session, "deepLinksReceived");
      return links.length > 0 ? links : undefined;
    });
    expect(received).toEqual([[link]]);
    expect(await windowsTitled(desktop, "Lumeno")).toHaveLength(1);
  });

  it("keeps running when a second launch hands over a link that is not text, and still takes the next link", async () => {
    const desktop = await scene.startDesktop({ keyring: true });
    const { session } = await scene.open(["--automation-unique"]);
    await session.execute("window.__kept = true;");
    await callHook(session, "watchDeepLinks");

    // Any local program can do this; bash's $'…' passes the byte 0xff as it is.
    const hostile = start("lumeno", "bash", ["-c", `exec "$0" $'lumeno://auth/callback?code=\\xff'`, appBinary()], { env: desktop.env });
    expect((await hostile.exitWithin(30_000)).code).toBe(0);
    const link = "lumeno://auth/callback?code=after";
    const next = start("lumeno", appBinary(), [link], { env: desktop.env });
    expect((await next.exitWithin(30_000)).code).toBe(0);

    const received = await waitFor("the next link to reach the page", async () => {
      const links = await callHook<string[][]>(session, "deepLinksReceived");
      return links.length > 0 ? links : undefined;
    });
    // The link that was not text never reached the page; the running instance and its page
    // lived on.
    expect(received).toEqual([[link]]);
    expect(await session.execute("return window.__kept === true;")).toBe(true);
    expect(await windowsTitled(desktop, "Lumeno")).toHaveLength(1);
  });
});
