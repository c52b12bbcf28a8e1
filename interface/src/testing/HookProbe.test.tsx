// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { AccountContext, type AccountValue } from "../session/accountContext";
import { AuthContext, type AuthValue } from "../session/authContext";
import { NativeAuthContext, type NativeAuthValue } from "../session/nativeAuthContext";
import { type EngineContextValue } from "../writing-core/provider/engineContext";
import { FixedEngine } from "../writing-core/provider/testing/FixedEngine";
import { AccountProbe, EngineProbe, HookProbe } from "./HookProbe";
import { hooks } from "./hooks/sync";

afterEach(() => cleanup());

// The probes only pass the values on; these stand for whatever the providers give.
const authValue = (userId: string | null) => ({ status: userId === null ? "anonymous" : "authed", userId }) as unknown as AuthValue;
const engineValue = (status: string) => ({ status }) as unknown as EngineContextValue;
const nativeAuthValue = { notice: null } as unknown as NativeAuthValue;
const accountValue = (status: string) => ({ status }) as unknown as AccountValue;

function Tree({ auth, engine, account = accountValue("ready") }: { auth: AuthValue; engine: EngineContextValue | null; account?: AccountValue }) {
  return (
    <StrictMode>
      <AuthContext.Provider value={auth}>
        <NativeAuthContext.Provider value={nativeAuthValue}>
          <HookProbe />
          {engine !== null && (
            <FixedEngine value={engine}>
              <EngineProbe />
              <AccountContext.Provider value={account}>
                <AccountProbe />
              </AccountContext.Provider>
            </FixedEngine>
          )}
        </NativeAuthContext.Provider>
      </AuthContext.Provider>
    </StrictMode>
  );
}

describe("the live handles the page hooks give", () => {
  it("follow the providers' current values and go when the engine or the session does", () => {
    const signedOut = authValue(null);
    const view = render(<Tree auth={signedOut} engine={null} />);
    expect(hooks.auth()).toBe(signedOut);
    expect(hooks.nativeAuth()).toBe(nativeAuthValue);
    expect(hooks.engine()).toBeNull();

    const signedIn = authValue("writer-1");
    const starting = engineValue("starting");
    view.rerender(<Tree auth={signedIn} engine={starting} />);
    expect(hooks.auth()).toBe(signedIn);
    expect(hooks.engine()).toBe(starting);

    const ready = engineValue("ready");
    const loaded = accountValue("ready");
    view.rerender(<Tree auth={signedIn} engine={ready} account={loaded} />);
    expect(hooks.engine()).toBe(ready);
    expect(hooks.account()).toBe(loaded);

    view.rerender(<Tree auth={signedOut} engine={null} />);
    expect(hooks.engine()).toBeNull();
    expect(hooks.account()).toBeNull();
    expect(hooks.auth()).toBe(signedOut);

    view.unmount();
    expect(hooks.auth()).toBeNull();
    expect(hooks.nativeAuth()).toBeNull();
  });
});
