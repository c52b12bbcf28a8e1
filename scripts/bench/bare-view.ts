/// The library benches' baseline: a bare web view (`lumeno_bare_view`, built beside the
/// application under test when first asked for) that loads the same interface bundle the
/// application embeds — its document's stylesheet and faces, and its script module fetched and
/// compiled but not run — then reads the same library file with a plain fetch, parses it, draws
/// the largest draft's words into a focused editable element and puts the caret in them. Nothing
/// of the application takes part: no bridge, no store, no engine, no React. Held open, it goes
/// on holding the parsed library and commits what is typed into the draft as the editor does
/// (400 ms after the last key, at most 2 s after the first), each commit the whole library
/// serialised and written through the bare view.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import type { Desktop } from "../../e2e/harness/desktop";
import { start, waitFor, type Started } from "../../e2e/harness/processes";
import { appBinary } from "../../e2e/harness/app";
import { processStartedAt } from "./launch-clock";

/// What the bare view reports, in the page's milliseconds unless said otherwise.
export interface BareOpen {
  /// Process start → the first frame showing the draft's words with the caret in them, wall clock.
  caret: number;
  /// Process start → the page's first frame, wall clock.
  firstFrame: number;
  /// Process start → the first frame once the bundle's document, stylesheet, faces and script
  /// have loaded, wall clock.
  bundleFrame: number;
  /// The fetch of the file's whole text.
  read: number;
  /// `JSON.parse` of it.
  parse: number;
  /// The longest gap between two ticks of a 10 ms timer from the start of the read until the
  /// parse has ended, and from the first frame until the caret's frame.
  readTask: number;
  caretTask: number;
}

/// How long a bare open may take before it is given up.
const BARE_MS = 600_000;

let built: string | null = null;

/// The bare view's executable, built in the application's own build folder the first time.
function bareViewBinary(): string {
  if (built !== null) return built;
  const buildDir = dirname(appBinary());
  const made = spawnSync("cmake", ["--build", buildDir, "--target", "lumeno_bare_view"], { encoding: "utf8" });
  if (made.status !== 0) throw new Error(`building lumeno_bare_view failed: ${made.stdout}${made.stderr}`);
  built = join(buildDir, "src", "shell", "lumeno_bare_view");
  return built;
}

/// The folder of the bundle the application under test embeds.
const bundleDir = () => join(dirname(appBinary()), "interface-dist");

/// What the bare page does once the caret shows: reports the open and ends, or reports it and
/// holds the library, committing what is typed.
type BareMode = "open" | "hold";

/// The page the bare view opens: the bundle's own document with its script module preloaded
/// instead of run, and the bare reader after it.
function bareDocument(largest: string, mode: BareMode): string {
  const index = readFileSync(join(bundleDir(), "index.html"), "utf8");
  const entry = /<script type="module" crossorigin src="([^"]+)"><\/script>/.exec(index);
  if (entry === null) throw new Error("the bundle's document names no script module");
  const preload = `<link rel="modulepreload" crossorigin href="${entry[1]}">`;
  const reader = `<script type="module">${BARE_READER}</script>`;
  const named = `<script>const LARGEST = ${JSON.stringify(largest)}; const HOLD = ${mode === "hold"};</script>`;
  return index.replace(entry[0], preload).replace("</body>", `${named}${reader}</body>`);
}

/// Runs in the bare page. The caret's test is the application's own (a focused editor, a
/// collapsed selection in its words, the window holding the focus).
const BARE_READER = `
const post = (message) => window.webkit.messageHandlers.bare.postMessage(message);
const frames = [];
const ticks = [];
setInterval(() => ticks.push(performance.now()), 10);
const longestGap = (times, from, to) => {
  let longest = 0;
  for (let i = 1; i < times.length; i++) {
    if (times[i] < from) continue;
    if (times[i - 1] > to) break;
    longest = Math.max(longest, times[i] - times[i - 1]);
  }
  return longest;
};
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const onFrame = (at) => { frames.push(at); requestAnimationFrame(onFrame); };
requestAnimationFrame(onFrame);
const textOf = (node) => node.text ?? (node.content ?? []).map(textOf).join("");
const caretInWords = (editor) => {
  const selection = document.getSelection();
  return document.hasFocus() && editor.contains(document.activeElement) && selection !== null && selection.isCollapsed
    && selection.anchorNode !== null && editor.contains(selection.anchorNode) && editor.textContent !== "";
};
try {
  if (document.readyState !== "complete") await new Promise((resolve) => addEventListener("load", resolve, { once: true }));
  const bundleFrame = await nextFrame();
  const readFrom = performance.now();
  const text = await (await fetch("/library.json")).text();
  const readTo = performance.now();
  const library = JSON.parse(text);
  const parseTo = performance.now();
  const draft = library.documents[LARGEST];
  const body = document.createElement("main");
  body.className = "writing__body";
  const editor = document.createElement("div");
  editor.className = "ProseMirror";
  editor.contentEditable = "true";
  for (const block of draft.contentJson.content) {
    const p = document.createElement("p");
    p.textContent = textOf(block);
    editor.append(p);
  }
  body.append(editor);
  document.getElementById("root").replaceChildren(body);
  editor.focus();
  document.getSelection().collapse(editor.lastChild.firstChild, editor.lastChild.textContent.length);
  let caret = await nextFrame();
  while (!caretInWords(editor)) caret = await nextFrame();
  await nextFrame();
  post({
    done: !HOLD, origin: performance.timeOrigin, firstFrame: frames[0], bundleFrame, caret,
    read: readTo - readFrom, parse: parseTo - readTo,
    readTask: longestGap(ticks, readFrom, parseTo), caretTask: longestGap(ticks, frames[0], caret),
  });
  if (HOLD) {
    let timer = null;
    let firstChange = null;
    let commits = 0;
    const commit = async () => {
      timer = null;
      firstChange = null;
      draft.contentJson = { type: "doc", content: [...editor.children].map((p) => ({ type: "paragraph", content: [{ type: "text", text: p.textContent }] })) };
      draft.editedAt = new Date().toISOString();
      const reply = await fetch("/library.json", { method: "POST", body: JSON.stringify(library) });
      if (!reply.ok) throw new Error("the write answered " + reply.status);
      post({ commit: ++commits });
    };
    editor.addEventListener("input", () => {
      const now = performance.now();
      firstChange ??= now;
      clearTimeout(timer);
      timer = setTimeout(() => commit().catch((error) => post({ done: true, error: String(error) })), Math.max(0, Math.min(400, firstChange + 2000 - now)));
    });
  }
} catch (error) {
  post({ done: true, error: String(error && error.stack || error) });
}
`;

