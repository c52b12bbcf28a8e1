/// The library benches' arithmetic and columns: medians, ratios of medians, the machine's load.
import { loadavg } from "node:os";

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
export const p95 = (values: number[]) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))]!;

export const ms = (n: number) => n.toFixed(0).padStart(7);
export const ratio = (a: number, b: number) => (a / b).toFixed(2).padStart(6);

/// The machine's load average over the last minute, as a column.
export const load = () => loadavg()[0]!.toFixed(2).padStart(6);

/// Figures of one measure gathered over interleaved rounds, each beside its baseline from the
/// same round.
export class Paired {
  readonly measured: number[] = [];
  readonly baseline: number[] = [];
  readonly loads: number[] = [];

  add(measured: number, baseline: number): void {
    this.measured.push(measured);
    this.baseline.push(baseline);
    this.loads.push(loadavg()[0]!);
  }

  /// Median, baseline median, the ratio of the medians, and the load averages' range.
  summary(): string {
    if (this.measured.length === 0) return "no rounds finished";
    const loads = `${Math.min(...this.loads).toFixed(2)}–${Math.max(...this.loads).toFixed(2)}`;
    return `${ms(median(this.measured))} ${ms(median(this.baseline))} ${ratio(median(this.measured), median(this.baseline))}  load ${loads}`;
  }
}
