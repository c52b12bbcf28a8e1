import { generateKeyPairSync, randomBytes, sign, type KeyObject } from "node:crypto";
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, readlinkSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { appBinary } from "./harness/app";
import { callHook } from "./harness/page";
import { start, waitFor } from "./harness/processes";
import { closeServer, useScene } from "./harness/scene";
import { Driver } from "./harness/webdriver";
import { windowsTitled } from "./harness/x11";

const scene = useScene();

const b64 = (bytes: Buffer | string) => Buffer.from(bytes).toString("base64");

/// A throwaway signing key, made for this run only, writing the key and signatures in the
/// layout the updater reads (the minisign layout).
function signingKey(): { publicKey: string; signPackage(bytes: Buffer): string } {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x as string, "base64url");
  const keyId = randomBytes(8);
  const hexId = Buffer.from(keyId).reverse().toString("hex").toUpperCase();
  const edSign = (message: Buffer, key: KeyObject) => sign(null, message, key);
  return {
    publicKey: b64(`untrusted comment: minisign public key ${hexId}\n${b64(Buffer.concat([Buffer.from("Ed"), keyId, raw]))}\n`),
    signPackage(bytes) {
      const signature = edSign(bytes, privateKey);
      const trusted = "timestamp:1 file:lumeno";
      const global = edSign(Buffer.concat([signature, Buffer.from(trusted)]), privateKey);
      return b64(
        `untrusted comment: signature from the journey's key\n${b64(Buffer.concat([Buffer.from("Ed"), keyId, signature]))}\n` +
          `trusted comment: ${trusted}\n${b64(global)}\n`,
      );
    },
  };
}

/// Serves the manifest and the package on a loopback port of its own.
async function updateServer(manifest: (origin: string) => unknown, pkg: Buffer): Promise<string> {
  const server = createServer((request, response) => {
    const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    if (request.url === "/desktop/latest.json") {
      response.writeHead(200, { "content-type": "application/json" }).end(JSON.stringify(manifest(origin)));
    } else if (request.url === "/lumeno-1.0.1") {
      response.writeHead(200, { "content-length": pkg.length }).end(pkg);
    } else {
      response.writeHead(404).end();
    }
  });
  scene.onTeardown(() => closeServer(server));
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  return `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
}

/// The processes running the executable at `path`, by what the system says each one runs.
function runningFrom(path: string): number[] {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .filter((pid) => {
      try {
        return readlinkSync(`/proc/${pid}/exe`) === path;
      } catch {
        // Another user's process, or one that ended between the listing and the read.
        return false;
      }
    })
    .map(Number);
}

describe("an update found by a manual check", () => {
  it("is verified, installed over the executable, and restarts into exactly one instance", async () => {
    // The journey installs over a copy of its own, never over the build under test.
    const scratch = mkdtempSync(join(tmpdir(), "lumeno-update-"));
    scene.onTeardown(() => rmSync(scratch, { recursive: true, force: true }));
    const installed = join(scratch, "lumeno");
    copyFileSync(appBinary(), installed);
    chmodSync(installed, 0o755);
    // An executable that still runs, told apart from the old one by its last bytes.
    const marker = "\nlumeno 1.0.1 from the update journey\n";
    const pkg = Buffer.concat([readFileSync(installed), Buffer.from(marker)]);
    const key = signingKey();
    const origin = await updateServer(
      (o) => ({
        version: "1.0.1",
        notes: "A journey's release.",
        pub_date: "2026-12-17T09:00:00Z",
        platforms: { "linux-x86_64": { url: `${o}/lumeno-1.0.1`, signature: key.signPackage(pkg) } },
      }),
      pkg,
    );

    const desktop = await scene.startDesktop({ keyring: true });
    const env = { ...desktop.env, LUMENO_TEST_UPDATE_ENDPOINT: `${origin}/desktop/latest.json`, LUMENO_TEST_UPDATE_PUBLIC_KEY: key.publicKey };
    const driver = await Driver.start({ ...desktop, env });
    const session = await driver.session(installed);
    scene.watch(session);
    await session.waitForReady();
    const [pid] = runningFrom(installed);
    expect(pid).toBeGreaterThan(0);

    expect(await callHook(session, "updateCheck")).toEqual({ phase: "ready", version: "1.0.1", deferred: false });
    expect(await callHook(session, "updatePhases")).toEqual(["checking", "downloading", "ready"]);
    // Downloaded and verified, but nothing is installed before the restart.
    expect(readFileSync(installed).subarray(-marker.length).toString()).not.toBe(marker);

    await callHook(session, "updateRestart");
    scene.watch(null);
    await waitFor("the update to be installed", async () =>
      readFileSync(installed).subarray(-marker.length).toString() === marker ? true : undefined);
    // The same process, now running the installed file, with a window of its own.
    await waitFor("the restarted window", async () => ((await windowsTitled(desktop, "Lumeno")).length === 1 ? true : undefined), 60_000);
    expect(runningFrom(installed)).toEqual([pid]);

    // It holds the single-instance name: a second launch hands over and ends.
    const second = start("second launch", installed, [], { env: { ...desktop.env } });
    expect((await second.exitWithin(30_000)).code).toBe(0);
    expect(runningFrom(installed)).toEqual([pid]);
    expect(await windowsTitled(desktop, "Lumeno")).toHaveLength(1);
  });
});
