import { describe, expect, it } from "vitest";
import { DESK_CALLS, type DeskCall, DRAFT_ENDPOINTS } from "./calls";
import { bearerHeader, DESK_API_PREFIX, EXPORT_PATH, fillPathTemplate } from "./paths";

const allCalls: [string, DeskCall][] = [...Object.entries(DRAFT_ENDPOINTS), ...Object.entries(DESK_CALLS)];

describe("path templates", () => {
  it.each([
    ["/api/v1/desk/drafts/{id}/", { id: 7 }, "/api/v1/desk/drafts/7/"],
    ["/api/v1/desk/drafts/{id}/versions/{versionId}/", { id: 7, versionId: 9 }, "/api/v1/desk/drafts/7/versions/9/"],
    ["/api/v1/desk/drafts/{id}/purge/?expectedRev={rev}", { id: 7, rev: 0 }, "/api/v1/desk/drafts/7/purge/?expectedRev=0"],
    ["/api/v1/desk/craft/{slug}/", { slug: "../account" }, "/api/v1/desk/craft/..%2Faccount/"],
    ["/api/desk/export/?draft={id}&format={format}", { id: 3, format: "pdf&x=1" }, "/api/desk/export/?draft=3&format=pdf%26x%3D1"],
  ])("%s", (template, params, path) => {
    expect(fillPathTemplate(template, params)).toBe(path);
  });

  it("refuses to fill a template with a value missing", () => {
    expect(() => fillPathTemplate("/api/v1/desk/drafts/{id}/", {})).toThrow("{id}");
  });

  it("bearer header has one space", () => {
    expect(bearerHeader("tok")).toBe("Bearer tok");
  });
});

describe("call tables", () => {
  it.each(allCalls)("%s lies under its prefix and ends its path with a slash", (_, call) => {
    const [path] = call.path.split("?") as [string];
    expect(path.startsWith(DESK_API_PREFIX) || path === EXPORT_PATH).toBe(true);
    expect(path.endsWith("/")).toBe(true);
  });

  it.each([
    ["list", "GET", [200, 201]],
    ["create", "POST", [200, 201]],
    ["save", "PUT", [200, 409]],
  ] as const)("draft call %s", (name, method, statuses) => {
    expect(DRAFT_ENDPOINTS[name].method).toBe(method);
    expect(DRAFT_ENDPOINTS[name].statuses).toEqual(statuses);
  });

  it.each([
    ["createProject", [201]],
    ["createPiece", [201]],
    ["pinVersion", [201]],
    ["createShareLink", [201]],
    ["requestArc", [200, 201]],
    ["runTool", [200, 409]],
    ["listProjects", [200]],
  ] as const)("%s succeeds with %j", (name, statuses) => {
    expect(DESK_CALLS[name].statuses).toEqual(statuses);
  });

  it("every request record refuses an unknown key", () => {
    for (const [name, call] of allCalls) {
      if (call.request === null) continue;
      expect(call.request.safeParse({ __unknown: true }).success, name).toBe(false);
    }
  });
});
