/// One export: ask where, fetch the rendering, write it there. The dialog comes before the
/// request, so the service is asked only once the writer has picked a place.

import type { ExportFile } from "../../session";
import { exportFileName } from "./exportFileName";
import type { ExportFormat } from "./exportFormat";

export interface ExportTarget {
  kind: "draft" | "project";
  /// The server id.
  id: number;
  title: string;
}

/// Where a failed export stopped; the writer hears one sentence whichever it was.
export type ExportFailureStage = "dialog" | "fetch" | "write";

export type ExportResult =
  /// `folder` is the chosen path without its last component (null for a bare name), so the
  /// writer is told where the file went as well as its name.
  | { readonly kind: "saved"; readonly filename: string; readonly folder: string | null }
  | { readonly kind: "cancelled" }
  | { readonly kind: "failed"; readonly stage: ExportFailureStage; readonly cause: unknown };

export interface ExportSteps {
  /// The save dialog: the chosen path, or null when the writer cancels.
  save(defaultName: string, format: ExportFormat): Promise<string | null>;
  /// Commits and flushes the open words, then asks the service for the rendering.
  fetchBytes(): Promise<ExportFile>;
  write(path: string, bytes: Uint8Array): Promise<void>;
}

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
}

/// The text after the last "/" or "\" of a path.
function lastComponent(path: string): string {
  return path.slice(lastSeparator(path) + 1);
}

/// The text before the last "/" or "\" of a path (the separator itself for a file at the
/// root), or null when the path has none.
function folderOf(path: string): string | null {
  const at = lastSeparator(path);
  return at < 0 ? null : path.slice(0, Math.max(at, 1));
}

/// Runs one export. Never rejects: every failure is the `failed` result, told to the writer as
/// one sentence; nothing is written when the rendering fails.
export async function exportToFile(target: ExportTarget, format: ExportFormat, steps: ExportSteps): Promise<ExportResult> {
  const defaultName = exportFileName(target.title, format);
  let path: string | null;
  try {
    path = await steps.save(defaultName, format);
  } catch (cause) {
    return { kind: "failed", stage: "dialog", cause };
  }
  if (path === null) return { kind: "cancelled" };

  let file: ExportFile;
  try {
    file = await steps.fetchBytes();
  } catch (cause) {
    return { kind: "failed", stage: "fetch", cause };
  }
  try {
    await steps.write(path, new Uint8Array(file.bytes));
  } catch (cause) {
    return { kind: "failed", stage: "write", cause };
  }
  const chosen = lastComponent(path);
  return { kind: "saved", filename: chosen !== "" ? chosen : (file.filename ?? defaultName), folder: folderOf(path) };
}
