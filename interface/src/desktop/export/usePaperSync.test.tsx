// @vitest-environment jsdom
import { act, render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { Account, Paper } from "../../contract";
import { usePaperSync, type PaperSyncInputs, type PaperSyncValue } from "./usePaperSync";

const flush = () => act(async () => await new Promise((r) => setTimeout(r, 0)));

const account = (paper: Paper | null, updatedAt: string | null = "2026-12-01T10:00:00Z"): Account => ({
  apiCapabilities: ["preferences"],
  serverTime: "2026-12-17T08:00:00Z",
  ...(paper === null ? {} : { preferences: { paper, updatedAt } }),
});

/// Mounts the hook with a traced service and a local paper the hook can change.
function mount(initial: Partial<PaperSyncInputs>, failSends = false) {
  const trace: string[] = [];
  const seen: { value: PaperSyncValue | null } = { value: null };
  let props: PaperSyncInputs = {
    prefsReady: true,
    localPaper: "light",
    setLocalPaper: (paper) => {
      trace.push(`local:${paper}`);
      props = { ...props, localPaper: paper };
    },
    account: null,
    capability: "available",
    online: true,
    sendPaper: async (paper) => {
      trace.push(`send:${paper}`);
      if (failSends) throw new Error("network");
    },
    ...initial,
  };
  function Probe(p: PaperSyncInputs) {
    seen.value = usePaperSync(p);
    return null;
  }
  const view = render(<Probe {...props} />);
  const update = async (changes: Partial<PaperSyncInputs>) => {
    props = { ...props, ...changes };
    view.rerender(<Probe {...props} />);
    await flush();
  };
  const choose = async (paper: Paper) => {
    props = { ...props, localPaper: paper };
    view.rerender(<Probe {...props} />);
    act(() => seen.value!.choosePaper(paper));
    await flush();
  };
  return { trace, update, choose, view };
}

describe("usePaperSync", () => {
  it("reports each choice once, however often the shell renders", async () => {
    const app = mount({ account: account("light") });
    await app.choose("dark");
    await app.update({});
    await app.update({ online: true });
    expect(app.trace).toEqual(["send:dark"]);
  });

  it("waits for the preferences and the account before reading the service's paper", async () => {
    const app = mount({ prefsReady: false, account: null, localPaper: "light" });
    await app.update({ account: account("sepia") });
    expect(app.trace).toEqual([]);
    await app.update({ prefsReady: true });
    expect(app.trace).toEqual(["local:sepia"]);
    // The same account object again is not another read.
    await app.update({});
    expect(app.trace).toEqual(["local:sepia"]);
  });

  it("adopts the paper another device chose after the next account read", async () => {
    const app = mount({ account: account("light") });
    await app.update({ account: account("sepia") });
    expect(app.trace).toEqual(["local:sepia"]);
  });

  it("recolours offline at once and tells the service after reconnecting", async () => {
    const app = mount({ account: account("light"), online: false });
    await app.choose("dark");
    expect(app.trace).toEqual([]);
    await app.update({ online: true });
    expect(app.trace).toEqual(["send:dark"]);
  });

  it("keeps the local paper after a failed send and tries again on the next account read", async () => {
    const app = mount({ account: account("light") }, true);
    await app.choose("dark");
    await app.update({ account: account("light") });
    expect(app.trace).toEqual(["send:dark", "send:dark"]);
  });

  it("sends this device's paper when the service has never stored one", async () => {
    const app = mount({ localPaper: "sepia" });
    await app.update({ account: account("light", null) });
    expect(app.trace).toEqual(["send:sepia"]);
  });

  it("neither sends nor adopts without the preferences capability", async () => {
    const app = mount({ capability: "absent", account: account("sepia") });
    await app.choose("dark");
    await app.update({ account: account("light", null) });
    expect(app.trace).toEqual([]);
  });
});
