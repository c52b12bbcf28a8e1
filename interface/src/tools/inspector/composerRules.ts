/// The composer's counter and send rule. Pure.

import { isMac } from "../../contract";

/// The counter shows from 80 % of the maximum, rounded up.
export function counterFrom(maxChars: number): number {
  return Math.ceil(maxChars * 0.8);
}

const grouped = (n: number) => n.toLocaleString("en-US");

/// "1,650/2,000", or null below the counter's threshold.
export function composerCounter(length: number, maxChars: number): { text: string; over: boolean } | null {
  if (length < counterFrom(maxChars)) return null;
  return { text: `${grouped(length)}/${grouped(maxChars)}`, over: length > maxChars };
}

export interface CanSendInput {
  value: string;
  maxChars: number;
  streaming: boolean;
  busy: boolean;
  disabledReason: string | null;
}

export function canSend({ value, maxChars, streaming, busy, disabledReason }: CanSendInput): boolean {
  return value.trim() !== "" && value.length <= maxChars && !streaming && !busy && disabledReason === null;
}

export function composerHint(mac: boolean = isMac()): string {
  return `${mac ? "Cmd" : "Ctrl"}+Enter to send · Enter for a new line`;
}
