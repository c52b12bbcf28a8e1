import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.unstubAllEnvs();
  vi.resetModules();
});

async function load() {
  const { appEnvironment } = await import("./appEnvironment");
  return appEnvironment;
}

describe("appEnvironment", () => {
  it("reads the development flavour from the build settings", async () => {
    vi.stubEnv("VITE_LUMENO_APP_ENV", "development");
    expect((await load())()).toMatchObject({ appEnv: "development", apiBaseUrl: "http://localhost:3022" });
  });

  it("a build that names no environment is production and needs an https origin", async () => {
    vi.stubEnv("VITE_LUMENO_SERVICE_ORIGIN", "https://desk.example");
    expect((await load())()).toMatchObject({ appEnv: "production", apiBaseUrl: "https://desk.example" });
  });

  it("refuses to start on an unusable origin", async () => {
    vi.stubEnv("VITE_LUMENO_APP_ENV", "preview");
    vi.stubEnv("VITE_LUMENO_SERVICE_ORIGIN", "http://localhost:3022");
    expect(await load()).toThrow('Unusable API_BASE_URLS.preview "http://localhost:3022": a preview build must use https.');
  });
});
