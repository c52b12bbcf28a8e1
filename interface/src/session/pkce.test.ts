import { webcrypto } from "node:crypto";
import { describe, expect, it } from "vitest";
import { makePkcePair } from "./pkce";

const sha256 = (data: Uint8Array) => webcrypto.subtle.digest("SHA-256", data);

describe("makePkcePair", () => {
  it("matches the S256 example of RFC 7636", async () => {
    const bytes = new Uint8Array([
      116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88,
      5, 88, 83, 132, 141, 121,
    ]);
    const pair = await makePkcePair(() => bytes, sha256);
    expect(pair).toEqual({
      verifier: "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
      challenge: "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
    });
  });

  it("asks for 32 random bytes and gives 43-character base64url texts", async () => {
    const asked: number[] = [];
    const pair = await makePkcePair((n) => {
      asked.push(n);
      return new Uint8Array(n).fill(0xff);
    }, sha256);
    expect(asked).toEqual([32]);
    expect(pair.verifier).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(pair.challenge).toMatch(/^[A-Za-z0-9_-]{43}$/);
  });

  it("refuses a verifier the random source made too short", async () => {
    await expect(makePkcePair(() => new Uint8Array(8), sha256)).rejects.toMatchObject({ name: "NativeAuthError", code: "unknown" });
  });
});
