import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { defineConfig, type Plugin } from "vite";

const fontsDir = resolve(import.meta.dirname, "../assets/fonts");

function filesUnder(dir: string, prefix = ""): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path, `${prefix}${name}/`) : [`${prefix}${name}`];
  });
}

/// The committed faces and their licence texts are served under /fonts/ exactly as they are:
/// the document preloads them by fixed path, so they must not be renamed or hashed.
function embeddedFonts(): Plugin {
  return {
    name: "lumeno-embedded-fonts",
    generateBundle() {
      for (const file of filesUnder(fontsDir)) {
        this.emitFile({ type: "asset", fileName: `fonts/${file}`, source: readFileSync(join(fontsDir, file)) });
      }
    },
    configureServer(server) {
      server.middlewares.use("/fonts", (req, res, next) => {
        const file = decodeURIComponent((req.url ?? "/").split("?")[0] ?? "/").replace(/^\/+/, "");
        if (!filesUnder(fontsDir).includes(file)) return next();
        res.setHeader("Content-Type", file.endsWith(".woff2") ? "font/woff2" : "text/plain; charset=utf-8");
        res.end(readFileSync(join(fontsDir, file)));
      });
    },
  };
}

export default defineConfig({
  root: import.meta.dirname,
  base: "/",
  publicDir: false,
  plugins: [embeddedFonts()],
  // The development flavour's policy names these two ports.
  server: { port: 1420, strictPort: true, hmr: { port: 1421 }, fs: { allow: [resolve(import.meta.dirname, "..")] } },
  build: {
    outDir: process.env.LUMENO_INTERFACE_DIST ?? "dist",
    emptyOutDir: true,
    target: "es2022",
    // Every asset is embedded and served by the host, so nothing gains from inlining or from
    // preload helpers. The script module holds what the first screen needs; the binding modules
    // and the parts loaded on first use (the desk page with the editor, the inspector, the
    // versions panel) are scripts of their own, each with its hash in the host's policy.
    assetsInlineLimit: 0,
    modulePreload: false,
    reportCompressedSize: false,
    chunkSizeWarningLimit: 4096,
    rolldownOptions: {
      // The stylesheet names the faces by their served paths; they are emitted as they are
      // (above), not bundled.
      external: (id: string) => id.startsWith("/fonts/"),
      treeshake: {
        // Of the interface's own modules only the entry and the bridge (which opens the host's
        // event door) do anything when loaded; every other one only declares. Saying so lets the
        // bundler leave out a module nothing uses, such as the test hooks' sample replies in a
        // build without them, instead of keeping each one that builds a value at load.
        moduleSideEffects: [
          { test: /\/interface\/src\/(main\.tsx|host\/bridge\.ts)$/, sideEffects: true },
          { test: /\/interface\/src\//, sideEffects: false },
        ],
      },
    },
  },
});
