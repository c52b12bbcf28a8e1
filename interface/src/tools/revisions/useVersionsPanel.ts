/// The revisions panel's state and flows: the list, pin, restore, compare and taking a title
/// back. Every asynchronous step checks the view stamp it took, so a reply for a draft the panel
/// has left never touches the panel (a failure sentence goes to the status line instead).

import { useCallback, useEffect, useRef, useState } from "react";
import { docToText, type RunList, type Version, type VersionDetail } from "../../contract";
import { useCapability, useDeskApi } from "../../session";
import type { ShellSentence, TitleCoordination } from "../../screen-kit/shellContext";
import type { LocalDocument } from "../../writing-core";
import { useEngineState, useLiveEngine, type EngineState } from "../../writing-core/provider";
import { useDeskTools } from "../desk";
import { useReports } from "../reports";
import { createViewStamp } from "../share";
import { raterRunFor, scoresOfRun, type RaterScores } from "./rubricDelta";
import { mayTakeTitleBack, offerForVersion, renameThroughField } from "./titleQueries";
import {
  handOverThenRequest,
  newestFirst,
  NO_VERSION_OPS,
  PIN_FAILED,
  RESTORE_FAILED,
  restoredSentence,
  TITLE_REFUSED,
  versionOpsReducer,
  versionWriteGate,
  writeFailureSentence,
  type VersionOpsAction,
  type VersionOpsState,
  type WriteGate,
} from "./versionRules";

export type VersionsList = { phase: "loading" } | { phase: "ready"; versions: Version[] } | { phase: "error" } | { phase: "unsent" };

export interface CompareState {
  before: Version;
  after: Version;
  beforeBody: string | null;
  afterBody: string | null;
  failed: boolean;
}

export type Say = (sentence: Pick<ShellSentence, "text" | "tone">) => void;

export interface VersionsPanelModel {
  list: VersionsList;
  runs: RunList | null;
  gate: WriteGate;
  ops: VersionOpsState;
  error: string | null;
  label: string;
  setLabel: (label: string) => void;
  compare: CompareState | null;
  scores: ReadonlyMap<number, RaterScores>;
  canTakeTitle: boolean;
  pin: () => void;
  restore: (version: Version) => void;
  openCompare: (before: Version, after: Version) => void;
  closeCompare: () => void;
  takeTitle: (title: string, fromOffer: boolean) => void;
  openRun: (shortId: string) => void;
}

const bodyOf = (detail: VersionDetail) => (detail.version.contentJson ? docToText(detail.version.contentJson) : detail.version.body);

const sameCompare = (c: CompareState | null, before: Version, after: Version) => c !== null && c.before.id === before.id && c.after.id === after.id;

const isOnline = ({ online }: EngineState) => online;

