/// Holds the service's analysis of the open poem: when it runs, what it answered, why it was
/// refused, and the form and per-word corrections stored through the desk client.

import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";

import { docToText, FormSlug, type FormCheck, type ScansionAnalysis, type SyllableOverrides } from "../../contract";
import { isSettledDoc } from "../../session/toolRunner";
import type { LocalDocument } from "../../writing-core";
import { analysisRefusalOf, type AnalysisRefusal } from "./analysisRefusal";
import { createAnalysisRunner } from "./analysisRunner";
import { NEEDS_CONNECTION } from "./craftRegionState";
import {
  CraftAnalysisContext,
  CraftDeskContext,
  NO_DESK,
  type AnalysisBindings,
  type CraftAnalysisState,
  type CraftDeskApi,
  type InsertAtCaret,
  type PublishedDesk,
} from "./craftAnalysisState";
import { analysisSignature, exceedsGutterLimit } from "./gutterLimit";
import { useScaffoldList } from "./useScaffoldList";

export type CraftAnalysisStateProviderProps = {
  /// The open draft, or null.
  doc: LocalDocument | null;
  bindings: AnalysisBindings;
  api: CraftDeskApi;
  /// The gutter preference is on, or the inspector is open on the Scaffold tab.
  wanted: boolean;
  /// The `craft` capability is not `absent`.
  served: boolean;
  online: boolean;
  children?: ReactNode;
};

/// The part of the state that belongs to one opening of one draft. `epoch` tells openings apart,
/// so an answer for a draft the writer has left (even one reopened since) is never taken.
type DraftAnalysis = {
  epoch: number;
  localId: string | null;
  analysis: ScansionAnalysis | null;
  formSlug: FormSlug | null;
  checks: FormCheck[] | null;
  overrides: SyllableOverrides;
  analysing: boolean;
  refusal: AnalysisRefusal | null;
  formPending: boolean;
  formError: string | null;
};

function emptyAnalysis(epoch: number, localId: string | null): DraftAnalysis {
  return {
    epoch,
    localId,
    analysis: null,
    formSlug: null,
    checks: null,
    overrides: {},
    analysing: false,
    refusal: null,
    formPending: false,
    formError: null,
  };
}

/// A form the service names that this version does not know reads as no form.
function knownForm(slug: string | null): FormSlug | null {
  const parsed = FormSlug.safeParse(slug);
  return parsed.success ? parsed.data : null;
}

/// The signature of the words a run analysed, when the open draft still holds them: the run
/// saves the writer's latest words before it asks, and the service answers for that revision.
/// A draft changed since, or not yet read back, gives null.
function analysedSignature(doc: LocalDocument | null, baseRev: number): string | null {
  if (doc === null || doc.serverRev !== baseRev || !isSettledDoc(doc)) return null;
  return analysisSignature(doc.serverRev, doc.body);
}

function sameDesk(a: PublishedDesk | null, b: PublishedDesk): boolean {
  return a !== null && a.localId === b.localId && a.editable === b.editable && a.hasCells === b.hasCells;
}

