/// The craft reference: verse-form scaffolds, rhymes of a word, the device collections and one
/// device's page; and the read-aloud recordings the tool runs make.

import { DESK_CALLS, type FormSlug, type RhymeLookupRequest } from "../contract";
import { type Reply, json, notFound } from "../reply";
import { type RequestContext, type RouteSpec, fromCall } from "../route";
import { rhymesOf } from "../rhymes";

const SCAFFOLDS: readonly { slug: FormSlug; name: string; blurb: string; lines: string[]; refrains?: { sourceLine: number; repeatAt: number[] }[]; rotation?: "sestina" }[] = [
  { slug: "sonnet-shakespearean", name: "Shakespearean sonnet", blurb: "Three quatrains and a couplet in iambic pentameter.", lines: ["a", "b", "a", "b", "c", "d", "c", "d", "e", "f", "e", "f", "g", "g"] },
  { slug: "sonnet-petrarchan", name: "Petrarchan sonnet", blurb: "An octave and a sestet, with a turn between.", lines: ["a", "b", "b", "a", "a", "b", "b", "a", "c", "d", "e", "c", "d", "e"] },
  {
    slug: "villanelle",
    name: "Villanelle",
    blurb: "Nineteen lines on two rhymes, with two refrains.",
    lines: ["A1", "b", "A2", "a", "b", "A1", "a", "b", "A2", "a", "b", "A1", "a", "b", "A2", "a", "b", "A1", "A2"],
    refrains: [
      { sourceLine: 1, repeatAt: [6, 12, 18] },
      { sourceLine: 3, repeatAt: [9, 15, 19] },
    ],
  },
  { slug: "sestina", name: "Sestina", blurb: "Six stanzas of six lines rotating six end-words, and an envoi.", lines: ["1", "2", "3", "4", "5", "6"], rotation: "sestina" },
  { slug: "ghazal", name: "Ghazal", blurb: "Couplets that each close on the same refrain.", lines: ["a", "A", "b", "A", "c", "A"] },
  { slug: "haiku", name: "Haiku", blurb: "Three lines of five, seven and five syllables.", lines: ["5", "7", "5"] },
  { slug: "limerick", name: "Limerick", blurb: "Five bouncing lines rhymed AABBA.", lines: ["a", "a", "b", "b", "a"] },
  { slug: "blank-verse", name: "Blank verse", blurb: "Unrhymed iambic pentameter.", lines: ["x", "x", "x", "x"] },
];

interface Collection {
  readonly key: "sound" | "figurative" | "rhetorical" | "structural" | "meter";
  readonly label: string;
  readonly devices: readonly { readonly slug: string; readonly name: string }[];
}

const COLLECTIONS: readonly Collection[] = [
  {
    key: "sound",
    label: "Sound",
    devices: [
      { slug: "internal-rhyme", name: "Internal rhyme" },
      { slug: "alliteration", name: "Alliteration" },
      { slug: "assonance", name: "Assonance" },
    ],
  },
  {
    key: "figurative",
    label: "Figurative language",
    devices: [
      { slug: "metaphor", name: "Metaphor" },
      { slug: "personification", name: "Personification" },
    ],
  },
  { key: "rhetorical", label: "Rhetoric", devices: [{ slug: "anaphora", name: "Anaphora" }] },
  { key: "structural", label: "Structure", devices: [{ slug: "enjambment", name: "Enjambment" }, { slug: "volta", name: "Volta" }] },
  { key: "meter", label: "Meter", devices: [{ slug: "iambic-pentameter", name: "Iambic pentameter" }] },
];

const devicePath = (slug: string): string => `/craft/${slug}`;

function collections() {
  return {
    collections: COLLECTIONS.map((c) => ({
      key: c.key,
      label: c.label,
      devices: c.devices.map((d) => ({ ...d, path: devicePath(d.slug) })),
    })),
  };
}

function device(ctx: RequestContext): Reply {
  const found = COLLECTIONS.flatMap((c) => c.devices).find((d) => d.slug === ctx.params.slug);
  if (found === undefined) throw notFound("device");
  return json(200, {
    slug: found.slug,
    name: found.name,
    path: devicePath(found.slug),
    introMd: `**${found.name}** is one of the oldest tools a poet has.`,
    howToSpotMd: "Read the line aloud and listen for what *repeats* or *turns*.",
    howToWriteMd: null,
    examples: [
      {
        lineExcerpt: "the heron keeps its own",
        why: `A small instance of ${found.name.toLowerCase()}.`,
        poemTitle: "Heron at Low Tide",
        poetName: null,
        poemPath: null,
      },
    ],
    faq: [{ q: `Is ${found.name.toLowerCase()} old-fashioned?`, a: "No; it is everywhere once you listen for it." }],
  });
}

/// A second of silence per second of reading (capped), as 8 kHz 8-bit mono WAV: a real
/// recording the web view can play and seek.
const AUDIO_RATE = 8000;
const AUDIO_MAX_SECONDS = 30;

function silentWav(seconds: number): Buffer {
  const samples = Math.max(1, Math.round(Math.min(seconds, AUDIO_MAX_SECONDS) * AUDIO_RATE));
  const wav = Buffer.alloc(44 + samples, 0x80);
  wav.write("RIFF", 0, "ascii");
  wav.writeUInt32LE(36 + samples, 4);
  wav.write("WAVEfmt ", 8, "ascii");
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(AUDIO_RATE, 24);
  wav.writeUInt32LE(AUDIO_RATE, 28);
  wav.writeUInt16LE(1, 32);
  wav.writeUInt16LE(8, 34);
  wav.write("data", 36, "ascii");
  wav.writeUInt32LE(samples, 40);
  return wav;
}

/// Each reading has an address of its own, named by the text it read, so a player holding the
/// address of an earlier reading never plays it for newer words; the draft's latest reading is
/// served while the words it read have moved on, as the earlier one stays playable.
export function recordingPath(draftId: number, readHash: string): string {
  return `/media/audio/${draftId}-${readHash}.wav`;
}

function recording(ctx: RequestContext): Reply {
  const match = /^([1-9][0-9]{0,9})-([0-9a-f]{32})\.wav$/.exec(ctx.params.file ?? "");
  const draft = match === null ? undefined : ctx.state.drafts.get(Number(match[1]));
  if (draft === undefined || draft.audio === null || draft.audio.bodyHash !== match?.[2]) throw notFound("recording");
  return { kind: "bytes", status: 200, body: silentWav(draft.audio.durationSec), headers: { "content-type": "audio/wav" } };
}

export const craftRoutes: readonly RouteSpec[] = [
  fromCall(DESK_CALLS.getScaffolds, () =>
    json(200, {
      scaffolds: SCAFFOLDS.map((s) => ({
        slug: s.slug,
        name: s.name,
        blurb: s.blurb,
        lineTemplate: s.lines,
        refrains: s.refrains ?? null,
        rotation: s.rotation ?? null,
      })),
    }),
  ),
  fromCall(DESK_CALLS.lookupRhymes, (ctx) => {
    const word = (ctx.body as RhymeLookupRequest).word.trim();
    return json(200, { word, ...rhymesOf(word) });
  }),
  fromCall(DESK_CALLS.getCraftCollections, () => json(200, collections())),
  fromCall(DESK_CALLS.getCraftDevice, device),
  // The recording address carries no token of its own in this stand-in: an audio element
  // cannot send a bearer header, so the file is served to any local caller holding its name.
  {
    method: "GET",
    pattern: "/media/audio/{file}",
    auth: false,
    request: null,
    handle: recording,
    refusal: "envelope",
  },
];
