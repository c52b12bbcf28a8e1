// What the first screens read: the script module and what it imports statically when signed out,
// and with the desk route's scripts when signed in. The parts meant to load on first use must not
// be among them, whichever static import (or index re-exporting one) would keep them there.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";
import { buildFirstScreens, type FirstScreens } from "../firstScreens";

let built: FirstScreens;

beforeAll(async () => {
  built = await buildFirstScreens();
}, 120_000);

/// Each part loaded on first use, by a module only it holds.
const FIRST_USE: Array<[part: string, module: string]> = [
  ["the inspector", "tools/inspector/Inspector.tsx"],
  ["the workshop tab", "tools/inspector/WorkshopTab.tsx"],
  ["the reports tab", "tools/reports/ReportsTab.tsx"],
  ["a verdict card", "tools/verdicts/VerdictCard.tsx"],
  ["read-aloud", "tools/readAloud/ReadAloudSection.tsx"],
  ["the craft tab", "tools/craft/CraftTab.tsx"],
  ["the scaffold tab", "tools/craft/ScaffoldTab.tsx"],
  ["the share tab", "tools/share/SharePanel.tsx"],
  ["the versions panel", "tools/revisions/VersionsPanel.tsx"],
  ["its compare view", "tools/revisions/CompareView.tsx"],
  ["the conflict panel", "shell/desk/ConflictPanel.tsx"],
  ["the progress region", "progress/ProgressRegion.tsx"],
  ["the goal form", "progress/GoalForm.tsx"],
  ["the writer's arc region", "progress/arc/ArcRegion.tsx"],
  ["the arc's report page", "progress/arc/ArcReportView.tsx"],
  ["the book page", "shell/screens/BookPage.tsx"],
  ["the Trash", "shell/screens/TrashView.tsx"],
  ["the test hooks' sample replies", "contract/samples.ts"],
  ["the syllable correction dialog", "editor/analysis/SyllableCorrectionDialog.tsx"],
  ["quick open", "screen-kit/QuickOpen.tsx"],
  ["the new book dialog", "screen-kit/NewBookDialog.tsx"],
  ["the workshop's reply stream", "tools/inspector/workshopStream.ts"],
];

describe("the first screens' scripts", () => {
  it("keep out every part loaded on first use", () => {
    for (const screen of [built.signedOut, built.signedIn]) {
      const held = FIRST_USE.filter(([, module]) => screen.modules.has(module)).map(([part]) => part);
      expect(held).toEqual([]);
    }
  });

  it("are the script module with the sign-in screen signed out, and with the desk and its editor signed in", () => {
    expect(built.signedOut.modules.has("main.tsx")).toBe(true);
    expect(built.signedOut.modules.has("shell/screens/SignInScreen.tsx")).toBe(true);
    expect(built.signedOut.modules.has("shell/desk/DeskPage.tsx")).toBe(false);
    expect(built.signedIn.modules.has("main.tsx")).toBe(true);
    expect(built.signedIn.modules.has("shell/desk/DeskPage.tsx")).toBe(true);
    expect(built.signedIn.modules.has("editor/EditorSurface.tsx")).toBe(true);
    expect(built.signedIn.modules.has("shell/screens/SignInScreen.tsx")).toBe(false);
  });

  it("load nothing meant for first use through a static import the bundler had to keep", () => {
    expect(built.warnings.filter((w) => w.code === "INEFFECTIVE_DYNAMIC_IMPORT").map((w) => w.message)).toEqual([]);
  });
});

/// The interface's modules a build may hold, by their path under interface/src: not the tests, nor
/// the fixtures in a room's own testing/ folder (the page's test hooks in ./testing are built in).
function sourceModules(dir = import.meta.dirname): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return entry.name === "testing" && dir !== import.meta.dirname ? [] : sourceModules(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) && !entry.name.endsWith(".d.ts")
      ? [relative(import.meta.dirname, path)]
      : [];
  });
}

describe("the interface's modules", () => {
  // The bundle is told that only these two do anything when loaded (interface/vite.config.ts), so
  // it may leave out any other module nothing uses: a statement run at load anywhere else could
  // silently vanish from the build.
  it("run nothing when loaded but the entry and the bridge", () => {
    const running = sourceModules().flatMap((module) =>
      readFileSync(join(import.meta.dirname, module), "utf8")
        .split("\n")
        .filter((line) => /^[A-Za-z_$]/.test(line))
        .filter((line) => !/^(import|export|const|let|var|function|async function|interface|type|class|abstract class|declare|enum)\b/.test(line))
        .map((line) => `${module}: ${line}`),
    );
    expect(running.filter((line) => !/^(main\.tsx|host\/bridge\.ts): /.test(line))).toEqual([]);
    expect(running.some((line) => line.startsWith("host/bridge.ts: "))).toBe(true);
  });
});
