import { describe, expect, it } from "vitest";
import { listenForDeepLinks, type DeepLinkPort } from "./deepLinks";

function port(overrides: Partial<DeepLinkPort> = {}) {
  const trace: string[] = [];
  let deliver: (urls: string[]) => void = () => undefined;
  const fake: DeepLinkPort = {
    onOpenUrl: async (handler) => {
      trace.push("subscribe");
      deliver = handler;
      return async () => void trace.push("unsubscribe");
    },
    getCurrent: async () => {
      trace.push("current");
      return ["lumeno://auth/callback?code=launch-code-000001"];
    },
    ...overrides,
  };
  return { fake, trace, deliver: (urls: string[]) => deliver(urls) };
}

describe("listenForDeepLinks", () => {
  it("subscribes first, then passes on the launch links, then each live link", async () => {
    const { fake, trace, deliver } = port();
    const seen: string[] = [];
    const stop = await listenForDeepLinks(async () => fake, (url) => seen.push(url));
    deliver(["lumeno://a", "lumeno://b"]);
    expect(trace).toEqual(["subscribe", "current"]);
    expect(seen).toEqual(["lumeno://auth/callback?code=launch-code-000001", "lumeno://a", "lumeno://b"]);
    await stop?.();
    expect(trace).toContain("unsubscribe");
  });

  it("a failed read of the launch links still listens", async () => {
    const { fake } = port({ getCurrent: () => Promise.reject(new Error("bad_reply")) });
    expect(await listenForDeepLinks(async () => fake, () => undefined)).toBeTypeOf("function");
  });

  it("gives null when the facility cannot be loaded or subscribed", async () => {
    expect(await listenForDeepLinks(() => Promise.reject(new Error("missing")), () => undefined)).toBeNull();
    const { fake } = port({ onOpenUrl: () => Promise.reject(new Error("not_allowed")) });
    expect(await listenForDeepLinks(async () => fake, () => undefined)).toBeNull();
  });
});
