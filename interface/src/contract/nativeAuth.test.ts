import { describe, expect, it } from "vitest";
import { isAllowedCallback } from "./nativeAuth";

describe("isAllowedCallback", () => {
  it.each([
    ["lumeno://auth/callback", true],
    ["lumeno-quillmark://auth/callback", true],
    ["http://127.0.0.1:1024/callback", true],
    ["http://127.0.0.1:65535/callback", true],
    ["http://127.0.0.1:8080/callback", true],
    ["http://127.0.0.1:1023/callback", false],
    ["http://127.0.0.1:65536/callback", false],
    ["http://127.0.0.1:999/callback", false],
    ["http://127.0.0.1:012345/callback", false],
    ["http://localhost:8080/callback", false],
    ["https://127.0.0.1:8080/callback", false],
    ["http://127.0.0.1:8080/callback?x=1", false],
    ["http://127.0.0.1:8080/callback/", false],
    ["http://127.0.0.1.evil.example:8080/callback", false],
    ["lumeno://auth/callback?code=1", false],
    ["LUMENO://auth/callback", false],
    ["", false],
  ])("%j → %s", (url, ok) => {
    expect(isAllowedCallback(url)).toBe(ok);
  });
});
