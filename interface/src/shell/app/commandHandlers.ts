/// The shell's priority-0 command handlers as one table built from the shell's current inputs
/// and the actions it can take. The desk page's own handlers (priority 1) win where both exist.

import type { HandlerTable } from "../../desktop/commandBus";
import type { ExportFormat } from "../../desktop/export";
import type { InspectorTabId, Paper, Prefs } from "../../desktop/prefs";
import type { DocumentKind } from "../../contract";
import type { LocalDocument } from "../../writing-core/records";
import { deskPath } from "./useShellRoute";
import { INSPECTOR_COMMAND_WIDTHS, SIDEBAR_COMMAND_WIDTHS, SIDEBAR_OVERLAY_BELOW } from "./layout";

export type ReviewAction = "rate" | "check" | "analyze";

/// What the handlers reach: the engine, the preferences and the shell's own state and flows.
export interface ShellCommandPort {
  createDocument(kind: DocumentKind): Promise<LocalDocument | null>;
  flush(): Promise<void>;
  closeWindow(): Promise<void>;
  archive(localId: string, archived: boolean): Promise<void>;
  setPrefs(changes: Partial<Prefs>): void;
  navigate(path: string): void;
  requestTitleFocus(localId: string): void;
  openNewMenu(): void;
  openNewBookDialog(): void;
  toggleOverlaySidebar(): void;
  setVersionsOpen(open: boolean | ((open: boolean) => boolean)): void;
  toggleQuickOpen(): void;
  /// Whether the inspector's tab may be opened for this account.
  tabReady(tab: InspectorTabId): boolean;
  /// Absent until the reports controller is mounted; its commands are then not offered.
  submitReview?(action: ReviewAction, draft: LocalDocument): void;
  readAloud?(draft: LocalDocument): void;
  /// The writer chose a paper from the menu; the paper report hears of it.
  choosePaper(paper: Paper): void;
  openWebNotice(): void;
  checkUpdates(): void;
  exportDraft(draft: LocalDocument, format: ExportFormat): void;
  deletePiece(draft: LocalDocument): void;
  goProgress(): void;
  goArc(): void;
}

export interface ShellCommandInputs {
  open: LocalDocument | null;
  windowWidth: number;
  prefs: Pick<Prefs, "sidebarCollapsed" | "inspectorOpen" | "gutterOn" | "rhymeColours" | "autoCheckUpdates">;
}

export function shellCommandHandlers(inputs: ShellCommandInputs, port: ShellCommandPort): HandlerTable {
  const { open, prefs } = inputs;
  const withOpen = (action: (draft: LocalDocument) => unknown) => () => {
    if (open !== null) void action(open);
  };
  const create = (kind: DocumentKind) => async () => {
    const created = await port.createDocument(kind);
    if (created === null) return;
    port.navigate(deskPath(created.localId));
    port.requestTitleFocus(created.localId);
  };
  const inspectorAt = (tab: InspectorTabId) => () => {
    if (open === null || !port.tabReady(tab)) return;
    port.setVersionsOpen(false);
    port.setPrefs({ inspectorOpen: true, inspectorTab: tab });
  };
  const sidebarWidth = (width: number) => () => port.setPrefs({ sidebarWidth: width, sidebarCollapsed: false });
  const inspectorWidth = (width: number) => () => port.setPrefs({ inspectorWidth: width });
  const paper = (choice: Paper) => () => {
    port.setPrefs({ theme: choice });
    port.choosePaper(choice);
  };
  const submit = (action: ReviewAction) =>
    withOpen((draft) => {
      inspectorAt("reports")();
      port.submitReview?.(action, draft);
    });

  const table: HandlerTable = {
    "new-poem": create("poem"),
    "new-story": create("story"),
    new: () => port.openNewMenu(),
    "new-project": () => port.openNewBookDialog(),
    "save-now": () => port.flush(),
    "close-window": () => port.closeWindow(),
    quit: () => port.closeWindow(),
    "archive-poem": withOpen((draft) => port.archive(draft.localId, draft.archivedAt === null)),
    "toggle-sidebar": () => {
      if (inputs.windowWidth < SIDEBAR_OVERLAY_BELOW) port.toggleOverlaySidebar();
      else port.setPrefs({ sidebarCollapsed: !prefs.sidebarCollapsed });
    },
    "sidebar-narrow": sidebarWidth(SIDEBAR_COMMAND_WIDTHS.narrow),
    "sidebar-default": sidebarWidth(SIDEBAR_COMMAND_WIDTHS.default),
    "sidebar-wide": sidebarWidth(SIDEBAR_COMMAND_WIDTHS.wide),
    versions: withOpen(() => {
      if (port.tabReady("revisions")) inspectorAt("revisions")();
      else port.setVersionsOpen((shown) => !shown);
    }),
    "quick-open": () => port.toggleQuickOpen(),
    inspector: withOpen(() => {
      port.setVersionsOpen(false);
      port.setPrefs({ inspectorOpen: !prefs.inspectorOpen });
    }),
    "inspector-workshop": inspectorAt("workshop"),
    "inspector-reports": inspectorAt("reports"),
    "inspector-craft": inspectorAt("craft"),
    "inspector-scaffold": inspectorAt("scaffold"),
    "inspector-revisions": inspectorAt("revisions"),
    "inspector-share": inspectorAt("share"),
    "submit-rate": submit("rate"),
    "submit-check": submit("check"),
    "submit-analyze": submit("analyze"),
    "read-aloud": withOpen((draft) => {
      inspectorAt("reports")();
      port.readAloud?.(draft);
    }),
    "inspector-narrow": inspectorWidth(INSPECTOR_COMMAND_WIDTHS.narrow),
    "inspector-default": inspectorWidth(INSPECTOR_COMMAND_WIDTHS.default),
    "inspector-wide": inspectorWidth(INSPECTOR_COMMAND_WIDTHS.wide),
    "toggle-gutter": () => port.setPrefs({ gutterOn: !prefs.gutterOn }),
    "toggle-rhyme-colours": () => port.setPrefs({ rhymeColours: !prefs.rhymeColours }),
    "theme-light": paper("light"),
    "theme-dark": paper("dark"),
    "theme-sepia": paper("sepia"),
    "lumeno-on-the-web": () => port.openWebNotice(),
    "check-updates": () => port.checkUpdates(),
    "toggle-auto-updates": () => port.setPrefs({ autoCheckUpdates: !prefs.autoCheckUpdates }),
    "pin-version": inspectorAt("revisions"),
    "export-docx": withOpen((draft) => port.exportDraft(draft, "docx")),
    "export-pdf": withOpen((draft) => port.exportDraft(draft, "pdf")),
    "delete-piece": withOpen((draft) => {
      if (draft.id !== null) port.deletePiece(draft);
    }),
    "go-progress": () => port.goProgress(),
    "go-arc": () => port.goArc(),
  };
  if (!port.submitReview) {
    delete table["submit-rate"];
    delete table["submit-check"];
    delete table["submit-analyze"];
  }
  if (!port.readAloud) delete table["read-aloud"];
  return table;
}
