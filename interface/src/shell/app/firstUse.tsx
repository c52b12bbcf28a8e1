/// The parts of the shell whose script loads on first use. The first signed-in screen is most
/// often the desk: the inspector, the version history, the conflict panel, the library home's
/// progress and arc regions, the arc's report page, the book page, the Trash and the sign-in screen
/// are a large share of the script and most sessions open them late or never. Each is imported here by its own path only; a static import of one of them (or
/// of an index that re-exports one) anywhere in the script module would hold it there again.

import type { SyllableCorrectionDialogProps } from "../../editor/analysis/SyllableCorrectionDialog";
import type { ArcRegionProps } from "../../progress/arc/ArcRegion";
import type { ProgressRegionProps } from "../../progress/ProgressRegion";
import type { ConflictPanelProps } from "../desk/ConflictPanel";
import type { SignInScreenProps } from "../screens/SignInScreen";
import { loadOnFirstUse } from "../../screen-kit/loadOnFirstUse";
import type { NewBookDialogProps } from "../../screen-kit/NewBookDialog";
import type { QuickOpenProps } from "../../screen-kit/QuickOpen";
import type { InspectorProps } from "../../tools/inspector/Inspector";
import type { VersionsPanelProps } from "../../tools/revisions/VersionsPanel";

export const LazyInspector = loadOnFirstUse<InspectorProps>("the inspector", () =>
  import("../../tools/inspector/Inspector").then((m) => m.Inspector),
).View;

export const LazyVersionsPanel = loadOnFirstUse<VersionsPanelProps>("the version history", () =>
  import("../../tools/revisions/VersionsPanel").then((m) => m.VersionsPanel),
).View;

export const LazyProgressRegion = loadOnFirstUse<ProgressRegionProps>("your progress", () =>
  import("../../progress/ProgressRegion").then((m) => m.ProgressRegion),
).View;

export const LazyArcRegion = loadOnFirstUse<ArcRegionProps>("your writing arc", () =>
  import("../../progress/arc/ArcRegion").then((m) => m.ArcRegion),
).View;

export const LazyArcReportRoute = loadOnFirstUse<object>("this report", () =>
  import("../../progress/arc/ArcReportRoute").then((m) => m.ArcReportRoute),
).View;

export const LazyConflictPanel = loadOnFirstUse<ConflictPanelProps>("the conflict panel", () =>
  import("../desk/ConflictPanel").then((m) => m.ConflictPanel),
).View;

export const LazyBookRoute = loadOnFirstUse<object>("this book", () => import("../screens/BookRoute").then((m) => m.BookRoute)).View;

/// Only a signed-out window shows the sign-in screen; a signed-in one, most windows, never reads it.
export const LazySignInScreen = loadOnFirstUse<SignInScreenProps>("the sign-in screen", () =>
  import("../screens/SignInScreen").then((m) => m.SignInScreen),
).View;

export const LazyTrashView = loadOnFirstUse<object>("the Trash", () => import("../screens/TrashView").then((m) => m.TrashView)).View;

const quickOpen = loadOnFirstUse<QuickOpenProps>("quick open", () => import("../../screen-kit/QuickOpen").then((m) => m.QuickOpen));

export const LazyQuickOpen = quickOpen.View;

const newBookDialog = loadOnFirstUse<NewBookDialogProps>("the new book dialog", () =>
  import("../../screen-kit/NewBookDialog").then((m) => m.NewBookDialog),
);

export const LazyNewBookDialog = newBookDialog.View;

const correctionDialog = loadOnFirstUse<SyllableCorrectionDialogProps>("the syllable correction", () =>
  import("../../editor/analysis/SyllableCorrectionDialog").then((m) => m.SyllableCorrectionDialog),
);

export const LazySyllableCorrectionDialog = correctionDialog.View;

/// Loads ahead what a key or a menu item opens (quick open, the new book dialog, a gutter line's
/// syllable correction), so that opening one in practice never shows a loading mark. A load that
/// fails here is tried again when the part is opened, which says so if it fails then too.
export function preloadOpenedByKeys(): void {
  for (const part of [quickOpen, newBookDialog, correctionDialog]) {
    part.preload().catch((failure: unknown) => console.warn("a dialog could not be loaded ahead", failure));
  }
}
