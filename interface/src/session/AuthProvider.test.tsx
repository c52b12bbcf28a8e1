// @vitest-environment jsdom
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { describe, expect, it, vi } from "vitest";
import { AuthProvider } from "./AuthProvider";
import type { HttpReply } from "./httpTypes";
import type { SessionDeps } from "./sessionController";
import type { TokenStore } from "./tokenStore";
import { useAuth } from "./useAuth";

function deps(stored: { token: string; userId: string } | null): SessionDeps {
  const tokenStore: TokenStore = {
    readSessionToken: async () => stored,
    writeSessionToken: async () => undefined,
    clearSessionToken: async () => undefined,
  };
  const fetchImpl = async (url: string): Promise<HttpReply> =>
    url.endsWith("/sign-in/email/")
      ? new Response(JSON.stringify({ user: { id: "u2" } }), { status: 200, headers: { "set-auth-token": "tok-2" } })
      : new Response("{}", { status: 200 });
  return { tokenStore, auth: { baseUrl: "https://desk.example", fetchImpl }, telemetry: { setSignedIn: vi.fn() } };
}

function Status() {
  const auth = useAuth();
  return (
    <p>
      {auth.status}:{auth.userId ?? "-"}:{auth.error ?? "-"}
    </p>
  );
}

describe("AuthProvider", () => {
  it("shows loading, then the session read from the keychain", async () => {
    render(
      <AuthProvider deps={deps({ token: "tok-1", userId: "u1" })}>
        <Status />
      </AuthProvider>,
    );
    expect(screen.getByText("loading:-:-")).toBeTruthy();
    await screen.findByText("authed:u1:-");
  });

  it("settles under StrictMode's double mount, reading the keychain for the live mount", async () => {
    const session = deps({ token: "tok-1", userId: "u1" });
    const read = vi.spyOn(session.tokenStore, "readSessionToken");
    render(
      <StrictMode>
        <AuthProvider deps={session}>
          <Status />
        </AuthProvider>
      </StrictMode>,
    );
    await screen.findByText("authed:u1:-");
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("signs in and out through useAuth", async () => {
    const { result } = renderHook(() => useAuth(), {
      wrapper: ({ children }) => <AuthProvider deps={deps(null)}>{children}</AuthProvider>,
    });
    await waitFor(() => expect(result.current.status).toBe("anon"));
    await act(() => result.current.signIn("a@b.co", "pw"));
    expect(result.current).toMatchObject({ status: "authed", userId: "u2" });
    expect(result.current.getToken()).toBe("tok-2");
    act(() => result.current.handleUnauthorized());
    expect(result.current).toMatchObject({ status: "anon", error: "Your session expired. Sign in again." });
    act(() => result.current.clearError());
    expect(result.current.error).toBeNull();
  });

  it("useAuth outside the provider fails", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useAuth())).toThrow("useAuth must be used inside <AuthProvider>");
  });
});
