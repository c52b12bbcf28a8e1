/// The desk route loaded on first use: the desk page and the editor under it are the largest
/// part of the interface's script, and the first screen (signing in, the library) needs none of
/// it. A signed-in shell starts loading it at once (`preloadDeskRoute`), so a draft reopened at
/// start does not wait for it.

import { lazy, Suspense } from "react";
import type { DeskRouteProps } from "./DeskRoute";

let loading: Promise<typeof import("./DeskRoute")> | null = null;

/// Starts loading the desk route's script, once; a load that failed is tried again next time.
export function preloadDeskRoute(): Promise<typeof import("./DeskRoute")> {
  if (loading === null) {
    const started = import("./DeskRoute");
    loading = started;
    started.catch(() => {
      if (loading === started) loading = null;
    });
  }
  return loading;
}

const DeskRouteModule = lazy(() => preloadDeskRoute().then((m) => ({ default: m.DeskRoute })));

export function LazyDeskRoute(props: DeskRouteProps) {
  return (
    <Suspense fallback={null}>
      <DeskRouteModule {...props} />
    </Suspense>
  );
}
