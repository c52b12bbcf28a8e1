/// The workshop conversation: its transcript, clearing it, and the reply stream. The reply is
/// kept in the transcript as soon as the stream starts, so a reader whose connection drops finds
/// the whole reply when it reloads.

import { type ChatStreamRequest, CHAT_STREAM_PATH, ChatStreamRequest as ChatStreamRequestRecord, DESK_CALLS } from "../contract";
import { Refusal, type Reply, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { type WorkshopMessageRecord, iso, nextId, ownedDraft } from "../state";
import { draftOf } from "./common";

/// Pieces a reply is streamed in.
const DELTA_COUNT = 4;

function message(m: WorkshopMessageRecord) {
  return { id: m.id, role: m.role, content: m.content, draftRev: m.draftRev, createdAt: iso(m.createdAt) };
}

function replyTo(question: string, title: string): string {
  const subject = title.trim() === "" ? "this draft" : `“${title.trim()}”`;
  return `Reading ${subject} with your question in mind (“${question.slice(0, 80)}”): the **images** carry more than the statements do. Try trusting the last line to do its work *alone*.`;
}

function pieces(text: string): string[] {
  const size = Math.ceil(text.length / DELTA_COUNT);
  const out: string[] = [];
  for (let i = 0; i < text.length; i += size) out.push(text.slice(i, i + size));
  return out;
}

function stream(ctx: RequestContext): Reply {
  const body = ctx.body as ChatStreamRequest;
  const draft = ownedDraft(ctx.state, ctx.userId, body.draftId);
  if (draft === undefined || draft.deletedAt !== null) throw notFound("draft");
  if (ctx.state.workshopBusy.has(draft.id)) throw new Refusal(409, "in_flight", "a reply is already being written");
  const reply = replyTo(body.message, draft.title);
  draft.workshop.push(
    { id: nextId(ctx.state, "message"), role: "user", content: body.message, draftRev: draft.rev, createdAt: ctx.now },
    { id: nextId(ctx.state, "message"), role: "assistant", content: reply, draftRev: draft.rev, createdAt: ctx.now },
  );
  ctx.state.workshopBusy.add(draft.id);
  return {
    kind: "stream",
    status: 200,
    events: [...pieces(reply).map((text) => ({ event: "delta", data: { text } })), { event: "done", data: { reply } }],
    onEnd: () => ctx.state.workshopBusy.delete(draft.id),
  };
}

function clear(ctx: RequestContext): Reply {
  const draft = draftOf(ctx);
  if (ctx.state.workshopBusy.has(draft.id)) throw new Refusal(409, "in_flight", "a reply is being written");
  const cleared = draft.workshop.length;
  draft.workshop = [];
  return json(200, { draftId: draft.id, cleared });
}

export const workshopRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.getWorkshopTranscript, (ctx) => {
    const draft = draftOf(ctx);
    return json(200, { draftId: draft.id, messages: draft.workshop.map(message), truncated: false });
  }),
  fromCall(DESK_CALLS.clearWorkshop, clear),
  {
    method: "POST",
    pattern: CHAT_STREAM_PATH,
    auth: true,
    request: ChatStreamRequestRecord,
    handle: stream,
    refusal: "chat",
  },
];
