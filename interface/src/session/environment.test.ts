import { describe, expect, it } from "vitest";
import { apiBaseUrlRule, resolveAppEnvironment, serviceOriginOf } from "./environment";

describe("apiBaseUrlRule", () => {
  it.each<[string, string | null]>([
    ["https://desk.example", null],
    ["http://localhost:3022", null],
    ["not a url", "invalid URL"],
    ["https://desk.example/", "must not end with '/'"],
    ["http://localhost", "must be https, or http on localhost for development"],
    ["http://127.0.0.1:3022", "must be https, or http on localhost for development"],
    ["http://desk.example:80", "must be https, or http on localhost for development"],
    ["https://writer:pw@desk.example", "must not carry credentials"],
  ])("%s: %s", (url, message) => {
    expect(apiBaseUrlRule(url)).toBe(message);
  });
});

describe("resolveAppEnvironment", () => {
  it("development uses the stand-in service on localhost", () => {
    const env = resolveAppEnvironment("development", "https://desk.example");
    expect(env).toEqual({ appEnv: "development", apiBaseUrl: "http://localhost:3022", isDev: false, appVersion: "1.0.0" });
    expect(serviceOriginOf(env)).toBe("http://localhost:3022");
  });

  it("production uses the service origin", () => {
    expect(resolveAppEnvironment("production", "https://desk.example").apiBaseUrl).toBe("https://desk.example");
  });

  it.each<[unknown, string, string]>([
    ["staging", "https://desk.example", 'Unusable VITE_LUMENO_APP_ENV "staging": expected one of development, preview, production'],
    [undefined, "https://desk.example", "Unusable VITE_LUMENO_APP_ENV null"],
    ["production", "", 'Unusable API_BASE_URLS.production "": invalid URL'],
    ["preview", "https://desk.example/", `Unusable API_BASE_URLS.preview "https://desk.example/": must not end with '/'`],
    ["production", "http://localhost:9000", 'Unusable API_BASE_URLS.production "http://localhost:9000": a production build must use https.'],
  ])("refuses env %j with origin %j", (env, origin, message) => {
    expect(() => resolveAppEnvironment(env, origin)).toThrow(message);
  });
});