/// Offers `CraftAnalysisState` for the open draft. The analysis runs at once when the draft
/// becomes runnable and 1,200 ms after its saved words change; it is reset whenever another draft
/// opens.
export function CraftAnalysisStateProvider(props: CraftAnalysisStateProviderProps) {
  const { doc, wanted, served, online } = props;
  const localId = doc?.localId ?? null;

  const [state, setState] = useState<DraftAnalysis>(() => emptyAnalysis(0, localId));
  const [published, setPublished] = useState<PublishedDesk | null>(null);

  const epochRef = useRef(0);
  const docRef = useRef(doc);
  docRef.current = doc;
  const bindingsRef = useRef(props.bindings);
  bindingsRef.current = props.bindings;
  const apiRef = useRef(props.api);
  apiRef.current = props.api;
  const onlineRef = useRef(online);
  onlineRef.current = online;
  const insertRef = useRef<InsertAtCaret | null>(null);
  const startedRef = useRef<string | null>(null);
  const wasOnlineRef = useRef(online);
  // A cancelled run may still be out when the next one starts; the flag clears with the last.
  const runsOut = useRef({ epoch: 0, count: 0 });

  const update = useCallback((epoch: number, patch: Partial<DraftAnalysis>) => {
    setState((current) => (current.epoch === epoch ? { ...current, ...patch } : current));
  }, []);

  const [runner] = useState(() =>
    createAnalysisRunner({
      setTimer: (callback, ms) => setTimeout(callback, ms),
      clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
      run: async () => {
        const open = docRef.current;
        if (open === null || open.id === null) return false;
        const epoch = epochRef.current;
        if (runsOut.current.epoch !== epoch) runsOut.current = { epoch, count: 0 };
        const out = runsOut.current;
        out.count += 1;
        update(epoch, { analysing: true });
        try {
          const { result, baseRev } = await bindingsRef.current.analyze({ expectDraftId: open.id });
          if (epoch !== epochRef.current) return false;
          update(epoch, {
            analysis: result.analysis,
            formSlug: knownForm(result.formSlug),
            checks: result.checks,
            overrides: result.overrides,
            refusal: null,
          });
          return analysedSignature(docRef.current, baseRev) ?? true;
        } catch (error) {
          update(epoch, { refusal: analysisRefusalOf(error) });
          return false;
        } finally {
          out.count -= 1;
          update(epoch, { analysing: out.count > 0 });
        }
      },
    }),
  );

  // Until the reset below has run for a newly opened draft, nothing of the previous one shows.
  const stale = state.localId !== localId;
  const blank = useMemo(() => emptyAnalysis(state.epoch, localId), [state.epoch, localId]);
  const current = stale ? blank : state;
  const { refusal } = current;

  const storedText = useMemo(() => (doc ? docToText(doc.contentJson) : ""), [doc?.contentJson]);
  const overCap = exceedsGutterLimit(storedText) || refusal === "payload_too_large";
  const signature = doc ? analysisSignature(doc.serverRev, doc.body) : "";
  const signatureRef = useRef(signature);
  signatureRef.current = signature;

  const deskOfDraft = published !== null && published.localId === localId ? published : null;
  const shouldRun =
    wanted &&
    served &&
    doc !== null &&
    doc.kind === "poem" &&
    doc.id !== null &&
    deskOfDraft?.editable === true &&
    !overCap &&
    refusal !== "unsupported_kind";

  useEffect(() => {
    epochRef.current += 1;
    runner.cancel();
    setState(emptyAnalysis(epochRef.current, localId));
  }, [runner, localId]);

  useEffect(() => {
    setState((now) =>
      now.refusal !== null && now.refusal !== "unsupported_kind" ? { ...now, refusal: null } : now,
    );
  }, [signature]);

  useEffect(() => {
    if (!shouldRun) {
      runner.cancel();
      startedRef.current = null;
      return;
    }
    if (startedRef.current !== localId) {
      startedRef.current = localId;
      runner.runNow(signature);
    } else {
      runner.schedule(signature);
    }
  }, [runner, shouldRun, localId, signature]);

  useEffect(() => {
    const wasOnline = wasOnlineRef.current;
    wasOnlineRef.current = online;
    if (!wasOnline && online && shouldRun && refusal !== null) runner.runNow(signature);
  }, [runner, online, shouldRun, refusal, signature]);

  useEffect(
    () => () => {
      runner.cancel();
      startedRef.current = null;
    },
    [runner],
  );

  const scaffolds = useScaffoldList(props.api, served, current.formSlug);

  const publishDesk = useCallback((desk: PublishedDesk) => {
    setPublished((now) => (sameDesk(now, desk) ? now : { ...desk }));
  }, []);

  const registerInsert = useCallback((insert: InsertAtCaret | null) => {
    insertRef.current = insert;
  }, []);

  const insertAtCaret = useCallback((text: string) => {
    const insert = insertRef.current;
    if (insert === null) return false;
    insert(text);
    return true;
  }, []);

  const reanalyse = useCallback(() => {
    if (docRef.current?.id != null) runner.runNow(signatureRef.current);
  }, [runner]);

  const setForm = useCallback(
    async (slug: FormSlug | null) => {
      const open = docRef.current;
      if (!onlineRef.current || open === null || open.id === null) return;
      const epoch = epochRef.current;
      update(epoch, { formPending: true, formError: null });
      try {
        const reply = await apiRef.current.setForm(open.id, { formSlug: slug });
        update(epoch, { formSlug: reply.formSlug });
        if (epoch === epochRef.current) runner.runNow(signatureRef.current);
      } catch {
        // Every failure of a form change reads to the writer as the connection's.
        update(epoch, { formError: NEEDS_CONNECTION });
      } finally {
        update(epoch, { formPending: false });
      }
    },
    [runner, update],
  );

  const setScansion = useCallback(
    async (word: string, syllables: number | null): Promise<SyllableOverrides> => {
      const open = docRef.current;
      if (!onlineRef.current || open === null || open.id === null) return {};
      const epoch = epochRef.current;
      const reply = await apiRef.current.setScansion(open.id, { word, syllables });
      update(epoch, { overrides: reply.overrides });
      if (epoch === epochRef.current) runner.runNow(signatureRef.current);
      return reply.overrides;
    },
    [runner, update],
  );

  const deskEditable = deskOfDraft?.editable ?? false;
  const deskHasCells = deskOfDraft?.hasCells ?? false;
  const desk = useMemo(
    () => (deskEditable || deskHasCells ? { editable: deskEditable, hasCells: deskHasCells } : NO_DESK),
    [deskEditable, deskHasCells],
  );

  const value = useMemo<CraftAnalysisState>(
    () => ({
      analysis: current.analysis,
      formSlug: current.formSlug,
      checks: current.checks,
      overrides: current.overrides,
      analysing: current.analysing,
      overCap,
      refusal: current.refusal,
      scaffolds,
      formPending: current.formPending,
      formError: current.formError,
      desk,
      publishDesk,
      registerInsert,
      insertAtCaret,
      setForm,
      setScansion,
      reanalyse,
    }),
    [
      current.analysis,
      current.formSlug,
      current.checks,
      current.overrides,
      current.analysing,
      current.refusal,
      current.formPending,
      current.formError,
      overCap,
      scaffolds,
      desk,
      publishDesk,
      registerInsert,
      insertAtCaret,
      setForm,
      setScansion,
      reanalyse,
    ],
  );

  return (
    <CraftDeskContext.Provider value={desk}>
      <CraftAnalysisContext.Provider value={value}>{props.children}</CraftAnalysisContext.Provider>
    </CraftDeskContext.Provider>
  );
}
