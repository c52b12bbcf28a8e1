import { afterEach, describe, expect, it } from "vitest";

import { setHostIpcForTests } from "../../host/bridge";
import { hostUpdateApi } from "./updateApi";

afterEach(() => setHostIpcForTests(null));

describe("hostUpdateApi", () => {
  it("reaches the updater and process facilities in order", async () => {
    const calls: string[] = [];
    const answers: Record<string, unknown> = {
      "updater|check": {
        rid: 3,
        available: true,
        current_version: "1.0.0",
        version: "1.1.0",
        date: null,
        body: null,
        raw_json: { version: "1.1.0" },
      },
      "updater|download": { content_length: 10, downloaded: 10 },
      "updater|install": null,
      "process|restart": null,
    };
    setHostIpcForTests({
      async invoke(name, args) {
        calls.push(`${name} ${JSON.stringify(args)}`);
        return answers[name];
      },
    });
    const api = hostUpdateApi();
    const update = await api.check();
    expect(update?.version).toBe("1.1.0");
    await update!.download();
    await update!.install();
    await api.relaunch();
    expect(calls).toEqual([
      "updater|check {}",
      'updater|download {"rid":3}',
      'updater|install {"rid":3}',
      "process|restart {}",
    ]);
  });

  it("nothing newer is null", async () => {
    setHostIpcForTests({ invoke: async () => null });
    expect(await hostUpdateApi().check()).toBeNull();
  });
});
