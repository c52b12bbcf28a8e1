/// Exports of a draft or a whole book as DOCX or PDF, sent as a file with its name in the
/// Content-Disposition header.

import { DESK_CALLS, ExportFormat } from "../contract";
import { renderDocx } from "../export/docx";
import { renderPdf } from "../export/pdf";
import type { ExportSection } from "../export/section";
import { type BytesReply, invalid, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { isServerIdText } from "../router";
import { ownedDraft, ownedProject, piecesOf } from "../state";

const CONTENT_TYPES: Record<ExportFormat, string> = {
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  pdf: "application/pdf",
};

function fileStem(title: string): string {
  const stem = title
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 60);
  return stem === "" ? "untitled" : stem;
}

/// Both the plain and the extended form, so a reader of either finds the name.
function contentDisposition(title: string, format: ExportFormat): string {
  const name = `${fileStem(title)}.${format}`;
  return `attachment; filename="${name}"; filename*=UTF-8''${encodeURIComponent(name)}`;
}

async function exportFile(ctx: RequestContext): Promise<BytesReply> {
  const format = ExportFormat.safeParse(ctx.query.get("format"));
  if (!format.success) throw invalid("format must be docx or pdf", { field: "format" });
  const draftId = ctx.query.get("draft");
  const projectId = ctx.query.get("project");
  if ((draftId === null) === (projectId === null)) throw invalid("name one draft or one book");
  const idText = (draftId ?? projectId) as string;
  if (!isServerIdText(idText)) throw invalid("not an id", { field: draftId === null ? "project" : "draft" });

  let title: string;
  let sections: ExportSection[];
  if (draftId !== null) {
    const draft = ownedDraft(ctx.state, ctx.userId, Number(idText));
    if (draft === undefined) throw notFound("draft");
    title = draft.title;
    sections = [{ title: draft.title || "Untitled draft", text: draft.body }];
  } else {
    const book = ownedProject(ctx.state, ctx.userId, Number(idText));
    if (book === undefined) throw notFound("book");
    title = book.title;
    sections = [
      { title: book.title || "Untitled book", text: book.description },
      ...piecesOf(ctx.state, book.id).map((d) => ({ title: d.title || "Untitled draft", text: d.body })),
    ];
  }
  const body = await (format.data === "docx" ? renderDocx(sections) : renderPdf(sections));
  return {
    kind: "bytes",
    status: 200,
    body,
    headers: {
      "content-type": CONTENT_TYPES[format.data],
      "content-disposition": contentDisposition(title, format.data),
    },
  };
}

export const exportRoutes: readonly RouteSpec[] = [fromCall(DESK_CALLS.exportDraft, exportFile)];
