import { describe, expect, it } from "vitest";
import { HandOverFailedError } from "../../editor/handOver";
import { deleteDraftForever } from "./deleteDraftForever";
import { notFound, serviceError } from "./testing/fakeDeskClient";

type Step = "ok" | "fails" | "not_found";

function steps(plan: { handOver: Step; request: Step; forget: Step }) {
  const trace: string[] = [];
  const failures = { handOver: new HandOverFailedError("not_saved"), request: serviceError("server_error", 500), forget: new Error("storage") };
  const step = (name: keyof typeof failures) => async () => {
    trace.push(name);
    if (plan[name] === "fails") throw failures[name];
    if (plan[name] === "not_found") throw notFound();
  };
  return { trace, failures, steps: { handOver: step("handOver"), request: step("request"), forget: step("forget") } };
}

describe("deleteDraftForever", () => {
  it.each([
    [{ handOver: "ok", request: "ok", forget: "ok" }, "deleted", ["handOver", "request", "forget"]],
    [{ handOver: "ok", request: "not_found", forget: "ok" }, "deleted", ["handOver", "request", "forget"]],
    [{ handOver: "ok", request: "ok", forget: "fails" }, "deleted", ["handOver", "request", "forget"]],
    [{ handOver: "fails", request: "ok", forget: "ok" }, "refused", ["handOver"]],
    [{ handOver: "ok", request: "fails", forget: "ok" }, "refused", ["handOver", "request"]],
  ] as const)("%j answers %s", async (plan, outcome, order) => {
    const world = steps(plan);
    const result = await deleteDraftForever(world.steps);
    expect(result.outcome).toBe(outcome);
    expect(world.trace).toEqual(order);
    if (result.outcome === "refused") {
      expect(result.error).toBe(plan.handOver === "fails" ? world.failures.handOver : world.failures.request);
    }
  });
});
