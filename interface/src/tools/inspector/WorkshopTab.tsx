/// The workshop conversation about the open draft: the transcript, the reply being written, the
/// composer, and the clear dialog the inspector's header opens.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { docToText, WORKSHOP_MESSAGE_MAX } from "../../contract";
import { capabilityBlockReason, DeskApiError, getTelemetry, useCapability, type TelemetryEvent } from "../../session";
import type { LocalDocument } from "../../writing-core";
import { ConfirmDialog } from "../../screen-kit";
import { useDeskTools } from "../desk";
import { ChatComposer } from "./ChatComposer";
import { ChatTurnView } from "./ChatTurnView";
import { pairTurns, readerStatus, readsFirstLine, STOPPED_STATUS } from "./transcriptView";
import { useWorkshopChat } from "./useWorkshopChat";
import { workshopTelemetryEvent } from "./workshopTelemetry";

export const CLEAR_IN_FLIGHT_SENTENCE = "A reply is still being written. Clear the conversation once it has arrived.";
const FOLLOW_WITHIN_PX = 24;

/// A quiet button the inspector shows in its head on the workshop's behalf.
export interface HeaderAction {
  label: string;
  run: () => void;
}

export interface WorkshopTabProps {
  doc: LocalDocument;
  online: boolean;
  hidden: boolean;
  onHeaderAction: (action: HeaderAction | null) => void;
  pulledAt: string | null;
  /// Where each send's telemetry goes; the process-wide buffer unless given.
  record?: (event: TelemetryEvent) => void;
}

const recordInBuffer = (event: TelemetryEvent): void => getTelemetry().record(event);

