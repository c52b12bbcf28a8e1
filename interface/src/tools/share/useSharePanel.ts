/// The share panel's state and flows for one open draft: loading the links and notes, minting,
/// copying, revoking, and moderating notes. Every reply checks the view stamp taken when its
/// flow started, so a reply for a draft the panel has left never touches the panel; the
/// link-reveal effects still apply, because that store is keyed by draft.

import { useCallback, useEffect, useReducer, useRef, useState } from "react";

import type { ShareComment, ShareLink } from "../../contract";
import type { CapabilityState, DeskApiClient } from "../../session";
import { systemClipboard } from "../craft";
import type { LinkReveal, LinkRevealEntry } from "./linkReveal";
import { REVOKE_CLOSED, revokeConfirmReducer, type RevokeConfirm } from "./revokeConfirm";
import {
  mintErrorSentence,
  noteStateLines,
  NOTE_FAILED,
  READER_BLOCKED,
  READER_UNBLOCKED,
  REVOKE_FAILED,
  shareGate,
  sortNotes,
  wantsComments,
  type ReportReason,
  type ShareGate,
} from "./shareRules";
import { createViewStamp } from "./viewStamp";

export type ShareApi = Pick<
  DeskApiClient,
  | "listShareLinks"
  | "listShareComments"
  | "createShareLink"
  | "revokeShareLink"
  | "moderateComment"
  | "reportShareComment"
  | "blockShareComment"
>;

export type SharePanelState =
  | { status: "loading" }
  | { status: "unsent" }
  | { status: "ready"; links: ShareLink[]; summary: string; notes: ShareComment[] }
  | { status: "error" };

export type CreateOptions = { allowComments: boolean; allowKudos: boolean; expiresInDays: number | null };

export const DEFAULT_CREATE_OPTIONS: CreateOptions = Object.freeze({ allowComments: true, allowKudos: true, expiresInDays: null });

export type ReportQuestion = { commentId: number; reason: ReportReason | null };

export interface SharePanelInputs {
  localId: string;
  draftId: number | null;
  online: boolean;
  share: CapabilityState;
  shareReports: CapabilityState;
  api: ShareApi;
  handOver: () => Promise<void>;
  reveal: LinkReveal;
}

export interface SharePanel {
  panel: SharePanelState;
  gate: ShareGate;
  reveal: LinkRevealEntry | null;
  options: CreateOptions;
  setOptions: (options: CreateOptions) => void;
  mintError: string | null;
  revokeError: { linkId: number; text: string } | null;
  confirm: RevokeConfirm;
  noteInFlight: number | null;
  noteError: { commentId: number; text: string } | null;
  question: ReportQuestion | null;
  reported: ReadonlySet<number>;
  announcement: string;
  mint: () => void;
  copy: () => void;
  hide: () => void;
  ask: (linkId: number) => void;
  keep: () => void;
  revoke: (linkId: number) => void;
  moderate: (note: ShareComment) => void;
  openQuestion: (note: ShareComment) => void;
  chooseReason: (reason: ReportReason | null) => void;
  submitReport: () => void;
  closeQuestion: () => void;
  block: (note: ShareComment) => void;
}

