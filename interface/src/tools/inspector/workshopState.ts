/// The workshop conversation's state machine and the transcript helpers. Pure: reads no view,
/// clock or service.

import type { WorkshopMessage } from "../../contract";
import type { ChatOutcome } from "./chatOutcome";

export const DROPPED_STATUS = "The connection dropped. The full reply is saved — reopen the Workshop to read it.";
export const STOPPED_STATUS = "Stopped. The full reply will appear here when it's ready.";

export interface ChatTurn {
  /// A stored message's id (above 0) or a local id (below 0).
  id: number;
  role: "user" | "assistant";
  content: string;
  draftRev: number | null;
  status?: string;
}

export interface PendingReply {
  text: string;
  reply: string;
  draftId: number | null;
  afterId: number | null;
}

export interface AwaitedReply {
  text: string;
  afterId: number | null;
}

export type ChatPhase = "idle" | "sending" | "streaming" | "stopped";

export interface WorkshopChatState {
  phase: ChatPhase;
  turns: ChatTurn[];
  pending: PendingReply | null;
  input: string;
  notice: string | null;
  announcement: string;
  draftId: number | null;
  readLanded: boolean;
  serverHigh: number;
  epoch: number;
  awaitingStored: AwaitedReply | null;
  nextLocalId: number;
}

export const INITIAL_WORKSHOP_STATE: WorkshopChatState = Object.freeze({
  phase: "idle",
  turns: [],
  pending: null,
  input: "",
  notice: null,
  announcement: "",
  draftId: null,
  readLanded: false,
  serverHigh: 0,
  epoch: 0,
  awaitingStored: null,
  nextLocalId: -1,
});

/// Which read a transcript belongs to: a read taken while busy carries epoch -1 and never lands.
export interface ReadStamp {
  epoch: number;
  draftId: number | null;
}

export type WorkshopAction =
  | { type: "typed"; value: string }
  | { type: "sent" }
  | { type: "delta"; text: string }
  | { type: "stopped" }
  | { type: "settled"; outcome: ChatOutcome }
  | { type: "hydrated"; turns: ChatTurn[]; stamp: ReadStamp }
  | { type: "draft-changed"; draftId: number | null }
  | { type: "notice-dismissed" }
  | { type: "cleared"; draftId: number | null }
  | { type: "clear-refused"; draftId: number | null; sentence: string };

export function turnsFromTranscript(messages: readonly WorkshopMessage[]): ChatTurn[] {
  return messages.map((message) => ({ id: message.id, role: message.role, content: message.content, draftRev: message.draftRev }));
}

/// The loaded turns, unless they hold no more stored turns than are shown; the shown list's
/// trailing local turns (at most two) follow them.
export function mergeTurns(loaded: readonly ChatTurn[], shown: readonly ChatTurn[]): ChatTurn[] {
  const storedShown = shown.filter((turn) => turn.id > 0).length;
  if (loaded.length <= storedShown) return [...shown];
  let start = shown.length;
  while (start > 0 && shown[start - 1]!.id < 0 && shown.length - start < 2) start -= 1;
  return [...loaded, ...shown.slice(start)];
}

/// True when the loaded transcript holds the awaited reply: scanning back from the second-to-last
/// turn, the first user turn after `afterId` with the awaited text is followed by an assistant turn.
export function awaitedReplyFound(loaded: readonly ChatTurn[], awaited: AwaitedReply): boolean {
  if (awaited.afterId === null) return false;
  for (let i = loaded.length - 2; i >= 0; i -= 1) {
    const turn = loaded[i]!;
    if (turn.role === "user" && turn.id > awaited.afterId && turn.content === awaited.text) {
      return loaded[i + 1]!.role === "assistant";
    }
  }
  return false;
}

/// The highest stored id known before a send whose mark was not known when it went out (the
/// transcript had not been read). The first read may already hold that send: when its last user
/// turn is the sent text, the mark is the highest id before that turn, so the stored reply can
/// still be found. Otherwise nothing of the send is stored yet and the mark is the read's highest.
function markBeforeSend(loaded: readonly ChatTurn[], text: string, serverHigh: number): number {
  let last = loaded.length - 1;
  while (last >= 0 && loaded[last]!.role !== "user") last -= 1;
  if (last < 0 || loaded[last]!.content !== text) return serverHigh;
  return loaded.slice(0, last).reduce((high, turn) => Math.max(high, turn.id), 0);
}

