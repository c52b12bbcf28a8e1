/// What the app shell hands every route page through the router's outlet, the sentence the
/// status line shows besides the save state, and the record through which a version's title is
/// taken back through the desk page's title field.

import { useOutletContext } from "react-router-dom";

import type { Project } from "../contract/projects";
import type { CommandBus } from "../desktop/commandBus";
import type { LocalDocument } from "../writing-core/records";

/// Commits the open desk page's words and completes; fails when they could not be committed.
export type HandOver = () => Promise<void>;

/// A status-line sentence. An alert is announced at once and stays until replaced; a polite one
/// clears itself. A sentence the shell owns survives the writer's typing.
export interface ShellSentence {
  text: string;
  tone: "polite" | "alert";
  owner?: "shell";
  spokenOnly?: boolean;
  /// The line makes room for the whole sentence (hiding its counts, then taking two rows)
  /// rather than cut it short.
  whole?: boolean;
}

/// A request to focus something on a desk page; `token` is the request's time in milliseconds,
/// so every request is new even for the same draft.
export interface FocusRequest {
  localId: string;
  token: number;
  /// Honoured only while nothing on the page holds focus: a request the writer did not make
  /// (the draft reopened at start-up) never takes focus from where the writer put it.
  unlessFocused?: boolean;
}

export interface RegionFocus {
  region: "progress" | "arc";
  token: number;
}

/// The title field a desk page registers: whether the writer may edit it now, and a rename that
/// says whether it took.
export interface TitleFieldReport {
  editable: boolean;
  rename: (title: string) => boolean;
}

export interface ShellArc {
  pending: boolean;
  refusal: string | null;
  ask: () => void;
}

export interface ShellTrash {
  busy: boolean;
  restore: (draft: LocalDocument) => void;
  trashBook: (book: Project) => void;
}

export interface ShellGone {
  busy: boolean;
  keep: (draft: LocalDocument) => void;
  remove: (draft: LocalDocument) => void;
  /// The shell's hand-over registry: the desk page registers its commit and calls the returned
  /// function, with its final commit, when it goes.
  registerHandOver: (localId: string, handOver: HandOver) => (completion?: Promise<unknown>) => void;
  errorFor: (localId: string) => string | null;
  sayArrival: (text: string) => void;
}

export interface ShellContext {
  bus: CommandBus;
  titleFocusRequest: FocusRequest | null;
  requestTitleFocus: (localId: string) => void;
  editorFocusRequest: FocusRequest | null;
  saySentence: (sentence: ShellSentence) => void;
  sentence: ShellSentence | null;
  regionFocus: RegionFocus | null;
  arc: ShellArc;
  trash: ShellTrash;
  gone: ShellGone;
  reportTrimming: (localId: string, trimming: boolean) => void;
  reportTitleField: (localId: string, field: TitleFieldReport | null) => void;
  openNew: (anchor?: HTMLElement | null) => void;
  /// The shell may still take the writer to the last open draft (it waits for the library, or
  /// is on its way there): the home draws no list meanwhile.
  reopening: boolean;
}

export interface TitleField extends TitleFieldReport {
  localId: string;
}

export interface TitleHold {
  inFlight: number;
  rev: number | null;
}

export interface TitleOffer {
  localId: string;
  versionNumber: number;
  title: string;
}

export type TitleHoldEvent = { type: "start" } | { type: "done"; rev: number } | { type: "failed" };

export interface TitleCoordination {
  field: TitleField | null;
  holds: ReadonlyMap<string, TitleHold>;
  offers: ReadonlyMap<string, TitleOffer>;
  hold: (localId: string, event: TitleHoldEvent) => void;
  offer: (localId: string, offer: TitleOffer | null) => void;
}

/// The shell's record for the route page being shown. Only pages inside the shell's page region
/// have one.
export function useShellContext(): ShellContext {
  const context = useOutletContext<ShellContext | undefined>();
  if (!context) throw new Error("useShellContext must be used inside the app shell's page region");
  return context;
}
