import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: "interface",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    restoreMocks: true,
    // A time-out here catches a hang, not slowness: rendering a desk in jsdom can take several
    // seconds on a two-core CI machine that is busy, which the default 5 s mistakes for a hang.
    testTimeout: 30_000,
  },
});
