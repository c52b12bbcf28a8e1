import { defineConfig } from "vitest/config";

// The journeys drive one real window on one display each; they run one at a time, with room
// for a cold WebKit start on a two-core machine.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ["**/*.e2e.ts"],
    environment: "node",
    fileParallelism: false,
    maxWorkers: 1,
    testTimeout: 180_000,
    hookTimeout: 120_000,
  },
});