function localPair(state: WorkshopChatState, pending: PendingReply, reply: string, status?: string): Pick<WorkshopChatState, "turns" | "nextLocalId"> {
  const user: ChatTurn = { id: state.nextLocalId, role: "user", content: pending.text, draftRev: null };
  const assistant: ChatTurn = { id: state.nextLocalId - 1, role: "assistant", content: reply, draftRev: null, ...(status ? { status } : {}) };
  return { turns: [...state.turns, user, assistant], nextLocalId: state.nextLocalId - 2 };
}

function settle(state: WorkshopChatState, outcome: ChatOutcome): WorkshopChatState {
  const pending = state.pending;
  if (pending === null) return state;
  const base = { ...state, phase: "idle" as const, pending: null };
  if ((outcome.kind === "done" || outcome.kind === "dropped") && pending.draftId !== state.draftId) {
    return { ...base, announcement: outcome.kind === "done" ? "Reply finished" : "Reply stopped" };
  }
  switch (outcome.kind) {
    case "done":
      return { ...base, ...localPair(state, pending, outcome.reply), announcement: "Reply finished", awaitingStored: null };
    case "dropped":
      return {
        ...base,
        // A reply the writer had stopped (set aside for the next message, or dropped while
        // hidden) keeps saying it was stopped; the stored reply replaces it when a reload finds it.
        ...localPair(state, pending, pending.reply, state.phase === "stopped" ? STOPPED_STATUS : DROPPED_STATUS),
        announcement: "Reply stopped",
        awaitingStored: { text: pending.text, afterId: pending.afterId },
      };
    case "error":
    case "notice":
      return {
        ...base,
        input: state.input.trim() === "" ? pending.text : state.input,
        notice: outcome.message,
        announcement: "",
      };
    case "fallback":
      return { ...base, input: state.input.trim() === "" ? pending.text : state.input, announcement: "" };
  }
}

function hydrate(state: WorkshopChatState, loaded: ChatTurn[], stamp: ReadStamp): WorkshopChatState {
  if (state.phase !== "idle" || stamp.epoch !== state.epoch || stamp.draftId !== state.draftId) return state;
  const highest = loaded.reduce((high, turn) => Math.max(high, turn.id), 0);
  const serverHigh = Math.max(state.serverHigh, highest);
  const landed = { ...state, readLanded: true, serverHigh };
  const awaited = state.awaitingStored;
  if (awaited === null) return { ...landed, turns: loaded };
  if (awaited.afterId === null) {
    const mark = { ...awaited, afterId: markBeforeSend(loaded, awaited.text, serverHigh) };
    if (awaitedReplyFound(loaded, mark)) return { ...landed, turns: loaded, awaitingStored: null };
    return { ...landed, turns: mergeTurns(loaded, state.turns), awaitingStored: mark };
  }
  if (awaitedReplyFound(loaded, awaited)) return { ...landed, turns: loaded, awaitingStored: null };
  return { ...landed, turns: mergeTurns(loaded, state.turns) };
}

/// The workshop's state after one action; the very same state when the action is ignored.
export function workshopReducer(state: WorkshopChatState, action: WorkshopAction): WorkshopChatState {
  switch (action.type) {
    case "typed":
      return { ...state, input: action.value };
    case "sent": {
      const text = state.input.trim();
      if (text === "" || state.phase !== "idle") return state;
      return {
        ...state,
        phase: "sending",
        input: "",
        pending: { text, reply: "", draftId: state.draftId, afterId: state.readLanded ? state.serverHigh : null },
        notice: null,
        announcement: "Reply started",
        epoch: state.epoch + 1,
      };
    }
    case "delta":
      if (state.pending === null || (state.phase !== "sending" && state.phase !== "streaming")) return state;
      return { ...state, phase: "streaming", pending: { ...state.pending, reply: state.pending.reply + action.text } };
    case "stopped":
      if (state.pending === null || (state.phase !== "sending" && state.phase !== "streaming")) return state;
      return { ...state, phase: "stopped", announcement: "Reply stopped" };
    case "settled":
      return settle(state, action.outcome);
    case "hydrated":
      return hydrate(state, action.turns, action.stamp);
    case "draft-changed":
      if (action.draftId === state.draftId) return state;
      return {
        ...state,
        draftId: action.draftId,
        readLanded: false,
        serverHigh: 0,
        epoch: state.epoch + 1,
        turns: [],
        notice: null,
        awaitingStored: null,
      };
    case "notice-dismissed":
      return state.notice === null ? state : { ...state, notice: null };
    case "cleared":
      if (state.phase !== "idle" || action.draftId !== state.draftId) return state;
      return { ...state, turns: [], readLanded: true, notice: null, awaitingStored: null, epoch: state.epoch + 1 };
    case "clear-refused":
      if (action.draftId !== state.draftId) return state;
      return { ...state, notice: action.sentence };
  }
}
