/// The desk route loaded on first use: the desk page and the editor under it are the largest
/// part of the interface's script, and the first screen (signing in, the library) needs none of
/// it. A signed-in shell starts loading it at once (`preloadDeskRoute`), so a draft reopened at
/// start does not wait for it.

import { loadOnFirstUse } from "../../screen-kit/loadOnFirstUse";
import type { DeskRouteProps } from "./DeskRoute";

const deskRoute = loadOnFirstUse<DeskRouteProps>("the desk", () => import("./DeskRoute").then((m) => m.DeskRoute));

/// Starts loading the desk route's script, once; a load that failed is tried again next time.
export const preloadDeskRoute = deskRoute.preload;

export const LazyDeskRoute = deskRoute.View;
