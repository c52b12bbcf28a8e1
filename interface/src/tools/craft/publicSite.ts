/// The public-site link rule: the device pages may send the writer's browser only to the public
/// site's device and poem pages, so a path from the service can never open anything else.

import { appEnvironment } from "../../session";

const PAGE_FAMILIES = ["/devices/", "/poems/"] as const;
const SLUG = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;
const SLUG_MAX = 80;

/// The public site's origin: the service's own.
export function publicSiteOrigin(): string {
  return new URL(appEnvironment().apiBaseUrl).origin;
}

/// The public site's host name, as the "Open on …" buttons name it.
export function publicSiteHostName(origin: string = publicSiteOrigin()): string {
  return new URL(origin).hostname;
}

/// The full address of a device or poem page on the public site, or null for any other path.
export function publicSiteUrl(path: unknown, origin: string = publicSiteOrigin()): string | null {
  if (typeof path !== "string" || path === "") return null;
  if (!path.startsWith("/") || path.startsWith("//")) return null;
  if (/[?#\\]/.test(path) || path.includes("..")) return null;
  const family = PAGE_FAMILIES.find((prefix) => path.startsWith(prefix));
  if (family === undefined) return null;
  let slug = path.slice(family.length);
  if (slug.endsWith("/")) slug = slug.slice(0, -1);
  if (slug.length < 1 || slug.length > SLUG_MAX || !SLUG.test(slug)) return null;
  return origin + path;
}

/// Opens a URL in the writer's browser; rejects when the shell refuses.
export type OpenUrl = (url: string) => Promise<void>;

/// Asks the browser to open a public-site path. True when asked; false when the path is refused
/// or the shell failed, which the caller has nothing to add to.
export async function openPublicPath(path: unknown, openUrl: OpenUrl, origin: string = publicSiteOrigin()): Promise<boolean> {
  const url = publicSiteUrl(path, origin);
  if (url === null) return false;
  try {
    await openUrl(url);
    return true;
  } catch {
    // The browser not opening is already visible to the writer; there is no sentence to add.
    return false;
  }
}
