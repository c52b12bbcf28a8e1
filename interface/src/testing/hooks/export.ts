/// Handles on the export's host steps, for the journey that saves a rendering of the stand-in
/// through the scripted save dialog and checks what the file-system facility lets through.

import { runHostExport, writeExportFile, type ExportFormat, type ExportResult } from "../../desktop/export";
import { appEnvironment } from "../../session/appEnvironment";
import { createDeskApiClient } from "../../session/deskApiClient";
import { hostFetchImpl } from "../../session/hostWiring";
import { liveHandles } from "../liveHandles";

/// A rejected call as its code word, or the value of one that went through.
async function outcome<T>(work: Promise<T>): Promise<{ ok: true; value: T } | { ok: false; code: string }> {
  try {
    return { ok: true, value: await work };
  } catch (error) {
    const code = (error as { code?: unknown }).code;
    return { ok: false, code: typeof code === "string" ? code : String(error) };
  }
}

/// Exports a draft of the signed-in writer as the app shell does: dialog, rendering, write.
async function exportDraft(id: number, title: string, format: ExportFormat): Promise<ExportResult | { kind: "signed_out" }> {
  const auth = liveHandles.auth;
  if (auth === null) return { kind: "signed_out" };
  const client = createDeskApiClient({ baseUrl: appEnvironment().apiBaseUrl, fetchImpl: hostFetchImpl, getToken: async () => auth.getToken() });
  const result = await runHostExport({ kind: "draft", id, title }, format, () => client.exportDraft(id, format));
  // The cause does not cross to the journey; its code word does.
  if (result.kind !== "failed") return result;
  const code = (result.cause as { code?: unknown }).code;
  return { kind: "failed", stage: result.stage, cause: typeof code === "string" ? code : String(result.cause) };
}

/// Writes `size` bytes (a repeating pattern) at `path` through the file-system facility.
function writeBytes(path: string, size: number) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) bytes[i] = i % 251;
  return outcome(writeExportFile(path, bytes));
}

export const hooks = {
  exportDraft,
  writeExportBytes: writeBytes,
};
