/// The service's analysis of the open poem as the desk page and the craft tabs read it, and the
/// value offered outside any provider.

import { createContext } from "react";

import type {
  CraftAnalysis,
  FormCheck,
  FormSlug,
  Scaffold,
  ScaffoldList,
  ScansionAnalysis,
  SetFormReply,
  SetFormRequest,
  SetScansionReply,
  SetScansionRequest,
  SyllableOverrides,
} from "../../contract";
import type { CheckedToolResult } from "../../session/toolRunner";
import type { AnalysisRefusal } from "./analysisRefusal";

/// The open draft's tool bindings, of which the analysis uses `analyze` alone.
export interface AnalysisBindings {
  analyze(options: { expectDraftId: number | null }): Promise<CheckedToolResult<CraftAnalysis>>;
}

/// The desk client calls the analysis state makes.
export interface CraftDeskApi {
  getScaffolds(): Promise<ScaffoldList>;
  setForm(draftId: number, body: SetFormRequest): Promise<SetFormReply>;
  setScansion(draftId: number, body: SetScansionRequest): Promise<SetScansionReply>;
}

/// What the open desk page reports about itself.
export type PublishedDesk = { localId: string; editable: boolean; hasCells: boolean };

export type DeskReport = { editable: boolean; hasCells: boolean };

/// Inserts a line of text at the desk editor's caret.
export type InsertAtCaret = (text: string) => unknown;

export type CraftAnalysisState = {
  analysis: ScansionAnalysis | null;
  formSlug: FormSlug | null;
  checks: FormCheck[] | null;
  overrides: SyllableOverrides;
  analysing: boolean;
  overCap: boolean;
  refusal: AnalysisRefusal | null;
  scaffolds: Scaffold[] | null;
  formPending: boolean;
  formError: string | null;
  desk: DeskReport;
  publishDesk(desk: PublishedDesk): void;
  registerInsert(insert: InsertAtCaret | null): void;
  insertAtCaret(text: string): boolean;
  setForm(slug: FormSlug | null): Promise<void>;
  setScansion(word: string, syllables: number | null): Promise<SyllableOverrides>;
  reanalyse(): void;
};

export const NO_DESK: DeskReport = Object.freeze({ editable: false, hasCells: false });

export const DEFAULT_CRAFT_ANALYSIS_STATE: CraftAnalysisState = Object.freeze({
  analysis: null,
  formSlug: null,
  checks: null,
  overrides: {},
  analysing: false,
  overCap: false,
  refusal: null,
  scaffolds: null,
  formPending: false,
  formError: null,
  desk: NO_DESK,
  publishDesk: () => undefined,
  registerInsert: () => undefined,
  insertAtCaret: () => false,
  setForm: async () => undefined,
  setScansion: async () => ({}),
  reanalyse: () => undefined,
});

export const CraftAnalysisContext = createContext<CraftAnalysisState>(DEFAULT_CRAFT_ANALYSIS_STATE);

/// The open desk page's report alone, for views that show nothing of the analysis: the value
/// changes with each run (analysing, the answer), which should not draw the whole frame again.
export const CraftDeskContext = createContext<DeskReport>(NO_DESK);
