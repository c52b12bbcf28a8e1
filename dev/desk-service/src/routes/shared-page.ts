/// The page a share link opens for its readers: the pinned version's title and words, read-only,
/// kept out of search engines. No session; the token in the path is the only key. A revoked,
/// expired or unknown link, or one whose version is gone, reads as missing.

import type { BytesReply } from "../reply";
import type { RequestContext, RouteSpec } from "../route";
import type { DraftRecord, ShareLinkRecord } from "../state";

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

function page(status: number, title: string, body: string): BytesReply {
  const html =
    `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta name="robots" content="noindex">` +
    `<meta name="viewport" content="width=device-width"><title>${escapeHtml(title)}</title></head>` +
    `<body><main>${body}</main></body></html>`;
  return {
    kind: "bytes",
    status,
    body: Buffer.from(html, "utf8"),
    headers: {
      "content-type": "text/html; charset=utf-8",
      "x-robots-tag": "noindex",
      "cache-control": "no-store",
      "referrer-policy": "no-referrer",
    },
  };
}

function findLink(ctx: RequestContext, token: string): { draft: DraftRecord; link: ShareLinkRecord } | null {
  for (const draft of ctx.state.drafts.values()) {
    const link = draft.shareLinks.find((l) => l.token === token);
    if (link !== undefined) return { draft, link };
  }
  return null;
}

function showShared(ctx: RequestContext): BytesReply {
  const found = findLink(ctx, ctx.params.token ?? "");
  const missing = page(404, "Not available", "<h1>This page is not available</h1><p>The link was taken down, has expired, or never existed.</p>");
  if (found === null) return missing;
  const { draft, link } = found;
  const live = draft.deletedAt === null && link.revokedAt === null && (link.expiresAt === null || link.expiresAt > ctx.now);
  const version = draft.versions.find((v) => v.versionNumber === link.versionNumber);
  if (!live || version === undefined) return missing;
  link.viewCount += 1;
  const title = version.title || "Untitled draft";
  // Stanzas as paragraphs, lines kept apart, exactly as written.
  const stanzas = version.body
    .split(/\n\s*\n/)
    .map((stanza) => `<p>${stanza.split("\n").map(escapeHtml).join("<br>")}</p>`)
    .join("");
  return page(200, title, `<h1>${escapeHtml(title)}</h1>${stanzas}`);
}

export const sharedPageRoutes: readonly RouteSpec[] = [
  { method: "GET", pattern: "/s/{token}", auth: false, request: null, handle: showShared, refusal: "envelope" },
];
