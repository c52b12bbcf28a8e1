/// A small W3C WebDriver client for WebKitWebDriver, enough to read and script the page: the
/// driver of this WebKitGTK build sends no input, so there is nothing here for input.
import { createServer } from "node:net";
import type { Desktop } from "./desktop";
import { start, waitFor, type FinalError, type Started } from "./processes";

export class WebDriverError extends Error implements FinalError {
  /// The session has ended (its browser went, or the driver gave the page up as crashed or
  /// hung): nothing sent to it will ever be answered.
  readonly final: boolean;

  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
    this.name = "WebDriverError";
    this.final = error === "invalid session id";
  }
}

/// A free loopback port: the kernel picks one, we release it for the driver.
function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => (typeof address === "object" && address ? resolve(address.port) : reject(new Error("no port"))));
    });
  });
}

async function request(base: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = (text ? JSON.parse(text) : {}) as { value?: unknown };
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok || (value && typeof value === "object" && "error" in value && value.error)) {
    throw new WebDriverError(value?.error ?? `http ${response.status}`, value?.message ?? text);
  }
  return parsed.value;
}

export class Driver {
  private constructor(
    readonly process: Started,
    readonly base: string,
  ) {}

  /// Starts WebKitWebDriver on the desktop, so the application it launches inherits the display
  /// and the private bus.
  static async start(desktop: Desktop): Promise<Driver> {
    const port = await freePort();
    const process = start("WebKitWebDriver", "WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { env: desktop.env });
    const driver = new Driver(process, `http://127.0.0.1:${port}`);
    await waitFor("WebKitWebDriver", async () => {
      if (!process.running) throw new Error(`WebKitWebDriver exited: ${process.stderr}`);
      const status = (await request(driver.base, "GET", "/status")) as { ready?: boolean };
      return status.ready ? true : undefined;
    }, 30_000);
    return driver;
  }

  /// Launches the application under automation, with `args` after "--automation", and opens a
  /// session on its window.
  async session(binary: string, args: string[] = []): Promise<Session> {
    const value = (await request(this.base, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } } },
    })) as { sessionId: string };
    return new Session(this.base, value.sessionId);
  }

  stop(): Promise<void> {
    return this.process.stop();
  }
}

export class Session {
  constructor(
    private readonly base: string,
    readonly id: string,
  ) {}

  private call(method: string, path: string, body?: unknown): Promise<unknown> {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  /// Runs `script` as a function body in the page; a returned promise is awaited.
  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call("POST", "/execute/sync", { script, args }) as Promise<T>;
  }

  /// Runs `script` with a callback as its last argument; the result is what it passes back.
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.call("POST", "/execute/async", { script, args }) as Promise<T>;
  }

  /// Asks the driver to load `url` in the window.
  async navigate(url: string): Promise<void> {
    await this.call("POST", "/url", { url });
  }

  title(): Promise<string> {
    return this.call("GET", "/title") as Promise<string>;
  }

  url(): Promise<string> {
    return this.call("GET", "/url") as Promise<string>;
  }

  /// A PNG of the window's page.
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.call("GET", "/screenshot")) as string, "base64");
  }

  /// Ends the session; the application closes its window and exits.
  async delete(): Promise<void> {
    await request(this.base, "DELETE", `/session/${this.id}`);
  }

  /// Waits for the interface's own ready mark: the load event comes before the interface boots.
  waitForReady(ms = 60_000): Promise<true> {
    return waitFor("the interface to be ready", async () =>
      (await this.execute<boolean>("return document.documentElement.dataset.ready === 'true';")) ? true : undefined, ms, 250);
  }
}

/// Where on the screen the centre of the page element matching `selector` is, given the origin
/// of the window that shows the page. The page starts below whatever the window draws above it
/// (a client-side title bar), which is the difference of the window's outer and inner heights.
export async function elementCentre(session: Session, selector: string, windowOrigin: { x: number; y: number }): Promise<{ x: number; y: number }> {
  const box = await session.execute<{ x: number; y: number; width: number; height: number; top: number; left: number } | null>(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     el.scrollIntoView({ block: "center", inline: "center" });
     const r = el.getBoundingClientRect();
     return { x: r.x, y: r.y, width: r.width, height: r.height,
              top: window.outerHeight - window.innerHeight, left: window.outerWidth - window.innerWidth };`,
    [selector],
  );
  if (!box) throw new Error(`no element matches ${selector}`);
  return {
    x: Math.round(windowOrigin.x + box.left / 2 + box.x + box.width / 2),
    y: Math.round(windowOrigin.y + box.top + box.y + box.height / 2),
  };
}
