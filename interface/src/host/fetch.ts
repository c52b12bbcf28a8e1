/// A fetch-shaped function over the host's HTTP facility. The page itself may only talk to the
/// embedded document, so every service request goes through the host; this function gives the
/// desk client and the sync transport the standard `Response` they expect, with the body
/// streamed from the host piece by piece and an `AbortSignal` that reaches the host request.
import { HostCallError } from "./bridge";
import {
  base64ToBytes,
  bytesToBase64,
  fetchCancel,
  fetchCancelBody,
  fetchReadBody,
  fetchSend,
  fetchStart,
  type HostHttpResponseHead,
} from "./http";

/// The shape the desk client and the sync transport take as their injected fetch.
export type FetchLike = (input: string | URL | Request, init?: RequestInit) => Promise<Response>;

interface PreparedRequest {
  method: string;
  url: string;
  headers: Array<[string, string]>;
  body: Uint8Array | null;
  signal: AbortSignal | null;
}

// Statuses whose reply must not carry a body (the Response constructor refuses one).
const NULL_BODY_STATUSES = new Set([101, 103, 204, 205, 304]);
const NORMALISED_METHODS = new Set(["DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"]);

function abortReason(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
}

// A failed host call surfaces as fetch's own network failure, with the host's code as cause.
function networkError(cause: unknown): TypeError {
  return new TypeError("Failed to fetch", { cause });
}

// Cancelling is best effort: the request is already being abandoned and the caller has its
// answer (the abort), so a host that no longer knows the handle changes nothing.
function dropCancelFailure(error: unknown): void {
  if (!(error instanceof HostCallError)) throw error;
}

async function encodeBody(body: BodyInit, headers: Headers): Promise<Uint8Array> {
  const defaultType = (type: string) => {
    if (!headers.has("content-type")) headers.set("content-type", type);
  };
  if (typeof body === "string") {
    defaultType("text/plain;charset=UTF-8");
    return new TextEncoder().encode(body);
  }
  if (body instanceof URLSearchParams) {
    defaultType("application/x-www-form-urlencoded;charset=UTF-8");
    return new TextEncoder().encode(body.toString());
  }
  if (body instanceof ArrayBuffer) return new Uint8Array(body.slice(0));
  if (ArrayBuffer.isView(body)) return new Uint8Array(body.buffer.slice(body.byteOffset, body.byteOffset + body.byteLength));
  if (body instanceof Blob) {
    if (body.type) defaultType(body.type);
    return new Uint8Array(await body.arrayBuffer());
  }
  throw new TypeError("hostFetch: unsupported body type");
}

async function prepare(input: string | URL | Request, init: RequestInit): Promise<PreparedRequest> {
  const request = input instanceof Request ? input : null;
  const url = request ? request.url : String(input);
  const rawMethod = init.method ?? request?.method ?? "GET";
  const upper = rawMethod.toUpperCase();
  const method = NORMALISED_METHODS.has(upper) ? upper : rawMethod;
  const headers = new Headers(init.headers ?? request?.headers);
  let body: Uint8Array | null = null;
  if (init.body !== undefined && init.body !== null) body = await encodeBody(init.body, headers);
  else if (init.body === undefined && request?.body) body = new Uint8Array(await request.arrayBuffer());
  if (body && (method === "GET" || method === "HEAD")) {
    throw new TypeError("hostFetch: a GET or HEAD request cannot have a body");
  }
  return { method, url, headers: [...headers.entries()], body, signal: init.signal ?? request?.signal ?? null };
}

// Settles with `work`, or rejects with the abort reason as soon as the signal fires.
function untilAborted<T>(work: Promise<T>, signal: AbortSignal | null, onAbort: () => void): Promise<T> {
  if (!signal) return work;
  return new Promise<T>((resolve, reject) => {
    const aborted = () => {
      onAbort();
      reject(abortReason(signal));
    };
    if (signal.aborted) return aborted();
    signal.addEventListener("abort", aborted, { once: true });
    work.then(
      (value) => {
        signal.removeEventListener("abort", aborted);
        resolve(value);
      },
      (error: unknown) => {
        signal.removeEventListener("abort", aborted);
        reject(error);
      },
    );
  });
}

// The body as a pull stream: each read asks the host for its next piece, so a reader that
// stops reading stops the transfer (the host pauses once its buffer is full).
function bodyStream(bodyRid: number, signal: AbortSignal | null): ReadableStream<Uint8Array> {
  let finished = false;
  let onAbort: (() => void) | null = null;
  const finish = () => {
    finished = true;
    if (signal && onAbort) signal.removeEventListener("abort", onAbort);
  };
  return new ReadableStream<Uint8Array>(
    {
      start(controller) {
        if (!signal) return;
        onAbort = () => {
          if (finished) return;
          finish();
          fetchCancelBody(bodyRid).catch(dropCancelFailure);
          controller.error(abortReason(signal));
        };
        signal.addEventListener("abort", onAbort, { once: true });
      },
      async pull(controller) {
        for (;;) {
          let chunk;
          try {
            chunk = await fetchReadBody(bodyRid);
          } catch (error) {
            if (finished) return;
            finish();
            controller.error(networkError(error));
            return;
          }
          if (finished) return;
          const bytes = chunk.data === undefined ? null : base64ToBytes(chunk.data);
          if (bytes !== null && bytes.length > 0) controller.enqueue(bytes);
          if (chunk.done) {
            finish();
            controller.close();
            return;
          }
          if (bytes !== null && bytes.length > 0) return;
        }
      },
      async cancel() {
        if (finished) return;
        finish();
        await fetchCancelBody(bodyRid).catch(dropCancelFailure);
      },
    },
    { highWaterMark: 0 },
  );
}

function toResponse(head: HostHttpResponseHead, signal: AbortSignal | null): Response {
  const nullBody = NULL_BODY_STATUSES.has(head.status);
  let response: Response;
  try {
    // The Response constructor refuses statuses outside 200..599 and header bytes a browser
    // would never have accepted from the wire; either way this reply is unusable.
    response = new Response(nullBody ? null : bodyStream(head.rid, signal), {
      status: head.status,
      statusText: head.statusText,
      headers: head.headers,
    });
  } catch (error) {
    fetchCancelBody(head.rid).catch(dropCancelFailure);
    throw networkError(error);
  }
  if (nullBody) fetchCancelBody(head.rid).catch(dropCancelFailure);
  Object.defineProperty(response, "url", { value: head.url });
  return response;
}

/// Sends one HTTP request through the host. Resolves once the status and headers are in; the
/// body streams afterwards. Rejects with the signal's reason when aborted, and with a
/// `TypeError` (cause: the host's `HostCallError`) when the request fails or is refused.
export const hostFetch: FetchLike = async (input, init = {}) => {
  const prepared = await prepare(input, init);
  const { signal } = prepared;
  if (signal?.aborted) throw abortReason(signal);
  let rid: number;
  try {
    rid = await fetchStart({
      method: prepared.method,
      url: prepared.url,
      headers: prepared.headers,
      ...(prepared.body ? { body: bytesToBase64(prepared.body) } : {}),
    });
  } catch (error) {
    throw networkError(error);
  }
  const sent = fetchSend(rid).catch((error: unknown) => {
    throw networkError(error);
  });
  const head = await untilAborted(sent, signal, () => {
    fetchCancel(rid).catch(dropCancelFailure);
    // The head may already be on its way; its body is then released as soon as it lands. A
    // failed send needs nothing released, and the caller already has its abort.
    sent.then((late) => fetchCancelBody(late.rid).catch(dropCancelFailure), () => undefined);
  });
  return toResponse(head, signal);
};
