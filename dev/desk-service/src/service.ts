/// Assembles the stand-in: state, routes, control surface and the HTTP loop.

import { DeskControl, controlRoute } from "./control";
import { RequestLog } from "./request-log";
import type { RouteSpec } from "./route";
import { accountRoutes } from "./routes/account";
import { arcRoutes } from "./routes/arc";
import { craftRoutes } from "./routes/craft";
import { progressRoutes } from "./routes/progress";
import { shareRoutes } from "./routes/share";
import { sharedPageRoutes } from "./routes/shared-page";
import { toolRoutes } from "./routes/tools";
import { workshopRoutes } from "./routes/workshop";
import { authRoutes } from "./routes/auth";
import { draftRoutes } from "./routes/drafts";
import { exportRoutes } from "./routes/export";
import { projectRoutes } from "./routes/projects";
import { versionRoutes } from "./routes/versions";
import { loadDictionary } from "./pronouncing";
import { seedState } from "./seed";
import { readStateFile, stateToText, writeStateFile } from "./state-file";
import { type ServiceCore, listen } from "./server";
import { LOOPBACK_HOST } from "./settings";

export const ROUTES: readonly RouteSpec[] = [
  ...authRoutes,
  ...accountRoutes,
  ...draftRoutes,
  ...versionRoutes,
  ...projectRoutes,
  ...exportRoutes,
  ...toolRoutes,
  ...craftRoutes,
  ...shareRoutes,
  ...sharedPageRoutes,
  ...workshopRoutes,
  ...progressRoutes,
  ...arcRoutes,
];

export interface DeskServiceOptions {
  /// 0 picks a free port.
  readonly port: number;
  /// Seed the demo account's drafts and book (true, the default), or the account alone.
  readonly seed?: boolean;
  /// The clock the service reads; tests may pin it.
  readonly clock?: () => number;
  /// Keep the state in this file (read at start, rewritten after every change) instead of in
  /// memory alone. A missing file starts from the seed.
  readonly stateFile?: string;
  /// Opens the control surface over HTTP under /__control/ (closed by default); the in-process
  /// `control` is there either way.
  readonly httpControl?: boolean;
}

export interface DeskService {
  /// The origin to use as the base URL, e.g. http://127.0.0.1:3022.
  readonly url: string;
  readonly control: DeskControl;
  close(): Promise<void>;
}

/// Seconds since the start of 2025 at `now`: the first ids of a new state file start this far up,
/// so a writer who deletes the file to start afresh never meets an id the old file handed out
/// to a draft their library still remembers.
function idBaseAt(now: number): number {
  return Math.max(0, Math.floor((now - Date.UTC(2025, 0, 1)) / 1000));
}

/// Starts the stand-in on the loopback address.
export async function startDeskService(options: DeskServiceOptions): Promise<DeskService> {
  const clock = options.clock ?? Date.now;
  const seed = () => seedState(clock(), options.seed ?? true);
  const file = options.stateFile;
  let state = file === undefined ? seed() : readStateFile(file);
  let written = "";
  if (state === null) state = seedState(clock(), options.seed ?? true, idBaseAt(clock()));
  const persist =
    file === undefined
      ? () => {}
      : () => {
          const text = stateToText(core.state);
          if (text === written) return;
          writeStateFile(file, text);
          written = text;
        };
  const core: ServiceCore = { state, faults: [], log: new RequestLog(), clock, stalled: new Set(), persist, loaded: loadDictionary };
  persist();
  const control = new DeskControl(core, seed);
  const server = await listen(core, ROUTES, {
    host: LOOPBACK_HOST,
    port: options.port,
    control: options.httpControl === true ? controlRoute(control) : null,
  });
  // Loaded once the port is bound, so the run command hears the stand-in listens before the
  // dictionary's compile; the first requests wait for it (a failed load fails each of them).
  loadDictionary().catch((error: unknown) => console.error("desk-service: the pronouncing dictionary did not load", error));
  return { url: server.url, control, close: () => server.close() };
}
