import { mkdirSync, readFileSync, statSync, symlinkSync, writeFileSync, lstatSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import type { DeskService } from "../dev/desk-service/src/service";
import { EXPORT_PATH } from "../interface/src/contract/paths";
import { DEMO, requests, startStandIn } from "./harness/deskService";
import { startDesktop, type Desktop } from "./harness/desktop";
import { callHook, type Outcome } from "./harness/page";
import { stopEverything, waitFor } from "./harness/processes";
import { reportFailure } from "./harness/failure";
import { Driver, type Session } from "./harness/webdriver";
import { clickElement, openWindow, waitForEngine, waitForPage } from "./harness/writer";

let desk: DeskService | null = null;
let desktop: Desktop | null = null;
let session: Session | null = null;

afterEach(async (context) => {
  try {
    if (context.task.result?.state === "fail") await reportFailure(session, context.task.name);
  } finally {
    session = null;
    await stopEverything();
    await desktop?.stop();
    desktop = null;
    await desk?.close();
    desk = null;
  }
});

/// The application on a desktop whose scripted save dialog answers `chosen(scratch)`: the
/// dialog's answer is read from the environment the driver hands the application.
async function openWithScriptedDialog(chosen: (scratch: string) => string): Promise<{ session: Session; answer: string }> {
  desk = await startStandIn();
  desktop = await startDesktop({ keyring: true });
  const answer = chosen(desktop.scratch);
  desktop.env.LUMENO_TEST_SAVE_DIALOG = answer;
  const driver = await Driver.start(desktop);
  session = await openWindow(driver);
  await waitFor("the session handle", async () => ((await session!.execute<boolean>("return window.__lumenoTest.auth() !== null;")) ? true : undefined));
  await session.execute("return window.__lumenoTest.auth().signIn(arguments[0], arguments[1]);", [DEMO.email, DEMO.password]);
  await waitFor("the session token", async () => ((await session!.execute<boolean>("return window.__lumenoTest.auth().getToken() !== null;")) ? true : undefined));
  return { session, answer };
}

function demoDraft(title: string): number {
  const found = desk!.control.drafts().find((d) => d.title === title);
  if (!found) throw new Error(`the stand-in has no draft "${title}"`);
  return found.id;
}

describe("exporting a draft through the real save dialog and file write", () => {
  it("saves the service's PDF where the dialog answered, and writes nowhere else", async () => {
    const { session, answer } = await openWithScriptedDialog((scratch) => {
      mkdirSync(join(scratch, "exports"), { recursive: true });
      return join(scratch, "exports", "heron.pdf");
    });
    const id = demoDraft("Heron at Low Tide");
    desk!.control.clearLog();

    const result = await callHook(session, "exportDraft", id, "Heron at Low Tide", "pdf");
    expect(result).toEqual({ kind: "saved", filename: "heron.pdf", folder: join(desktop!.scratch, "exports") });
    const saved = readFileSync(answer);
    expect(saved.subarray(0, 5).toString("latin1")).toBe("%PDF-");
    expect(statSync(answer).mode & 0o777).toBe(0o644);
    expect(requests(desk!, "GET", EXPORT_PATH).map((r) => r.status)).toEqual([200]);

    // A file larger than one posted message goes over the command channel, whole.
    const large = 300_000;
    expect(await callHook<Outcome<null>>(session, "writeExportBytes", answer, large)).toEqual({ ok: true, value: null });
    const written = readFileSync(answer);
    expect(written.length).toBe(large);
    expect([...written.subarray(0, 4)]).toEqual([0, 1, 2, 3]);
    expect(written[large - 1]).toBe((large - 1) % 251);

    // Any path the dialog did not return is refused, however it is spelt.
    const elsewhere = join(desktop!.scratch, "exports", "elsewhere.pdf");
    // Spelt by hand: join() would fold the climb away.
    const climbing = `${desktop!.scratch}/exports/../exports/heron.pdf`;
    for (const path of [elsewhere, climbing, join(desktop!.scratch, ".bashrc"), "heron.pdf"]) {
      expect(await callHook(session, "writeExportBytes", path, 4)).toEqual({ ok: false, code: "not_allowed" });
    }
    expect(() => statSync(elsewhere)).toThrow();
  });

  it("asks the service nothing when the writer cancels", async () => {
    const { session } = await openWithScriptedDialog(() => "cancel");
    const id = demoDraft("Heron at Low Tide");
    desk!.control.clearLog();
    expect(await callHook(session, "exportDraft", id, "Heron at Low Tide", "docx")).toEqual({ kind: "cancelled" });
    expect(requests(desk!, "GET", EXPORT_PATH)).toEqual([]);
  });

  it("replaces a link at the chosen path instead of writing through it", async () => {
    const { session, answer } = await openWithScriptedDialog((scratch) => {
      const victim = join(scratch, "victim.txt");
      writeFileSync(victim, "keep me");
      const chosen = join(scratch, "linked.docx");
      symlinkSync(victim, chosen);
      return chosen;
    });
    const id = demoDraft("Heron at Low Tide");
    expect(await callHook(session, "exportDraft", id, "Heron at Low Tide", "docx")).toEqual({ kind: "saved", filename: "linked.docx", folder: desktop!.scratch });
    expect(lstatSync(answer).isSymbolicLink()).toBe(false);
    expect(readFileSync(answer).subarray(0, 2).toString("latin1")).toBe("PK");
    expect(readFileSync(join(desktop!.scratch, "victim.txt"), "utf8")).toBe("keep me");
  });

  it("tells the writer the whole name of the file written and its folder, on the status line", async () => {
    const folder = ["exports", "harbour poems for the long winter", "second printing"];
    const { session, answer } = await openWithScriptedDialog((scratch) => {
      mkdirSync(join(scratch, ...folder), { recursive: true });
      return join(scratch, ...folder, "harbour-poems-for-the-long-winter-evenings.pdf");
    });
    await waitForEngine(session);
    const book = [...desk!.control.state.projects.values()].find((p) => p.title === "Harbour Poems")!;
    await session.execute("window.location.hash = arguments[0];", [`#/project/${book.id}`]);
    await waitForPage(session, "the book's export buttons", "return document.querySelector('.book-page__export button:not([disabled])') !== null;");
    await session.execute("[...document.querySelectorAll('.book-page__export button')].find((b) => b.textContent === 'PDF').setAttribute('data-journey', 'pdf');");
    await clickElement(desktop!, session, "[data-journey=pdf]");

    // The sentence is longer than the line is wide: the line takes two rows for it.
    const said = await waitForPage<{ text: string; cut: boolean; onScreen: boolean }>(session, "the export's sentence", `
      const line = document.querySelector(".status-line__said");
      if (line === null || !line.textContent.startsWith("Saved")) return null;
      const box = line.getBoundingClientRect();
      return { text: line.textContent, cut: line.scrollWidth > line.clientWidth + 1, onScreen: box.right <= window.innerWidth && box.bottom <= window.innerHeight };
    `);
    expect(said).toEqual({ text: `Saved harbour-poems-for-the-long-winter-evenings.pdf in ${join(desktop!.scratch, ...folder)}.`, cut: false, onScreen: true });
    expect(readFileSync(answer).subarray(0, 5).toString("latin1")).toBe("%PDF-");
  });
});
