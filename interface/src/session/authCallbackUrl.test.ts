import { describe, expect, it } from "vitest";
import { parseAuthCallbackUrl } from "./authCallbackUrl";

const CODE = "abcdefghijklmnop";

describe("parseAuthCallbackUrl", () => {
  it.each<[string, string | null]>([
    [`lumeno://auth/callback?code=${CODE}`, CODE],
    [`lumeno://auth/callback/?code=${CODE}&state=x`, CODE],
    ["lumeno://auth/callback", null],
    ["lumeno://auth/callback?code=abcdefghijklmno", null],
    [`lumeno://auth/callback?code=${CODE}!`, null],
    [`lumeno://other/callback?code=${CODE}`, null],
    [`lumeno://auth/elsewhere?code=${CODE}`, null],
    [`https://auth/callback?code=${CODE}`, null],
    [`lumeno://auth/callback?code=${"a".repeat(129)}`, null],
    ["not a url", null],
  ])("%s gives %s", (url, code) => {
    expect(parseAuthCallbackUrl(url)).toBe(code);
  });
});
