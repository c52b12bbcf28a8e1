/// The demo account the run command opens onto: a few poems, a story and a book, with a little
/// history (versions, a share link with readers' notes, a workshop exchange, days of writing).

import { randomBytes } from "node:crypto";
import { SERVICE_CAPABILITY_WORDS, textToDoc } from "./contract";
import { DEMO_ACCOUNT } from "./settings";
import {
  type AccountRecord,
  type DeskState,
  addVersion,
  calendarDay,
  createDraft,
  emptyState,
  nextId,
} from "./state";

const DAY_MS = 86_400_000;

const POEMS = [
  {
    title: "Heron at Low Tide",
    text: "The river keeps its counsel,\nthe heron keeps its own;\nbetween them stands the evening\nlike a question made of stone.",
  },
  {
    title: "Kitchen Window, March",
    text: "Rain on the sill, a kettle starting,\nthe radio low with someone's parting;\nI count the drops the way you taught me,\none for the year the winter caught me.",
  },
  {
    title: "Salt Hours",
    text: "We walked the harbour wall at dusk\nand named the boats by what they carried:\nthis one grief, and this one husk,\nand this one, light, and newly married.",
  },
];

const STORY = {
  title: "The Lighthouse Keeper's Daughter",
  text:
    "On the morning the lamp failed, Mira climbed the hundred and twelve steps with a lantern in one hand and her father's logbook in the other.\n" +
    "The sea was flat as pewter. Somewhere beyond the point a foghorn answered nothing.\n" +
    "She opened the book to the last page he had written and read it twice before she understood it was addressed to her.",
};

export function demoAccount(): AccountRecord {
  return {
    userId: DEMO_ACCOUNT.userId,
    email: DEMO_ACCOUNT.email,
    password: DEMO_ACCOUNT.password,
    capabilities: [...SERVICE_CAPABILITY_WORDS],
    paper: "light",
    paperUpdatedAt: null,
    timeZone: null,
    goals: [],
    arcReports: [],
    wordsByDay: new Map(),
  };
}

/// A state with the demo account alone, or (`withWriting`) with its drafts and book as well;
/// `idBase` as for `emptyState`.
export function seedState(now: number, withWriting = true, idBase = 0): DeskState {
  const state = emptyState(idBase);
  const account = demoAccount();
  state.accounts.set(account.userId, account);
  if (!withWriting) return state;

  const owner = account.userId;
  const earlier = now - 9 * DAY_MS;
  const book = {
    id: nextId(state, "project"),
    ownerId: owner,
    kind: "poem_collection" as const,
    title: "Harbour Poems",
    description: "Poems of the sea wall and the kitchen table.",
    archivedAt: null,
    deletedAt: null,
    createdAt: earlier,
    updatedAt: earlier,
  };
  state.projects.set(book.id, book);

  const poems = POEMS.map((p, i) =>
    createDraft(state, {
      ownerId: owner,
      kind: "poem",
      title: p.title,
      contentJson: textToDoc(p.text, "poem"),
      projectId: i < 2 ? book.id : null,
      clientId: null,
      at: earlier + i * DAY_MS,
    }),
  );
  const story = createDraft(state, {
    ownerId: owner,
    kind: "story",
    title: STORY.title,
    contentJson: textToDoc(STORY.text, "story"),
    projectId: null,
    clientId: null,
    at: earlier + 4 * DAY_MS,
  });
  for (const draft of [...poems, story]) addVersion(state, draft, "manual", draft.createdAt, draft, "First draft");

  const shared = poems[0];
  if (shared !== undefined) {
    const at = earlier + DAY_MS;
    shared.shareLinks.push({
      id: nextId(state, "link"),
      token: randomBytes(16).toString("base64url"),
      createdAt: at,
      revokedAt: null,
      expiresAt: null,
      allowComments: true,
      allowKudos: true,
      viewCount: 12,
      kudosCount: 3,
      versionNumber: 1,
      comments: [
        {
          id: nextId(state, "comment"),
          anchorIndex: 2,
          anchorText: "like a question made of stone",
          authorName: "Ana",
          bodyText: "This last image stays with me.",
          hidden: false,
          createdAt: at + 3_600_000,
          reportedAt: null,
          removedAt: null,
          keptAt: null,
          blocked: false,
        },
        {
          id: nextId(state, "comment"),
          anchorIndex: -1,
          anchorText: "",
          authorName: "Tom",
          bodyText: "Would love a second stanza.",
          hidden: false,
          createdAt: at + 7_200_000,
          reportedAt: null,
          removedAt: null,
          keptAt: null,
          blocked: false,
        },
      ],
    });
    shared.workshop.push(
      {
        id: nextId(state, "message"),
        role: "user",
        content: "Does the last line land?",
        draftRev: shared.rev,
        createdAt: at,
      },
      {
        id: nextId(state, "message"),
        role: "assistant",
        content: "It does: the **stone** answers the *question* the evening raises.",
        draftRev: shared.rev,
        createdAt: at + 5_000,
      },
    );
  }

  for (let day = 1; day <= 6; day += 1) {
    account.wordsByDay.set(calendarDay(now - day * DAY_MS), 40 + day * 15);
  }
  return state;
}
