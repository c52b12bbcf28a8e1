/// What the built interface's first screens load: the script module with the scripts it imports
/// statically and the sign-in screen's (signed out), and the script module with the desk route's
/// scripts (signed in: the shell starts loading the desk at once, and a reopened draft shows it
/// first). Each screen's scripts follow
/// the bundler's own static import graph from the entry, so a module that a static import (or an
/// index re-exporting it) keeps in the script module counts where it is loaded, not where it was
/// meant to be. Read by the bundle's unit test and by `scripts/bench/first-screen-script.ts`.

import { resolve, relative } from "node:path";
import { gzipSync } from "node:zlib";
import { build, type Rolldown } from "vite";

const configFile = resolve(import.meta.dirname, "vite.config.ts");
const sourceRoot = resolve(import.meta.dirname, "src");
/// The module the desk route's script starts from.
const DESK_ROUTE = "shell/desk/DeskRoute.tsx";
/// The module the sign-in screen's script starts from.
const SIGN_IN = "shell/screens/SignInScreen.tsx";

export interface LoadedScript {
  file: string;
  bytes: number;
  gzip: number;
}

export interface FirstScreen {
  scripts: LoadedScript[];
  /// The interface's own modules in those scripts, relative to interface/src.
  modules: Set<string>;
  bytes: number;
  gzip: number;
}

export interface FirstScreens {
  signedOut: FirstScreen;
  signedIn: FirstScreen;
  /// The bundler's warnings by code, such as INEFFECTIVE_DYNAMIC_IMPORT (a module meant to load
  /// on first use that a static import keeps in the script of its importer).
  warnings: Array<{ code: string; message: string }>;
}

type Chunk = Rolldown.OutputChunk;

/// Builds the bundle in memory, in the flavour the environment's VITE_ settings name, and
/// measures its first screens.
export async function buildFirstScreens(): Promise<FirstScreens> {
  const warnings: FirstScreens["warnings"] = [];
  const built = await build({
    configFile,
    logLevel: "silent",
    build: {
      write: false,
      rolldownOptions: {
        onwarn(warning) {
          warnings.push({ code: warning.code ?? "", message: warning.message });
        },
      },
    },
  });
  const outputs = Array.isArray(built) ? built : [built];
  const chunks = outputs
    .flatMap((out) => ("output" in out ? out.output : []))
    .filter((item): item is Chunk => item.type === "chunk");
  const byFile = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
  const entry = chunks.find((chunk) => chunk.isEntry);
  const startingAt = (module: string) => chunks.find((chunk) => chunk.facadeModuleId !== null && ownPath(chunk.facadeModuleId) === module);
  const desk = startingAt(DESK_ROUTE);
  const signIn = startingAt(SIGN_IN);
  if (entry === undefined || desk === undefined || signIn === undefined) {
    throw new Error("the bundle has no entry, no desk route script or no sign-in screen script");
  }

  /// The chunk with every chunk it imports statically, transitively.
  const closure = (start: Chunk, into: Set<string>) => {
    if (into.has(start.fileName)) return into;
    into.add(start.fileName);
    for (const file of start.imports) {
      const next = byFile.get(file);
      if (next === undefined) throw new Error(`${start.fileName} imports ${file}, which the bundle lacks`);
      closure(next, into);
    }
    return into;
  };
  const signedOut = closure(signIn, closure(entry, new Set()));
  const signedIn = closure(desk, closure(entry, new Set()));
  return { signedOut: screen(signedOut, byFile), signedIn: screen(signedIn, byFile), warnings };
}

function ownPath(id: string): string | null {
  const path = relative(sourceRoot, id);
  return path.startsWith("..") ? null : path;
}

function screen(files: Set<string>, byFile: Map<string, Chunk>): FirstScreen {
  const scripts: LoadedScript[] = [];
  const modules = new Set<string>();
  for (const file of files) {
    const chunk = byFile.get(file)!;
    const bytes = Buffer.from(chunk.code);
    scripts.push({ file, bytes: bytes.length, gzip: gzipSync(bytes).length });
    for (const id of chunk.moduleIds) {
      const path = ownPath(id);
      if (path !== null) modules.add(path);
    }
  }
  const sum = (key: "bytes" | "gzip") => scripts.reduce((total, script) => total + script[key], 0);
  return { scripts, modules, bytes: sum("bytes"), gzip: sum("gzip") };
}
