/// The inspector and the versions panel, loaded on first use: most sessions open neither, and
/// together with their tabs they are a large share of the script the window must read at start.

import { lazy, Suspense } from "react";
import type { InspectorProps } from "../../tools/inspector/Inspector";
import type { VersionsPanelProps } from "../../tools/revisions/VersionsPanel";

const InspectorModule = lazy(() => import("../../tools/inspector/Inspector").then((m) => ({ default: m.Inspector })));
const VersionsPanelModule = lazy(() =>
  import("../../tools/revisions/VersionsPanel").then((m) => ({ default: m.VersionsPanel })),
);

export function LazyInspector(props: InspectorProps) {
  return (
    <Suspense fallback={null}>
      <InspectorModule {...props} />
    </Suspense>
  );
}

export function LazyVersionsPanel(props: VersionsPanelProps) {
  return (
    <Suspense fallback={null}>
      <VersionsPanelModule {...props} />
    </Suspense>
  );
}
