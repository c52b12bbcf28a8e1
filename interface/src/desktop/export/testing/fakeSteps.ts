/// Fakes of the export's steps for this folder's tests: each step traced, each answer scripted.

import type { ExportFile } from "../../../session";
import type { ExportSteps } from "../exportToFile";

export interface StepScript {
  chosen?: string | null | Error;
  file?: ExportFile | Error;
  written?: Error;
}

export function pdfFile(filename: string | null = null): ExportFile {
  return { bytes: new Uint8Array([0x25, 0x50, 0x44, 0x46]).buffer, contentType: "application/pdf", filename };
}

export function fakeSteps(script: StepScript = {}) {
  const trace: string[] = [];
  const written: Array<{ path: string; bytes: number[] }> = [];
  const answer = <T>(value: T | Error): Promise<T> => (value instanceof Error ? Promise.reject(value) : Promise.resolve(value));
  const steps: ExportSteps = {
    save: (name, format) => {
      trace.push(`save:${name}:${format}`);
      return answer(script.chosen === undefined ? "/home/poet/out.pdf" : script.chosen);
    },
    fetchBytes: () => {
      trace.push("fetch");
      return answer(script.file ?? pdfFile());
    },
    write: (path, bytes) => {
      trace.push(`write:${path}`);
      if (script.written) return Promise.reject(script.written);
      written.push({ path, bytes: [...bytes] });
      return Promise.resolve();
    },
  };
  return { steps, trace, written };
}
