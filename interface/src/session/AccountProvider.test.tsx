// @vitest-environment jsdom
import { act, render, renderHook, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { AccountProvider, apiFailureEvent } from "./AccountProvider";
import { AuthProvider } from "./AuthProvider";
import { DeskApiError } from "./deskApiError";
import type { HttpReply } from "./httpTypes";
import type { SessionDeps } from "./sessionController";
import { useAccount } from "./useAccount";
import { useAuth } from "./useAuth";
import { useCapability } from "./useCapability";
import { useDeskApi } from "./useDeskApi";

const BASE = "https://desk.example";
const ACCOUNT = { apiCapabilities: ["craft"], serverTime: "2024-05-01T10:00:00Z" };

function sessionDeps(): SessionDeps {
  return {
    tokenStore: {
      readSessionToken: async () => ({ token: "tok-1", userId: "u1" }),
      writeSessionToken: async () => undefined,
      clearSessionToken: async () => undefined,
    },
    auth: { baseUrl: BASE, fetchImpl: async () => new Response("{}") },
    telemetry: { setSignedIn: vi.fn() },
  };
}

function harness(reply: (url: string) => HttpReply, engineStatus = "ready", beside: ReactNode = null) {
  const sent: Array<{ url: string; auth: string | undefined }> = [];
  const recorded: unknown[] = [];
  const fetchImpl = async (url: string, init: { headers: Record<string, string> }) => {
    sent.push({ url, auth: init.headers.Authorization });
    return reply(url);
  };
  function Gate({ children }: { children: ReactNode }) {
    // The session gate mounts the account only for a signed-in writer.
    return useAuth().status === "authed" ? <>{children}</> : null;
  }
  const wrapper = ({ children }: { children: ReactNode }) => (
    <AuthProvider deps={sessionDeps()}>
      {beside}
      <Gate>
        <AccountProvider baseUrl={BASE} fetchImpl={fetchImpl} record={(e) => recorded.push(e)} engineStatus={engineStatus} lastPullAt={null} now={() => 0}>
          {children}
        </AccountProvider>
      </Gate>
    </AuthProvider>
  );
  return { sent, recorded, wrapper };
}

describe("AccountProvider", () => {
  it("loads the account once the engine is ready and answers capability states", async () => {
    const { sent, wrapper } = harness(() => new Response(JSON.stringify(ACCOUNT), { status: 200 }));
    const { result } = renderHook(() => ({ account: useAccount(), craft: useCapability("craft"), arc: useCapability("arc") }), { wrapper });
    await waitFor(() => expect(result.current.account.status).toBe("ready"));
    expect(result.current.craft).toBe("available");
    expect(result.current.arc).toBe("absent");
    expect(sent).toEqual([{ url: `${BASE}/api/v1/desk/account/`, auth: "Bearer tok-1" }]);
  });

  it("does not load before the engine is ready; capabilities are unknown", async () => {
    const { sent, wrapper } = harness(() => new Response(JSON.stringify(ACCOUNT)), "starting");
    const { result } = renderHook(() => ({ account: useAccount(), craft: useCapability("craft") }), { wrapper });
    await waitFor(() => expect(result.current.account.status).toBe("loading"));
    expect(result.current.craft).toBe("unknown");
    expect(sent).toEqual([]);
  });

  it("a 401 for the live token ends the session and is reported without the token", async () => {
    function Probe() {
      const auth = useAuth();
      return <p>{`${auth.status}|${auth.error ?? "-"}`}</p>;
    }
    // The probe sits beside the gate, so it outlives the account provider the expiry unmounts.
    const { recorded, wrapper } = harness(() => new Response("", { status: 401 }), "ready", <Probe />);
    render(wrapper({ children: null }));
    await screen.findByText("anon|Your session expired. Sign in again.");
    expect(recorded[0]).toEqual({
      event: "api_failure",
      ts: "1970-01-01T00:00:00.000Z",
      endpoint: "/api/v1/desk/account/",
      status: 401,
      errorKind: "unauthorized",
    });
    expect(JSON.stringify(recorded)).not.toContain("tok-1");
  });

  it("refresh forces a reload and useDeskApi gives the session's client", async () => {
    const { sent, wrapper } = harness(() => new Response(JSON.stringify(ACCOUNT)));
    const { result } = renderHook(() => ({ account: useAccount(), api: useDeskApi() }), { wrapper });
    await waitFor(() => expect(result.current.account.status).toBe("ready"));
    await act(() => result.current.account.refresh());
    expect(sent).toHaveLength(2);
    expect(typeof result.current.api.getAccount).toBe("function");
  });

  it("the hooks fail outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => renderHook(() => useAccount())).toThrow("useAccount must be used inside <AccountProvider>");
    expect(() => renderHook(() => useDeskApi())).toThrow("useDeskApi must be used inside <AccountProvider>");
  });
});

describe("apiFailureEvent", () => {
  it("skips a missing recording and reports the rest with status 0 when none came", () => {
    expect(apiFailureEvent(new DeskApiError("not_found", { status: 404 }), "/api/v1/desk/drafts/{id}/audio/", 0)).toBeNull();
    expect(apiFailureEvent(new DeskApiError("server_error", { status: 500 }), "/api/v1/desk/drafts/{id}/audio/", 0)).toMatchObject({ status: 500 });
    expect(apiFailureEvent(new DeskApiError("network"), "/api/v1/desk/progress/", 0)).toMatchObject({ status: 0, errorKind: "network" });
  });
});
