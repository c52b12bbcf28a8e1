// @vitest-environment jsdom
import { cleanup } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { EngineEvent } from "../engine";
import type { LocalDocument } from "../records";
import { localDoc } from "../testing/fixtures";
import type { EngineState } from "./engineContext";
import { makeWorld } from "./testing/providerWorld";
import { useEngine } from "./useEngine";
import { sameFields, useEngineState } from "./useEngineState";

afterEach(() => cleanup());

const A = localDoc({ localId: "a-000001", id: 1 });
const B = localDoc({ localId: "b-000001", id: 2 });

const pickOnline = ({ online }: EngineState) => online;
const pickConnection = ({ online, status }: EngineState) => ({ online, status });
const pickA = ({ documents }: EngineState) => documents.find((doc) => doc.localId === A.localId) ?? null;

describe("useEngineState", () => {
  it("renders a view again only when the part of the state it picked changes", async () => {
    const world = makeWorld();
    const renders = { whole: 0, online: 0, connection: 0, draft: 0 };
    const seen: { online: boolean | null; draft: LocalDocument | null } = { online: null, draft: null };
    function Whole() {
      useEngine();
      renders.whole += 1;
      return null;
    }
    function Online() {
      seen.online = useEngineState(pickOnline);
      renders.online += 1;
      return null;
    }
    function Connection() {
      useEngineState(pickConnection, sameFields);
      renders.connection += 1;
      return null;
    }
    function Draft() {
      seen.draft = useEngineState(pickA);
      renders.draft += 1;
      return null;
    }
    world.mount(
      <>
        <Whole />
        <Online />
        <Connection />
        <Draft />
      </>,
    );
    await world.flushAll();

    const savedA = { ...A, serverRev: 4, body: "mine, saved" };
    const steps: Array<[string, EngineEvent, Omit<typeof renders, "whole">]> = [
      ["the draft is listed", { type: "document", doc: A }, { online: 0, connection: 0, draft: 1 }],
      ["another draft is listed", { type: "document", doc: B }, { online: 0, connection: 0, draft: 0 }],
      ["the other draft starts sending", { type: "document", doc: { ...B, syncState: "syncing" } }, { online: 0, connection: 0, draft: 0 }],
      ["the queue moves", { type: "queue", depth: 3, waiting: 2 }, { online: 0, connection: 0, draft: 0 }],
      ["the page goes offline", { type: "online", online: false }, { online: 1, connection: 1, draft: 0 }],
      ["the draft is saved", { type: "document", doc: savedA }, { online: 0, connection: 0, draft: 1 }],
    ];
    for (const [name, event, expected] of steps) {
      const before = { ...renders };
      await world.inject(event);
      expect(
        {
          whole: renders.whole - before.whole,
          online: renders.online - before.online,
          connection: renders.connection - before.connection,
          draft: renders.draft - before.draft,
        },
        name,
      ).toEqual({ whole: 1, ...expected });
    }
    expect(seen).toEqual({ online: false, draft: savedA });
  });
});
