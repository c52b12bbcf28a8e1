import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    root: "interface",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    restoreMocks: true,
  },
});