export function useVersionsPanel(doc: LocalDocument, onSay: Say, titles: TitleCoordination | null): VersionsPanelModel {
  const engine = useLiveEngine();
  const online = useEngineState(isOnline);
  const api = useDeskApi();
  const tools = useDeskTools();
  const reports = useReports();
  const capability = useCapability("versions_write");
  const [view] = useState(createViewStamp);
  const [list, setList] = useState<VersionsList>({ phase: "loading" });
  const [runs, setRuns] = useState<RunList | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [label, setLabel] = useState("");
  const [compare, setCompare] = useState<CompareState | null>(null);
  const compareAsked = useRef(0);
  const [scores, setScores] = useState<ReadonlyMap<number, RaterScores>>(new Map());
  const opsRef = useRef<VersionOpsState>(NO_VERSION_OPS);
  const [ops, setOps] = useState<VersionOpsState>(NO_VERSION_OPS);
  // Flows read the newest render's values when they settle, not the ones they started with.
  const live = useRef({ doc, onSay, titles, engine, api, tools, label });
  live.current = { doc, onSay, titles, engine, api, tools, label };

  const { localId, id: serverId } = doc;
  const key = `${localId}:${serverId ?? "unsent"}`;
  const gate = versionWriteGate({ serverId, inConflict: doc.syncState === "conflict", capability, online });

  const record = useCallback((action: VersionOpsAction) => {
    opsRef.current = versionOpsReducer(opsRef.current, action);
    setOps(opsRef.current);
  }, []);

  const loadList = useCallback(
    (forLocalId: string) => {
      const valid = view.stamp();
      setList({ phase: "loading" });
      live.current.engine.listVersions(forLocalId).then(
        (reply) => {
          if (valid()) setList(reply === null ? { phase: "unsent" } : { phase: "ready", versions: newestFirst(reply.versions) });
        },
        () => {
          if (valid()) setList({ phase: "error" });
        },
      );
    },
    [view],
  );

  useEffect(() => {
    view.open();
    loadList(localId);
    setCompare(null);
    setError(null);
    setScores(new Map());
    setLabel("");
  }, [key, localId, loadList, view]);

  useEffect(() => {
    setRuns(null);
    if (serverId === null) return;
    const valid = view.stamp();
    live.current.tools.getRuns(serverId).then(
      (reply) => {
        if (valid()) setRuns(reply);
      },
      // Without runs the panel only loses its chips and the rubric.
      () => undefined,
    );
  }, [serverId, view]);

  // A panel that goes away sends what its flows still have to say to the status line.
  useEffect(() => () => view.open(), [view]);

  const say = (valid: () => boolean, sentence: string) => {
    if (valid()) setError(sentence);
    else live.current.onSay({ text: sentence, tone: "alert" });
  };

  const pin = async () => {
    const { tools: t, api: a } = live.current;
    if (serverId === null || !gate.canWrite || opsRef.current.pins.has(localId)) return;
    const valid = view.stamp();
    record({ type: "pin", localId });
    setError(null);
    const text = live.current.label.trim();
    const outcome = await handOverThenRequest({
      handOver: () => t.handOver(),
      request: () => a.pinVersion(serverId, text === "" ? {} : { label: text }),
    });
    if (outcome.status !== "done") say(valid, writeFailureSentence(outcome.error, PIN_FAILED));
    else if (valid()) {
      setLabel("");
      loadList(localId);
    }
    record({ type: "pin-settled", localId });
  };

  const restore = async (version: Version) => {
    const { tools: t, api: a, engine: e } = live.current;
    if (serverId === null || !gate.canWrite || opsRef.current.restores.has(localId)) return;
    const valid = view.stamp();
    record({ type: "restore", localId, versionId: version.id });
    live.current.titles?.hold(localId, { type: "start" });
    setError(null);
    let answered = false;
    let fresh: Version[] | null = null;
    try {
      const outcome = await handOverThenRequest({
        handOver: () => t.handOver(),
        request: async () => {
          const reply = await a.restoreVersion(serverId, version.id);
          answered = true;
          live.current.titles?.hold(localId, { type: "done", rev: reply.restoredRev });
          return reply;
        },
        adopt: () => e.refresh(),
        relist: async () => {
          const reply = await e.listVersions(localId);
          fresh = reply === null ? null : newestFirst(reply.versions);
          if (valid()) setList(fresh === null ? { phase: "unsent" } : { phase: "ready", versions: fresh });
        },
      });
      if (outcome.status !== "done") {
        say(valid, writeFailureSentence(outcome.error, RESTORE_FAILED));
        return;
      }
      const displacedId = outcome.result.displacedVersionId;
      const displaced = (fresh as Version[] | null)?.find((v) => v.id === displacedId)?.versionNumber ?? null;
      if (valid()) setCompare(null);
      live.current.onSay({ text: restoredSentence(version.versionNumber, displaced), tone: "polite" });
      const stored = await e.storedDocument(localId).catch(() => null);
      const current = { ...live.current.doc, title: stored?.title ?? live.current.doc.title };
      live.current.titles?.offer(localId, offerForVersion(current, version));
    } finally {
      if (!answered) live.current.titles?.hold(localId, { type: "failed" });
      record({ type: "restore-settled", localId });
    }
  };

  const loadScores = async (versions: readonly Version[], runList: RunList | null): Promise<Map<number, RaterScores>> => {
    const found = new Map<number, RaterScores>();
    if (serverId === null) return found;
    await Promise.all(
      versions.map(async (version) => {
        const shortId = raterRunFor(runList, version.versionNumber);
        if (shortId === null) return;
        try {
          const got = scoresOfRun(await live.current.tools.getRun(serverId, shortId));
          if (got) found.set(version.versionNumber, got);
        } catch {
          // A rater run that cannot be read only drops the rubric rows.
        }
      }),
    );
    return found;
  };

  const openCompare = async (before: Version, after: Version) => {
    const valid = view.stamp();
    // Only the latest compare's rater scores are shown: an earlier one's may answer after it.
    const asked = ++compareAsked.current;
    const e = live.current.engine;
    setCompare({ before, after, beforeBody: null, afterBody: null, failed: false });
    const fail = () => setCompare((c) => (sameCompare(c, before, after) ? { ...c!, failed: true } : c));
    try {
      const [b, a] = await Promise.all([e.loadVersion(localId, before.id), e.loadVersion(localId, after.id)]);
      if (!valid()) return;
      if (b === null || a === null) {
        fail();
        return;
      }
      setCompare((c) => (sameCompare(c, before, after) ? { ...c!, beforeBody: bodyOf(b), afterBody: bodyOf(a) } : c));
      const found = await loadScores([before, after], runs);
      if (valid() && asked === compareAsked.current) setScores(found);
    } catch {
      if (valid()) fail();
    }
  };

  const canTakeTitle = mayTakeTitleBack(titles, doc);

  const takeTitle = (title: string, fromOffer: boolean) => {
    const current = live.current.titles;
    if (!mayTakeTitleBack(current, live.current.doc)) return;
    setError(null);
    if (renameThroughField(current, localId, title) === "refused") {
      setError(TITLE_REFUSED);
      return;
    }
    if (fromOffer) current.offer(localId, null);
  };

  return {
    list,
    runs,
    gate,
    ops,
    error,
    label,
    setLabel,
    compare,
    scores,
    canTakeTitle,
    pin: () => void pin(),
    restore: (version) => void restore(version),
    openCompare: (before, after) => void openCompare(before, after),
    closeCompare: () => setCompare(null),
    takeTitle,
    openRun: (shortId) => void reports.openStoredRun(shortId),
  };
}
