/// X display numbers for the journeys' desktops, claimed so that no two desktops on one machine
/// ever share one, whichever network namespace each runs in.
///
/// Xvfb's own choice (-displayfd) only tries the abstract sockets of its network namespace,
/// while the socket file in /tmp/.X11-unix is shared by every namespace. A run inside
/// `unshare --net` therefore picks a number another run already serves and replaces that
/// run's socket file; the sandboxed web process, which reaches the display only through the
/// file, then fails to start and takes the application down. So a number is claimed through
/// its lock file (the convention of X servers and xvfb-run) and only when no socket file
/// exists for it.
import { closeSync, existsSync, openSync, readFileSync, rmSync, writeSync } from "node:fs";
import { alive } from "./processes";

export const SOCKET_DIR = "/tmp/.X11-unix";
const FIRST = 10;
const LAST = 999;

export const socketPath = (display: number) => `${SOCKET_DIR}/X${display}`;
const lockPath = (display: number) => `/tmp/.X${display}-lock`;

export interface ClaimedDisplay {
  number: number;
  /// Gives the number back; call it once the server on it has stopped.
  release(): void;
}

/// A lock whose holder has ended is left over from a run that was killed.
function staleLock(path: string): boolean {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return false;
    throw error;
  }
  const pid = Number(text.trim());
  return Number.isInteger(pid) && pid > 0 && !alive(pid);
}

function tryClaim(display: number): boolean {
  if (existsSync(socketPath(display))) return false;
  const lock = lockPath(display);
  if (staleLock(lock)) rmSync(lock, { force: true });
  let fd: number;
  try {
    fd = openSync(lock, "wx", 0o444);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "EEXIST") return false;
    throw error;
  }
  // The lock file format of X servers: the holder's pid in ten columns.
  writeSync(fd, `${String(process.pid).padStart(10)}\n`);
  closeSync(fd);
  return true;
}

/// Claims the lowest free display number at or after `after`.
export function claimDisplay(after = FIRST): ClaimedDisplay {
  for (let display = Math.max(after, FIRST); display <= LAST; display += 1) {
    if (!tryClaim(display)) continue;
    return { number: display, release: () => rmSync(lockPath(display), { force: true }) };
  }
  throw new Error(`no free X display between :${FIRST} and :${LAST}`);
}
