/// Exact path routing. Desk paths end with a slash; a path without it is a different path and
/// is not found, as on the real service. Placeholders named after ids accept only a `ServerId`
/// in decimal, so `drafts/0/` or `drafts/abc/` are not found rather than reaching a handler.

export type Params = Readonly<Record<string, string>>;

export interface Route<H> {
  readonly method: string;
  readonly pattern: string;
  readonly handler: H;
}

export type RouteMatch<H> =
  | { readonly kind: "found"; readonly route: Route<H>; readonly params: Params }
  | { readonly kind: "wrong_method"; readonly allowed: readonly string[] }
  | { readonly kind: "none" };

const ID_PARAMS = new Set(["id", "versionId", "linkId", "commentId"]);
const SERVER_ID_MAX = 2_147_483_647;

export function isServerIdText(text: string): boolean {
  return /^[1-9][0-9]{0,9}$/.test(text) && Number(text) <= SERVER_ID_MAX;
}

function matchPattern(pattern: string, path: string): Params | null {
  const want = pattern.split("/");
  const got = path.split("/");
  if (want.length !== got.length) return null;
  const params: Record<string, string> = {};
  for (let i = 0; i < want.length; i++) {
    const w = want[i] as string;
    const g = got[i] as string;
    if (w.startsWith("{") && w.endsWith("}")) {
      const name = w.slice(1, -1);
      let value: string;
      try {
        value = decodeURIComponent(g);
      } catch {
        // A malformed escape names nothing the service holds: the path is simply not found.
        return null;
      }
      if (value === "") return null;
      if (ID_PARAMS.has(name) && !isServerIdText(value)) return null;
      params[name] = value;
    } else if (w !== g) {
      return null;
    }
  }
  return params;
}

export function matchRoute<H>(routes: readonly Route<H>[], method: string, path: string): RouteMatch<H> {
  const allowed: string[] = [];
  for (const route of routes) {
    const params = matchPattern(route.pattern, path);
    if (params === null) continue;
    if (route.method === method) return { kind: "found", route, params };
    allowed.push(route.method);
  }
  return allowed.length > 0 ? { kind: "wrong_method", allowed } : { kind: "none" };
}
