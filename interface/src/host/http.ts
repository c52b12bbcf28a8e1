/// Typed bindings over the host's HTTP facility. A request lives on the host as a resource:
/// start it (`fetchStart`), send it and wait for the status and headers (`fetchSend`), then
/// pull the body chunk by chunk (`fetchReadBody`). Bytes cross the bridge as base64 text.
import { z } from "zod";

import { invoke, type ResourceId } from "./bridge";

export interface HostHttpRequest {
  method: string;
  url: string;
  headers: Array<[string, string]>;
  /// The request body as base64, absent when there is none.
  body?: string;
  /// Connection time-out in milliseconds; the host's default applies when absent.
  connectTimeout?: number;
}

export const HostHttpResponseHead = z.object({
  status: z.number().int().min(100).max(999),
  statusText: z.string(),
  url: z.string(),
  headers: z.array(z.tuple([z.string(), z.string()])),
  rid: z.number().int().positive(),
});
export type HostHttpResponseHead = z.infer<typeof HostHttpResponseHead>;

/// A piece of the body, or its end; the end of a reply that had already ended when the page
/// read it comes with the last piece.
export const HostBodyChunk = z.union([
  z.object({ done: z.literal(false), data: z.string() }),
  z.object({ done: z.literal(true), data: z.string().optional() }),
]);
export type HostBodyChunk = z.infer<typeof HostBodyChunk>;

const Rid = z.number().int().positive();

/// Registers a request on the host (nothing is sent yet); refused for a URL outside the service.
export async function fetchStart(request: HostHttpRequest): Promise<ResourceId> {
  return Rid.parse(await invoke("http|fetch", { ...request }));
}

/// Sends the request; resolves once the status and headers have arrived.
export async function fetchSend(rid: ResourceId): Promise<HostHttpResponseHead> {
  return HostHttpResponseHead.parse(await invoke("http|fetch_send", { rid }));
}

/// The next piece of the body, the end of it, or both.
export async function fetchReadBody(bodyRid: ResourceId): Promise<HostBodyChunk> {
  return HostBodyChunk.parse(await invoke("http|fetch_read_body", { rid: bodyRid }));
}

/// Abandons a request that has not yet answered.
export async function fetchCancel(rid: ResourceId): Promise<void> {
  await invoke("http|fetch_cancel", { rid });
}

/// Abandons reading a body; the connection is dropped.
export async function fetchCancelBody(bodyRid: ResourceId): Promise<void> {
  await invoke("http|fetch_cancel_body", { rid: bodyRid });
}

const BASE64_SLICE = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += BASE64_SLICE) {
    binary += String.fromCharCode(...bytes.subarray(i, i + BASE64_SLICE));
  }
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}
