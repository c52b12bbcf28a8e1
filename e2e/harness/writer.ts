/// What a journey does and reads as the writer's application: open the real window under the
/// driver, sign in through the live session, reach the live engine, and read what is stored
/// (the keychain entry, the library file) on the journey's desktop.
import { mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { appBinary } from "./app";
import { run, type Desktop } from "./desktop";
import { start, waitFor } from "./processes";
import { elementCentre, type Driver, type Session } from "./webdriver";
import { clickAt, pressKey, theWindowTitled, windowOrigin } from "./x11";

export const KEYCHAIN_SERVICE = "com.lumeno.desktop";
export const KEYCHAIN_ACCOUNT = "lumeno.session_token@http://localhost:3022";

/// One run of the application under the driver. Ending the session closes the window and ends
/// the process; the next `openWindow` with the same driver is a restart over the same data
/// folders and keyring.
export async function openWindow(driver: Driver): Promise<Session> {
  const session = await driver.session(appBinary());
  await session.waitForReady();
  return session;
}

export type SessionMark = "signed-in" | "signed-out";

/// Waits for the screen the session gate shows.
export function waitForSession(session: Session, mark: SessionMark, ms = 30_000): Promise<true> {
  return waitFor(`the window to show ${mark}`, async () =>
    (await session.execute<boolean>("return document.querySelector(`[data-session='${arguments[0]}']`) !== null;", [mark])) ? true : undefined, ms);
}

/// Signs in with e-mail and password through the live session, as the sign-in form does.
export async function signIn(session: Session, email: string, password: string): Promise<void> {
  await waitFor("the session handle", async () =>
    (await session.execute<boolean>("return window.__lumenoTest.auth() !== null;")) ? true : undefined);
  await session.execute("return window.__lumenoTest.auth().signIn(arguments[0], arguments[1]);", [email, password]);
  await waitForSession(session, "signed-in");
}

/// Waits for the live engine to be ready.
export function waitForEngine(session: Session, ms = 30_000): Promise<true> {
  return waitFor("the engine to be ready", async () =>
    (await session.execute<string | null>("return window.__lumenoTest.engine()?.status ?? null;")) === "ready" ? true : undefined, ms);
}

/// The fields of a listed draft the journeys look at.
export interface ListedDraft {
  id: number | null;
  localId: string;
  title: string;
  /// The draft's words on this device, one line per block.
  words: string;
  serverRev: number | null;
  syncState: string;
  dirty: boolean;
  conflict: { server: string; mine: string } | null;
  serverGoneAt: string | null;
  keptAs: string | null;
}

/// The drafts the live engine lists, in library order.
export function listedDrafts(session: Session): Promise<ListedDraft[]> {
  return session.execute<ListedDraft[]>(`
    const engine = window.__lumenoTest.engine();
    if (engine === null) throw new Error("no engine");
    const inline = (node) => node.type === "text" ? node.text : node.type === "hard_break" ? "\\n" : (node.content ?? []).map(inline).join("");
    const text = (doc) => (doc.content ?? []).map(inline).join("\\n");
    return engine.documents.map((d) => ({
      id: d.id, localId: d.localId, title: d.title, words: text(d.contentJson), serverRev: d.serverRev,
      syncState: d.syncState, dirty: d.dirty, serverGoneAt: d.serverGoneAt ?? null, keptAs: d.keptAs ?? null,
      conflict: d.conflict === null ? null : { server: d.conflict.server.body, mine: text(d.conflict.mine.contentJson) },
    }));
  `);
}

/// Waits until a listed draft satisfies `test`, and gives it.
export function waitForDraft(session: Session, what: string, test: (d: ListedDraft) => boolean, ms = 30_000): Promise<ListedDraft> {
  return waitFor(what, async () => (await listedDrafts(session)).find(test), ms);
}

/// Creates a poem through the live engine and gives its local id.
export async function createPoem(session: Session): Promise<string> {
  return session.execute<string>(`
    const created = await window.__lumenoTest.engine().createDocument("poem");
    if (created === null) throw new Error("the engine refused to create a draft");
    return created.localId;
  `);
}

/// Creates a poem with `text` and waits until the service has it.
export async function syncedPoem(session: Session, text: string): Promise<{ localId: string; id: number }> {
  const localId = await createPoem(session);
  await write(session, localId, text);
  const synced = await waitForDraft(session, "the poem to reach the service", (d) => d.localId === localId && d.syncState === "synced" && d.words === text);
  return { localId, id: synced.id! };
}

/// Opens a draft on the desk by its address and waits until the editor shows `words`.
export async function openOnDesk(session: Session, localId: string, words: string): Promise<void> {
  await session.execute("window.location.hash = arguments[0];", [`#/desk/${localId}`]);
  await waitForPage(session, "the draft on the desk", "return document.querySelector('.ProseMirror')?.innerText.includes(arguments[0]) ?? false;", [words]);
}

/// In a window opened again, waits for the signed-in desk to reopen the draft open last, showing `words`.
export async function waitForReopenedDesk(session: Session, localId: string, words: string): Promise<void> {
  await waitForSession(session, "signed-in");
  await waitForEngine(session);
  await waitForPage(session, "the draft reopened", "return window.location.hash === arguments[0];", [`#/desk/${localId}`]);
  await waitForPage(session, "the reopened draft's words", "return document.querySelector('.ProseMirror')?.innerText.includes(arguments[0]) ?? false;", [words]);
}

/// Hands new words to the live engine for a draft, as the editor's commit does: one paragraph
/// per line. Unless told to wait, it returns once the engine has the change in hand, not once
/// it is stored, as when the writer closes the window straight after typing.
export function write(session: Session, localId: string, text: string, options: { wait?: boolean } = {}): Promise<void> {
  return session.execute(`
    const [localId, text, wait] = arguments;
    const content = text.split("\\n").map((line) => line === ""
      ? { type: "paragraph" }
      : { type: "paragraph", content: [{ type: "text", text: line }] });
    const edited = window.__lumenoTest.engine().edit(localId, { contentJson: { type: "doc", content } });
    if (!wait) {
      edited.catch((error) => console.error("the edit failed", error));
      return true;
    }
    return edited.then(() => true);
  `, [localId, text, options.wait ?? true]);
}

/// The page's own online and offline signals, as the web view sends them.
export function setPageOnline(session: Session, online: boolean): Promise<void> {
  return session.execute(`window.dispatchEvent(new Event(arguments[0] ? "online" : "offline"));`, [online]);
}

/// The session token in the journey's keychain, or null when there is none.
export async function keychainToken(desktop: Desktop): Promise<string | null> {
  const { code, stdout } = await run(desktop, "secret-tool", ["lookup", "service", KEYCHAIN_SERVICE, "account", KEYCHAIN_ACCOUNT]);
  return code === 0 && stdout !== "" ? stdout : null;
}

/// The text of the account library files in the journey's data folder.
export function libraryText(desktop: Desktop): string {
  const dir = join(desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop");
  let names: string[];
  try {
    names = readdirSync(dir);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return "";
    throw error;
  }
  return names.filter((n) => /^lumeno-desk-.*\.json$/.test(n)).map((n) => readFileSync(join(dir, n), "utf8")).join("\n");
}

/// Makes every later write of the library file fail: the file's name now belongs to a folder
/// with something in it, so the host's rename over it is refused. Gives the way back, as room
/// made on a full disk: the file as it was, which later writes replace again.
export function breakLibraryWrites(desktop: Desktop): () => void {
  const dir = join(desktop.env.XDG_DATA_HOME!, "com.lumeno.desktop");
  const name = readdirSync(dir).find((n) => /^lumeno-desk-.*\.json$/.test(n));
  if (name === undefined) throw new Error("no library file to break");
  renameSync(join(dir, name), join(dir, `${name}.kept`));
  mkdirSync(join(dir, name));
  writeFileSync(join(dir, name, "in-the-way"), "");
  return () => {
    rmSync(join(dir, name), { recursive: true });
    renameSync(join(dir, `${name}.kept`), join(dir, name));
  };
}

/// Another application's window on the journey's desktop, for the writer to switch to and back
/// from (focus changes need the window manager).
export function otherApplication(desktop: Desktop): Promise<string> {
  start("xmessage", "xmessage", ["-title", "Elsewhere", "another application"], { env: desktop.env });
  return theWindowTitled(desktop, "Elsewhere");
}

/// Clicks the page element matching `selector` with the real pointer, at its centre on the
/// screen (scrolled into view first).
export async function clickElement(desktop: Desktop, session: Session, selector: string): Promise<void> {
  const window = await theWindowTitled(desktop, "Lumeno");
  const centre = await elementCentre(session, selector, await windowOrigin(desktop, window));
  await clickAt(desktop, centre.x, centre.y);
}

/// Waits until `script` (a page function body) returns something other than null or false,
/// and gives it: what the writer sees, read while the window changes.
export function waitForPage<T>(session: Session, what: string, script: string, args: unknown[] = [], ms = 30_000): Promise<T> {
  return waitFor(what, async () => {
    const value = await session.execute<T | null | false>(script, args);
    return value === null || value === false ? undefined : (value as T);
  }, ms);
}

/// Opens quick open with its real key, Ctrl+K, and waits until its search field holds the focus.
export async function openQuickOpen(desktop: Desktop, session: Session): Promise<void> {
  await pressKey(desktop, "ctrl+k");
  await waitForPage(session, "quick open", "return document.activeElement?.tagName === 'INPUT' && document.activeElement.closest('[role=dialog]') !== null;");
}
