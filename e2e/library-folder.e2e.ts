/// The writer's data folder as other sessions and other disks see it: a second session of the
/// application on the same folder is told the library is open elsewhere and writes nothing, the
/// first one's lock goes with it when it is killed, and a folder moved to another disk behind a
/// link keeps the library and the preferences.
import { lstatSync, mkdirSync, readFileSync, readdirSync, symlinkSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { startDesktop, type Desktop } from "./harness/desktop";
import { Journey } from "./harness/journey";
import { groupMembers, readProcFile, waitFor } from "./harness/processes";
import { Driver, type Session } from "./harness/webdriver";
import { libraryText, openOnDesk, openWindow, signIn, syncedPoem, waitForDraft, waitForEngine, waitForReopenedDesk, waitForSession, write } from "./harness/writer";
import { DEMO } from "./harness/deskService";

const APP_FOLDER = "com.lumeno.desktop";
const PREFS_FILE = "lumeno-prefs.json";

let journey: Journey | null = null;
let elsewhere: Desktop | null = null;

afterEach(async (context) => {
  try {
    await journey?.stop(context.task.result?.state === "fail" ? context.task.name : null);
  } finally {
    await elsewhere?.stop();
    journey = null;
    elsewhere = null;
  }
});

/// The words of the full-window notice a locked-out window shows, or null while there is none.
const lockedNotice = (session: Session) =>
  session.execute<string | null>("return document.querySelector('.library-locked')?.textContent ?? null;");

/// The application process the driver launched, for the writer's machine to kill.
function appProcess(driver: Driver): number {
  const pid = groupMembers(driver.process.pid).find((member) => (readProcFile(member, "comm") ?? "").trim() === "lumeno");
  if (pid === undefined) throw new Error("no application process under the driver");
  return pid;
}

function readOrEmpty(file: string): string {
  try {
    return readFileSync(file, "utf8");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return "";
    throw error;
  }
}

describe("a second session on the same data folder", () => {
  it("is told the library is open in another session, writes nothing, and opens once the first is killed", async () => {
    journey = await Journey.start();
    const first = await journey.openSignedIn();
    const poem = await syncedPoem(first, "Lamps along the quay");
    const folder = join(journey.desktop.env.XDG_DATA_HOME!, APP_FOLDER);

    // Another login of the same writer: its own display, bus and keyring, so the single-instance
    // guard on the bus never sees the first window; the same data folder.
    elsewhere = await startDesktop({ keyring: true });
    elsewhere.env.XDG_DATA_HOME = journey.desktop.env.XDG_DATA_HOME;
    const otherDriver = await Driver.start(elsewhere);
    let second = await openWindow(otherDriver);
    const notice = await waitFor("the notice in the second window", async () => (await lockedNotice(second)) ?? undefined);
    expect(notice).toContain("open in another session");
    expect(await second.execute<boolean>("return document.querySelector('[data-session]') !== null;")).toBe(false);

    // The first window goes on writing; what it stores is what the file holds, untouched by the
    // second window, which read and wrote nothing.
    const words = "Lamps along the quay\nand one boat out";
    await write(first, poem.localId, words);
    await waitForDraft(first, "the new line synced", (d) => d.localId === poem.localId && d.words === words && d.syncState === "synced");
    const stored = libraryText(journey.desktop);
    const prefs = readOrEmpty(join(folder, PREFS_FILE));
    expect(stored).toContain("and one boat out");
    await second.delete();
    expect(libraryText(journey.desktop)).toBe(stored);
    expect(readOrEmpty(join(folder, PREFS_FILE))).toBe(prefs);

    // The first instance dies without a word; the kernel drops its lock, and the next start
    // elsewhere opens the library with the first one's words.
    const pid = appProcess(journey.driver);
    process.kill(pid, "SIGKILL");
    await waitFor("the killed instance to go", async () => (readProcFile(pid, "stat") === null ? true : undefined));
    second = await openWindow(otherDriver);
    await waitForSession(second, "signed-out");
    expect(await lockedNotice(second)).toBeNull();
    await signIn(second, DEMO.email, DEMO.password);
    await waitForEngine(second);
    await waitForDraft(second, "the first window's words", (d) => d.localId === poem.localId && d.words === words);
    await second.delete();
  });
});

describe("a data folder moved to another disk behind a link", () => {
  it("keeps the library and the preferences through a close and a reopen", async () => {
    journey = await Journey.start();
    const moved = join(journey.desktop.scratch, "other-disk", APP_FOLDER);
    mkdirSync(moved, { recursive: true, mode: 0o700 });
    const link = join(journey.desktop.env.XDG_DATA_HOME!, APP_FOLDER);
    symlinkSync(moved, link);

    let session = await journey.openSignedIn();
    const { localId } = await syncedPoem(session, "Harbour at dusk");
    await openOnDesk(session, localId, "Harbour at dusk");
    await waitFor("the open draft remembered", async () => (readOrEmpty(join(moved, PREFS_FILE)).includes(localId) ? true : undefined));

    await journey.close();
    session = await journey.open();
    // The preferences were read back: the desk reopens the draft open last.
    await waitForReopenedDesk(session, localId, "Harbour at dusk");

    expect(lstatSync(link).isSymbolicLink()).toBe(true);
    expect(readdirSync(moved).filter((name) => /^lumeno-desk-.*\.json$/.test(name))).toHaveLength(1);
    expect(libraryText(journey.desktop)).toContain("Harbour at dusk");
  });
});
