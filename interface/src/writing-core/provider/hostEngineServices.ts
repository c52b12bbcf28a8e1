/// Binds the engine provider to the real host: the store commands for the library file, the
/// shell's HTTP facility for the transport, the window facility, the web view's own signals
/// and the telemetry buffer; the editor's schemas and the window's close flow come from the
/// layers above, through the mount.

import { hostStoreIo } from "../../host/pieceWrites";
import { destroy, onCloseRequested, onFocusChanged } from "../../host/window";
import { appEnvironment } from "../../session/appEnvironment";
import { serviceOriginOf } from "../../session/environment";
import { hostFetchImpl } from "../../session/hostWiring";
import { getTelemetry } from "../../session/telemetry";
import { isWritableDoc, type SchemaForKind } from "../canonical";
import { createEngine } from "../engine";
import { createLibraryFiles, type LibraryFiles } from "../library";
import { nextTurn } from "../pageTurn";
import { createSyncTransport } from "../transport";
import type { CloseFlow, EngineServices } from "./engineServices";
import { pagePlatform } from "./pagePlatform";

let pageFiles: LibraryFiles | null = null;

/// One per page: its caches are what keep a single writer per library file across providers.
function libraryFiles(): LibraryFiles {
  if (pageFiles === null) pageFiles = createLibraryFiles(hostStoreIo);
  return pageFiles;
}

export interface HostEngineParts {
  /// The editor's schema for each kind: a document is writable when its editor reproduces it.
  schemaForKind: SchemaForKind;
  closeFlow: CloseFlow;
}

export function hostEngineServices({ schemaForKind, closeFlow }: HostEngineParts): EngineServices {
  const env = appEnvironment();
  return {
    serviceOrigin: serviceOriginOf(env),
    openLibrary: (owner) => libraryFiles().openLibrary(owner),
    buildTransport: (binding) => createSyncTransport(binding, { apiBaseUrl: env.apiBaseUrl, fetchImpl: hostFetchImpl }),
    buildEngine: (parts) => createEngine({ ...parts, yieldToPage: nextTurn }),
    telemetry: getTelemetry(),
    platform: pagePlatform(window),
    window: { onFocusChanged, onCloseRequested, destroy },
    isWritable: (contentJson, kind) => isWritableDoc(contentJson, kind, schemaForKind),
    closeFlow,
    // The frame after the next one: the next frame paints what was rendered before it was asked.
    afterPaint: () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))),
  };
}