export function WorkshopTab({ doc, online, hidden, onHeaderAction, pulledAt, record = recordInBuffer }: WorkshopTabProps) {
  const tools = useDeskTools();
  const capability = useCapability("workshop");
  const recordLive = useRef(record);
  recordLive.current = record;
  const { state, controller } = useWorkshopChat({
    transport: tools.chat,
    loadTranscript: (draftId) => tools.loadTranscript(draftId).then((messages) => ({ messages })),
    onSettled: ({ outcome, latencyMs }) => {
      const event = workshopTelemetryEvent(outcome, latencyMs, Date.now());
      if (event) recordLive.current(event);
    },
  });
  const draftId = doc.id;
  const [clearOpen, setClearOpen] = useState(false);
  const [clearing, setClearing] = useState(false);
  const transcript = useRef<HTMLDivElement>(null);
  const [following, setFollowing] = useState(true);

  useEffect(() => {
    controller.draftChanged(draftId);
    setClearOpen(false);
  }, [controller, draftId]);

  useEffect(() => {
    if (draftId !== null && capability === "available" && online) controller.reload();
  }, [controller, draftId, capability, online]);

  useEffect(() => {
    if (!hidden) controller.retryAwaited();
  }, [controller, hidden, pulledAt]);

  const offerClear = !hidden && state.turns.length > 0 && state.phase === "idle" && state.readLanded;
  const openClear = useCallback(() => setClearOpen(true), []);
  useEffect(() => {
    onHeaderAction(offerClear ? { label: "Clear conversation", run: openClear } : null);
  }, [offerClear, openClear, onHeaderAction]);

  const confirmClear = () => {
    if (draftId === null || clearing) return;
    setClearing(true);
    tools.clearTranscript(draftId).then(
      () => {
        setClearing(false);
        controller.cleared(draftId);
        setClearOpen(false);
      },
      (error: unknown) => {
        setClearing(false);
        setClearOpen(false);
        if (error instanceof DeskApiError && error.code === "in_flight") controller.clearRefused(draftId, CLEAR_IN_FLIGHT_SENTENCE);
      },
    );
  };

  const pending = state.pending !== null && state.pending.draftId === state.draftId ? state.pending : null;
  const empty = state.turns.length === 0 && pending === null;
  const groups = useMemo(() => pairTurns(state.turns), [state.turns]);

  useLayoutEffect(() => {
    const box = transcript.current;
    if (!box || empty || hidden || !following) return;
    box.scrollTop = box.scrollHeight;
  }, [state.turns, pending, state.phase, hidden, empty, following]);

  const onScroll = () => {
    const box = transcript.current;
    if (!box) return;
    setFollowing(box.scrollHeight - box.scrollTop - box.clientHeight <= FOLLOW_WITHIN_PX);
  };

  const jumpToNewest = () => {
    setFollowing(true);
    const box = transcript.current;
    if (box) box.scrollTop = box.scrollHeight;
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape" && (state.phase === "sending" || state.phase === "streaming")) {
      event.stopPropagation();
      controller.stop();
    }
  };

  const readsFirst = readsFirstLine(docToText(doc.contentJson).length, doc.kind, doc.projectId !== null);
  const streaming = state.phase === "sending" || state.phase === "streaming";
  const blocked = capabilityBlockReason(capability, online, "Needs a connection");
  const pendingVariant = state.phase === "stopped" ? "stopped" : pending?.reply === "" ? "waiting" : "streaming";

  return (
    <div
      className="workshop"
      hidden={hidden}
      {...(hidden ? {} : { id: "inspector-panel", role: "tabpanel", "aria-labelledby": "inspector-tab-workshop" })}
      onKeyDown={onKeyDown}
    >
      <div ref={transcript} className="workshop__transcript" role="log" aria-live="off" onScroll={onScroll}>
        {empty ? (
          <>
            <p className="workshop__empty-lead">
              Talk through the piece with the Workshop. It has read this draft — nothing leaves your desk.
            </p>
            <p className="workshop__empty-note">It talks craft; it won't write lines for you.</p>
          </>
        ) : (
          <>
            {groups.map((group) => (
              <div className="workshop__pair" key={group[0]!.id}>
                {group.map((turn) =>
                  turn.role === "user" ? (
                    <ChatTurnView key={turn.id} variant="user" text={turn.content} />
                  ) : (
                    <ChatTurnView key={turn.id} variant="reader" text={turn.content} status={readerStatus(turn, doc.serverRev)} />
                  ),
                )}
              </div>
            ))}
            {pending && (
              <div className="workshop__pair">
                <ChatTurnView variant="user" text={pending.text} />
                <ChatTurnView
                  variant={pendingVariant}
                  text={pending.reply}
                  status={state.phase === "stopped" ? STOPPED_STATUS : undefined}
                />
              </div>
            )}
          </>
        )}
      </div>
      {!following && !empty && (
        <button type="button" className="workshop__newest-pill" aria-label="Jump to the newest reply" onClick={jumpToNewest}>
          Newest ↓
        </button>
      )}
      {state.notice !== null && (
        <div className="workshop__notice" role="alert">
          <p>{state.notice}</p>
          <button type="button" onClick={() => controller.dismissNotice()}>
            Dismiss
          </button>
        </div>
      )}
      {readsFirst && <p className="workshop__reads-first">{readsFirst}</p>}
      <ChatComposer
        value={state.input}
        onChange={(value) => controller.setInput(value)}
        onSend={() => controller.send()}
        onStop={() => controller.stop()}
        placeholder="Ask about a line, a stanza, a doubt…"
        composeLabel="Ask the Workshop about this draft"
        sendLabel="Send"
        maxChars={WORKSHOP_MESSAGE_MAX}
        streaming={streaming}
        busy={state.phase === "sending" || state.phase === "streaming"}
        disabledReason={blocked}
      />
      <p className="visually-hidden" aria-live="polite">
        {state.announcement}
      </p>
      <ConfirmDialog
        open={clearOpen}
        title="Clear this conversation?"
        confirmLabel="Yes, clear"
        cancelLabel="Keep"
        busy={clearing}
        onConfirm={confirmClear}
        onCancel={() => setClearOpen(false)}
      >
        <p>Every message in this conversation goes, and it can't be undone.</p>
      </ConfirmDialog>
    </div>
  );
}
