import { describe, expect, it } from "vitest";
import { DeskApiError, errorKindOf } from "./deskApiError";

describe("DeskApiError", () => {
  it.each<[string, number | null, boolean]>([
    ["network", null, true],
    ["timeout", null, true],
    ["rate_limited", 429, true],
    ["retry_later", 503, true],
    ["server_error", 500, true],
    ["not_found", 503, true],
    ["not_found", 404, false],
    ["unknown", 429, false],
    ["invalid_request", null, false],
  ])("%s with status %s is retryable: %s", (code, status, retryable) => {
    const error = new DeskApiError(code, { status });
    expect(error.retryable).toBe(retryable);
    expect(error.name).toBe("DeskApiError");
    expect(error.message).toBe(code);
  });
});

describe("errorKindOf", () => {
  it.each<[string, number | null, string]>([
    ["network", null, "network"],
    ["timeout", null, "timeout"],
    ["unauthorized", 401, "unauthorized"],
    ["unauthorized", null, "unauthorized"],
    ["not_found", 503, "http_5xx"],
    ["rate_limited", 429, "http_4xx"],
    ["unknown", 200, "unknown"],
    ["invalid_request", null, "unknown"],
  ])("%s with status %s is %s", (code, status, kind) => {
    expect(errorKindOf(new DeskApiError(code, { status }))).toBe(kind);
  });
});
