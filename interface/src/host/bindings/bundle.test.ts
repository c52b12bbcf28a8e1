// @vitest-environment jsdom
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative, resolve } from "node:path";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const configFile = resolve(import.meta.dirname, "../../../vite.config.ts");
let out: string;
let files: string[];

function walk(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? walk(path) : [relative(out, path)];
  });
}

/// The parts of the interface loaded on first use, each a script of its own named after its module.
const FIRST_USE = ["DeskRoute", "Inspector", "VersionsPanel", "ConflictPanel", "ProgressRegion", "ArcRegion", "ArcReportRoute", "BookRoute", "TrashView"];

const read = (file: string) => readFileSync(join(out, file), "utf8");
const staticImports = (code: string) => [...code.matchAll(/from\s*["'`]([^"'`]+)["'`]/g)].map((m) => m[1]!);
const only = (pattern: RegExp) => {
  const hits = files.filter((f) => pattern.test(f));
  expect(hits, String(pattern)).toHaveLength(1);
  return hits[0]!;
};

beforeAll(async () => {
  out = mkdtempSync(join(tmpdir(), "lumeno-dist-"));
  await build({ configFile, logLevel: "silent", build: { outDir: out, emptyOutDir: true } });
  files = walk(out).sort();
}, 60_000);

afterAll(() => rmSync(out, { recursive: true, force: true }));

describe("the built interface", () => {
  it("is the document, one script module, the scripts loaded on first use, one stylesheet, the faces and their notes", () => {
    const expected = [
      /^index\.html$/,
      /^assets\/index-[\w-]+\.js$/,
      /^assets\/opener-[\w-]+\.js$/,
      /^assets\/deep-link-[\w-]+\.js$/,
      /^assets\/process-[\w-]+\.js$/,
      /^assets\/updater-[\w-]+\.js$/,
      ...FIRST_USE.map((name) => new RegExp(`^assets/${name}-[\\w-]+\\.js$`)),
      /^assets\/index-[\w-]+\.css$/,
      /^fonts\/LumenoReadingSerif-Variable-Latin\.woff2$/,
      /^fonts\/LumenoReadingSerif-Italic-Variable-Latin\.woff2$/,
      /^fonts\/HankenGrotesk-Variable-Latin\.woff2$/,
      /^fonts\/GeistMono-Variable-Latin\.woff2$/,
      /^fonts\/LICENSES\/HankenGrotesk-OFL\.txt$/,
      /^fonts\/LICENSES\/GeistMono-OFL\.txt$/,
      /^fonts\/LICENSES\/SourceSerif4-OFL\.txt$/,
      /^fonts\/LICENSES\/README\.md$/,
    ];
    for (const pattern of expected) only(pattern);
    // The rest are the pieces the parts loaded on first use share; the script module never
    // imports one of them statically, or it would be read at start after all.
    const shared = files.filter((f) => !expected.some((pattern) => pattern.test(f)));
    const main = read(only(/^assets\/index-[\w-]+\.js$/));
    for (const piece of shared) {
      expect(piece, "a shared piece").toMatch(/^assets\/[\w-]+\.js$/);
      expect(staticImports(main), piece).not.toContain(`./${piece.slice("assets/".length)}`);
    }
  });

  it("copies the faces and licence texts byte for byte", () => {
    const fonts = resolve(import.meta.dirname, "../../../../assets/fonts");
    for (const file of files.filter((f) => f.startsWith("fonts/"))) {
      expect(readFileSync(join(out, file)).equals(readFileSync(join(fonts, file.slice("fonts/".length)))), file).toBe(true);
    }
  });

  it("has the document the host serves", () => {
    const html = read("index.html");
    expect(html.startsWith("<!doctype html>")).toBe(true);
    const doc = new DOMParser().parseFromString(html, "text/html");
    expect(doc.documentElement.lang).toBe("en");
    const head = [...doc.head.children].map((el) => [el.tagName.toLowerCase(), Object.fromEntries([...el.attributes].map((a) => [a.name, a.value]))]);
    const script = only(/^assets\/index-[\w-]+\.js$/);
    const style = only(/^assets\/index-[\w-]+\.css$/);
    const preload = (href: string) => ["link", { rel: "preload", href, as: "font", type: "font/woff2", crossorigin: "" }];
    expect(head).toEqual([
      ["meta", { charset: "UTF-8" }],
      ["meta", { name: "viewport", content: "width=device-width, initial-scale=1.0" }],
      ["title", {}],
      preload("/fonts/LumenoReadingSerif-Variable-Latin.woff2"),
      preload("/fonts/HankenGrotesk-Variable-Latin.woff2"),
      preload("/fonts/GeistMono-Variable-Latin.woff2"),
      ["script", { type: "module", crossorigin: "", src: `/${script}` }],
      ["link", { rel: "stylesheet", crossorigin: "", href: `/${style}` }],
    ]);
    expect(doc.title).toBe("Lumeno");
    expect(doc.body.children).toHaveLength(1);
    expect(doc.body.innerHTML.trim()).toBe('<div id="root"></div>');
    expect([...doc.querySelectorAll("script")].every((s) => s.textContent === "")).toBe(true);
  });

  it("loads each binding module lazily, and each takes the shared primitives from the script module", () => {
    const script = only(/^assets\/index-[\w-]+\.js$/);
    const main = read(script);
    const scriptName = script.slice("assets/".length);
    for (const name of ["opener", "deep-link", "process", "updater"]) {
      const chunk = only(new RegExp(`^assets/${name}-[\\w-]+\\.js$`));
      const chunkName = chunk.slice("assets/".length);
      expect(main).toMatch(new RegExp("import\\([`'\"]\\./" + chunkName.replace(/[.]/g, "\\.") + "[`'\"]\\)"));
      expect(staticImports(read(chunk)), name).toEqual([`./${scriptName}`]);
    }
  });

  it("loads the desk page, the panels, the regions and the pages behind first use on top of the script module", () => {
    const script = only(/^assets\/index-[\w-]+\.js$/);
    const main = read(script);
    // The editor's view is not in the script module the first screen reads.
    expect(main).not.toContain("ProseMirror-hideselection");
    for (const name of FIRST_USE) {
      const chunkName = only(new RegExp(`^assets/${name}-[\\w-]+\\.js$`)).slice("assets/".length);
      expect(main).toMatch(new RegExp("import\\([`'\"]\\./" + chunkName.replace(/[.]/g, "\\.") + "[`'\"]\\)"));
      // It takes the shared primitives from the script module, and nothing from a binding module.
      const imports = staticImports(read(`assets/${chunkName}`));
      expect(imports, name).toContain(`./${script.slice("assets/".length)}`);
      for (const binding of ["opener", "deep-link", "process", "updater"]) {
        expect(imports.some((i) => i.startsWith(`./${binding}-`)), `${name} imports ${binding}`).toBe(false);
      }
    }
  });
});