interface BareReport {
  origin: number;
  firstFrame: number;
  bundleFrame: number;
  caret: number;
  read: number;
  parse: number;
  readTask: number;
  caretTask: number;
  error?: string;
}

/// The open as the bare page reported it, its times made wall-clock from the process start.
function openFrom(line: string, startedAt: number): BareOpen {
  const report = JSON.parse(line) as BareReport;
  if (report.error !== undefined) throw new Error(`the bare page failed: ${report.error}`);
  const wall = (at: number) => report.origin + at - startedAt;
  return {
    caret: wall(report.caret), firstFrame: wall(report.firstFrame), bundleFrame: wall(report.bundleFrame),
    read: report.read, parse: report.parse, readTask: report.readTask, caretTask: report.caretTask,
  };
}

/// Starts a bare view on `desktop` on the library file at `library`, the draft `largest` to be
/// shown with the caret in it.
function launchBareView(desktop: Desktop, library: string, largest: string, mode: BareMode): { bare: Started; startedAt: number; done: () => void } {
  const scratch = mkdtempSync(join(tmpdir(), "lumeno-bare-"));
  const document = join(scratch, "bare.html");
  writeFileSync(document, bareDocument(largest, mode));
  const bare = start("lumeno_bare_view", bareViewBinary(), [bundleDir(), document, library], { env: desktop.env });
  return { bare, startedAt: processStartedAt(bare.pid), done: () => rmSync(scratch, { recursive: true, force: true }) };
}

/// Opens the library file at `library` in a bare view on `desktop`, the draft `largest` shown
/// with the caret in it, and ends it.
export async function bareOpen(desktop: Desktop, library: string, largest: string): Promise<BareOpen> {
  const { bare, startedAt, done } = launchBareView(desktop, library, largest, "open");
  try {
    const { code } = await bare.exitWithin(BARE_MS);
    const line = bare.stdout.trim().split("\n").pop() ?? "";
    if (code !== 0 || line === "") throw new Error(`the bare view ended ${code}: ${bare.stderr.slice(-2_000)}`);
    return openFrom(line, startedAt);
  } finally {
    done();
  }
}

/// A bare view holding a library open, committing what is typed into its draft.
export interface HeldBareView {
  /// Its process group: the web process among it.
  readonly pid: number;
  readonly open: BareOpen;
  /// The commits written so far.
  commits(): number;
  stop(): Promise<void>;
}

/// Opens the library file at `library` in a bare view on `desktop` and holds it open, the caret
/// in the draft `largest`, until stopped.
export async function holdBareView(desktop: Desktop, library: string, largest: string): Promise<HeldBareView> {
  const { bare, startedAt, done } = launchBareView(desktop, library, largest, "hold");
  const lines = () => bare.stdout.trim().split("\n").filter((line) => line !== "");
  try {
    await waitFor("the bare view's caret", async () => {
      if (!bare.running) throw new Error(`the bare view ended: ${bare.stderr.slice(-2_000)}`);
      return lines().length > 0 ? true : undefined;
    }, BARE_MS, 100);
  } catch (failure) {
    await bare.stop();
    done();
    throw failure;
  }
  return {
    pid: bare.pid,
    open: openFrom(lines()[0]!, startedAt),
    commits: () => {
      const last = lines().at(-1)!;
      const report = JSON.parse(last) as { commit?: number; error?: string };
      if (report.error !== undefined) throw new Error(`the bare page failed: ${report.error}`);
      return report.commit ?? 0;
    },
    stop: async () => {
      await bare.stop();
      done();
    },
  };
}
