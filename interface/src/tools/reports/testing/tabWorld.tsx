/// Mounts the reports tab inside the providers it reads, over fake desk tools and a fake player.

import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { type ServerId } from "../../../contract";
import { replySamples } from "../../../contract/samples";
import { AccountContext, type AccountValue } from "../../../session/accountContext";
import type { CapabilityState } from "../../../session";
import type { LocalDocument } from "../../../writing-core";
import { DeskToolsContext, UNBOUND_DESK_TOOLS, type DeskTools } from "../../desk";
import { AudioPlayerContext } from "../../readAloud/audioPlayer";
import { FakePlayer } from "../../readAloud/testing/fakePlayer";
import { ReportsProvider } from "../ReportsProvider";
import { ReportsTab } from "../ReportsTab";
import { FakeDeskTools } from "./fakeDeskTools";

export interface TabWorldOptions {
  capabilities?: Record<string, CapabilityState>;
  accountLoaded?: boolean;
}

export function deskToolsOver(fake: FakeDeskTools): DeskTools {
  return {
    ...UNBOUND_DESK_TOOLS,
    submitReview: (toolKey, options) => fake.submitReview(toolKey, options),
    readAloud: (options) => fake.readAloud(options),
    runReport: (key, id) => fake.runReport(key, id),
    getRuns: (id) => fake.getRuns(id),
    getRun: (id, shortId) => fake.getRun(id, shortId),
    getAudioPlayback: (id) => fake.getAudioPlayback(id),
  };
}

export function tabWorld(options: TabWorldOptions = {}) {
  const tools = new FakeDeskTools();
  const deskTools = deskToolsOver(tools);
  const players: FakePlayer[] = [];
  const createPlayer = () => {
    const player = new FakePlayer();
    players.push(player);
    return player;
  };
  const capabilities = options.capabilities ?? {};
  const account: AccountValue = {
    status: "ready",
    account: options.accountLoaded === false ? null : replySamples.Account,
    capability: (word) => capabilities[word] ?? "available",
    refresh: async () => undefined,
  };
  const listed = new Set<ServerId>([7, 8, 9]);

  const tree = (doc: LocalDocument, online: boolean): ReactNode => (
    <AccountContext.Provider value={account}>
      <DeskToolsContext.Provider value={deskTools}>
        <AudioPlayerContext.Provider value={createPlayer}>
          <ReportsProvider openId={doc.id} tools={deskTools} listedIds={listed}>
            <ReportsTab doc={doc} online={online} />
          </ReportsProvider>
        </AudioPlayerContext.Provider>
      </DeskToolsContext.Provider>
    </AccountContext.Provider>
  );

  const mount = (doc: LocalDocument, online = true) => {
    const view = render(tree(doc, online));
    return { ...view, show: (next: LocalDocument, nextOnline = online) => view.rerender(tree(next, nextOnline)) };
  };
  return { tools, players, mount };
}
