import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    // This folder, wherever the command runs from.
    root: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.test.ts"],
    environment: "node",
    restoreMocks: true,
    // Every test talks to a real server over loopback; a loaded CI machine needs the headroom.
    testTimeout: 15_000,
    hookTimeout: 15_000,
  },
});
