// @vitest-environment jsdom
import { webcrypto } from "node:crypto";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { AuthProvider } from "./AuthProvider";
import type { DeepLinkPort } from "./deepLinks";
import type { HttpReply } from "./httpTypes";
import { NativeAuthProvider } from "./NativeAuthProvider";
import type { SessionDeps } from "./sessionController";
import { useAuth } from "./useAuth";
import { useNativeAuth } from "./useNativeAuth";
import type { HandOverCrypto } from "./webCrypto";

const BASE = "https://desk.example";
const CALLBACK = "lumeno://auth/callback?code=code-aaaaaaaaaaaaaaaa";
const CRYPTO: HandOverCrypto = {
  randomBytes: (n) => webcrypto.getRandomValues(new Uint8Array(n)),
  sha256: (data) => webcrypto.subtle.digest("SHA-256", data),
};

function setup(options: { stored?: { token: string; userId: string } | null; crypto?: HandOverCrypto | null } = {}) {
  const trace: string[] = [];
  let deliver: (urls: string[]) => void = () => undefined;
  const port: DeepLinkPort = {
    onOpenUrl: async (handler) => {
      trace.push("subscribe");
      deliver = handler;
      return async () => void trace.push("unsubscribe");
    },
    getCurrent: async () => null,
  };
  const fetchImpl = async (url: string): Promise<HttpReply> => {
    trace.push(`http:${url.slice(BASE.length)}`);
    if (url.endsWith("/start/")) return new Response(JSON.stringify({ method: "magic_link", sent: true }), { status: 200 });
    return new Response(JSON.stringify({ user: { id: "u-h" } }), { status: 200, headers: { "set-auth-token": "tok-h" } });
  };
  const deps: SessionDeps = {
    tokenStore: {
      readSessionToken: async () => options.stored ?? null,
      writeSessionToken: async ({ userId }) => void trace.push(`keychain:write:${userId}`),
      clearSessionToken: async () => undefined,
    },
    auth: { baseUrl: BASE, fetchImpl },
    telemetry: { setSignedIn: () => undefined },
  };
  const loadDeepLinks = async () => port;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider deps={deps}>
      <NativeAuthProvider
        baseUrl={BASE}
        fetchImpl={fetchImpl}
        crypto={options.crypto === undefined ? CRYPTO : options.crypto}
        loadDeepLinks={loadDeepLinks}
        openUrl={async (url) => void trace.push(`open:${url}`)}
      >
        {children}
      </NativeAuthProvider>
    </AuthProvider>
  );
  return { wrapper, trace, deliver: (urls: string[]) => act(() => deliver(urls)) };
}

describe("NativeAuthProvider", () => {
  it("is wired once it listens, and a callback after a start signs the writer in", async () => {
    const { wrapper, trace, deliver } = setup();
    const { result } = renderHook(() => ({ native: useNativeAuth(), auth: useAuth() }), { wrapper });
    await waitFor(() => expect(result.current.native.controller.wired).toBe(true));
    await waitFor(() => expect(result.current.auth.status).toBe("anon"));
    await act(() => result.current.native.controller.start("magic_link", "poet@example.com"));
    deliver([CALLBACK]);
    await waitFor(() => expect(result.current.auth.status).toBe("authed"));
    expect(result.current.auth.userId).toBe("u-h");
    expect(trace).toEqual(["subscribe", "http:/api/v1/auth/native/start/", "http:/api/v1/auth/native/exchange/", "keychain:write:u-h"]);
  });

  it("a callback while signed in changes nothing and shows the live-session notice", async () => {
    const { wrapper, trace, deliver } = setup({ stored: { token: "tok-1", userId: "u1" } });
    const { result } = renderHook(() => ({ native: useNativeAuth(), auth: useAuth() }), { wrapper });
    await waitFor(() => expect(result.current.auth.status).toBe("authed"));
    await waitFor(() => expect(result.current.native.controller.wired).toBe(true));
    deliver([CALLBACK]);
    await waitFor(() =>
      expect(result.current.native.notice).toEqual({
        text: "A sign-in link arrived, but you're already signed in — nothing changed. To switch accounts, sign out first.",
        tone: "polite",
      }),
    );
    expect(trace).toEqual(["subscribe"]);
    act(() => result.current.native.clearNotice());
    expect(result.current.native.notice).toBeNull();
  });

  it("without the web view's cryptography it warns, never listens and is not wired", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { wrapper, trace } = setup({ crypto: null });
    const { result } = renderHook(() => useNativeAuth(), { wrapper });
    await act(async () => undefined);
    expect(warn).toHaveBeenCalledWith("native-auth: subtle crypto unavailable");
    expect(result.current.controller.wired).toBe(false);
    expect(trace).toEqual([]);
  });

  it("unmounting stops the listener", async () => {
    const { wrapper, trace } = setup();
    const { result, unmount } = renderHook(() => useNativeAuth(), { wrapper });
    await waitFor(() => expect(result.current.controller.wired).toBe(true));
    unmount();
    await waitFor(() => expect(trace).toContain("unsubscribe"));
  });

  it("without a provider the controller is not wired", () => {
    const { result } = renderHook(() => useNativeAuth());
    expect(result.current.controller.wired).toBe(false);
    expect(result.current.notice).toBeNull();
  });
});