export function useSharePanel(inputs: SharePanelInputs): SharePanel {
  const { localId, draftId, online, share, shareReports, api, handOver, reveal } = inputs;
  const gate = shareGate(draftId !== null, share, online);
  const reportsReady = gate.canAct && shareReports === "available";

  const stamp = useRef(createViewStamp()).current;
  const [panel, setPanel] = useState<SharePanelState>({ status: "loading" });
  const [options, setOptions] = useState<CreateOptions>(DEFAULT_CREATE_OPTIONS);
  const [mintError, setMintError] = useState<string | null>(null);
  const [revokeError, setRevokeError] = useState<{ linkId: number; text: string } | null>(null);
  const [confirm, sendConfirm] = useReducer(revokeConfirmReducer, REVOKE_CLOSED);
  const [noteInFlight, setNoteInFlightState] = useState<number | null>(null);
  const [noteError, setNoteError] = useState<{ commentId: number; text: string } | null>(null);
  const [question, setQuestion] = useState<ReportQuestion | null>(null);
  const [reported, setReported] = useState<ReadonlySet<number>>(new Set());
  const [announcement, setAnnouncement] = useState("");

  // The flows read these at the moment they start; a second press in the same turn of the
  // event loop must see the first one's mark, not the state of the last render.
  const flight = useRef({ note: null as number | null, revoke: null as number | null, mints: new Set<number>() });
  const setNoteInFlight = (id: number | null) => {
    flight.current.note = id;
    setNoteInFlightState(id);
  };
  const latest = useRef({ reveal, gate, reportsReady, question, panel });
  latest.current = { reveal, gate, reportsReady, question, panel };

  const load = useCallback(
    (id: number | null) => {
      const valid = stamp.stamp();
      if (id === null) {
        setPanel({ status: "unsent" });
        return;
      }
      setPanel({ status: "loading" });
      api.listShareLinks(id).then(
        async (list) => {
          const lists = await Promise.allSettled(
            list.links.filter(wantsComments).map((link) => api.listShareComments(id, link.id)),
          );
          // A link whose notes could not be read only leaves those notes out.
          const notes = lists.flatMap((outcome) => (outcome.status === "fulfilled" ? outcome.value.comments : []));
          if (valid()) setPanel({ status: "ready", links: list.links, summary: list.summary, notes: sortNotes(notes) });
        },
        () => {
          if (valid()) setPanel({ status: "error" });
        },
      );
    },
    [api, stamp],
  );

  const key = `${localId}:${draftId ?? "unsent"}`;
  useEffect(() => {
    stamp.open();
    setMintError(null);
    setRevokeError(null);
    setNoteError(null);
    setNoteInFlight(null);
    setQuestion(null);
    setReported(new Set());
    setAnnouncement("");
    sendConfirm({ type: "reset" });
    flight.current.revoke = null;
    load(draftId);
  }, [key, draftId, load, stamp]);

  const entry = draftId === null ? null : (reveal.state.get(draftId) ?? null);

  const mint = () => {
    const id = draftId;
    if (id === null || !latest.current.gate.canAct) return;
    if (latest.current.reveal.state.get(id)?.status === "minting" || flight.current.mints.has(id)) return;
    const valid = stamp.stamp();
    const chosen = options;
    flight.current.mints.add(id);
    setMintError(null);
    reveal.send({ type: "mint", draftId: id });
    (async () => {
      await handOver();
      return api.createShareLink(id, chosen);
    })().then(
      (created) => {
        flight.current.mints.delete(id);
        reveal.send({ type: "minted", draftId: id, link: created.url, linkId: created.link.id });
        if (valid()) load(id);
      },
      (failure: unknown) => {
        flight.current.mints.delete(id);
        reveal.send({ type: "mint-failed", draftId: id });
        if (valid()) setMintError(mintErrorSentence(failure));
      },
    );
  };

  const copy = () => {
    const id = draftId;
    const shown = id === null ? undefined : latest.current.reveal.state.get(id);
    if (id === null || shown?.status !== "revealed") return;
    const clipboard = systemClipboard();
    if (clipboard === null) return;
    clipboard.writeText(shown.link).then(
      () => reveal.send({ type: "copied", draftId: id }),
      () => reveal.send({ type: "copy-failed", draftId: id }),
    );
  };

  const hide = () => {
    if (draftId !== null) reveal.send({ type: "hide", draftId });
  };

  const ask = (linkId: number) => sendConfirm({ type: "ask", linkId });
  const keep = () => sendConfirm({ type: "keep" });

  const revoke = (linkId: number) => {
    const id = draftId;
    if (id === null || !latest.current.gate.canAct) return;
    if (flight.current.revoke !== null) return;
    const valid = stamp.stamp();
    flight.current.revoke = linkId;
    setRevokeError(null);
    sendConfirm({ type: "revoke", linkId });
    api.revokeShareLink(id, linkId).then(
      () => {
        reveal.send({ type: "link-revoked", draftId: id, linkId });
        if (!valid()) return;
        flight.current.revoke = null;
        sendConfirm({ type: "revoked" });
        load(id);
      },
      () => {
        if (!valid()) return;
        flight.current.revoke = null;
        sendConfirm({ type: "revoke-failed" });
        setRevokeError({ linkId, text: REVOKE_FAILED });
      },
    );
  };

  /// Runs one note action: at most one in flight per panel, its failure told on the note.
  const noteAction = <T,>(note: ShareComment, call: (id: number) => Promise<T>, done: (reply: T) => void) => {
    const id = draftId;
    if (id === null || flight.current.note !== null) return;
    const valid = stamp.stamp();
    setNoteError(null);
    setNoteInFlight(note.id);
    call(id).then(
      (reply) => {
        if (!valid()) return;
        setNoteInFlight(null);
        done(reply);
      },
      () => {
        if (!valid()) return;
        setNoteInFlight(null);
        setNoteError({ commentId: note.id, text: NOTE_FAILED });
      },
    );
  };

  const replaceNote = (updated: ShareComment) =>
    setPanel((current) =>
      current.status === "ready"
        ? { ...current, notes: current.notes.map((note) => (note.id === updated.id ? updated : note)) }
        : current,
    );

  const moderate = (note: ShareComment) => {
    if (!latest.current.gate.canAct) return;
    noteAction(
      note,
      (id) => api.moderateComment(id, note.shareLinkId, note.id, { hidden: !note.hidden }),
      (reply) => replaceNote(reply.comment),
    );
  };

  const openQuestion = (note: ShareComment) => {
    if (!latest.current.reportsReady || flight.current.note !== null) return;
    setNoteError(null);
    setQuestion({ commentId: note.id, reason: null });
  };

  const chooseReason = (reason: ReportReason | null) =>
    setQuestion((open) => (open === null ? open : { ...open, reason }));

  const closeQuestion = () => {
    if (flight.current.note === null) setQuestion(null);
  };

  const findNote = (commentId: number): ShareComment | undefined => {
    const current = latest.current.panel;
    return current.status === "ready" ? current.notes.find((note) => note.id === commentId) : undefined;
  };

  const submitReport = () => {
    const open = latest.current.question;
    if (open === null || !latest.current.reportsReady) return;
    const note = findNote(open.commentId);
    if (note === undefined || flight.current.note !== null) return;
    setAnnouncement("");
    noteAction(
      note,
      (id) => api.reportShareComment(id, note.shareLinkId, note.id, open.reason === null ? {} : { reason: open.reason }),
      (reply) => {
        replaceNote(reply.comment);
        setReported((was) => new Set(was).add(reply.comment.id));
        setQuestion(null);
        setAnnouncement(noteStateLines(reply.comment, true)[0] ?? "");
      },
    );
  };

  const block = (note: ShareComment) => {
    if (!latest.current.reportsReady || flight.current.note !== null) return;
    const blocked = note.blocked !== true;
    setAnnouncement("");
    noteAction(
      note,
      (id) => api.blockShareComment(id, note.shareLinkId, note.id, { blocked }),
      (reply) => {
        setPanel((current) => {
          if (current.status !== "ready" || !current.links.some((link) => link.id === note.shareLinkId)) return current;
          const others = current.notes.filter((other) => other.shareLinkId !== note.shareLinkId);
          return { ...current, notes: sortNotes([...others, ...reply.comments]) };
        });
        setQuestion((open) => (open !== null && open.commentId === note.id ? null : open));
        setAnnouncement(blocked ? READER_BLOCKED : READER_UNBLOCKED);
      },
    );
  };

  return {
    panel,
    gate,
    reveal: entry,
    options,
    setOptions,
    mintError,
    revokeError,
    confirm,
    noteInFlight,
    noteError,
    question,
    reported,
    announcement,
    mint,
    copy,
    hide,
    ask,
    keep,
    revoke,
    moderate,
    openQuestion,
    chooseReason,
    submitReport,
    closeQuestion,
    block,
  };
}
