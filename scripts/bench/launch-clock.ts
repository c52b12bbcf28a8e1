/// When a process started, on the wall clock: the kernel's record of it, so a launch is timed
/// from the same moment whichever program started it (the driver launching the application, the
/// bench launching the bare view).
import { spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";

let ticksPerSecond: number | null = null;

/// The kernel counts a process's start in clock ticks since boot.
function clockTicks(): number {
  if (ticksPerSecond === null) {
    const asked = spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" });
    if (asked.status !== 0) throw new Error("getconf CLK_TCK failed");
    ticksPerSecond = Number(asked.stdout.trim());
  }
  return ticksPerSecond;
}

/// The machine's boot, in wall-clock milliseconds: /proc/stat's boot time is whole seconds,
/// an error that would shift every launch alike, so it is taken from the time since boot
/// (hundredths of a second) read beside the wall clock.
function bootedAt(): number {
  const now = Date.now();
  const sinceBoot = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return now - sinceBoot * 1000;
}

/// The wall-clock millisecond at which process `pid` started, to the kernel's clock tick.
export function processStartedAt(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  // The command's name, in parentheses, may hold spaces: the fields follow its closing one.
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  // Field 22 of the whole line, the 20th after the name.
  return bootedAt() + (Number(fields[19]) * 1000) / clockTicks();
}
