/// Handles on the contract's hand-written readers and text rules, so a journey can run the same
/// cases in the web view's JavaScript engine that the units run in Node's.

import {
  countWords,
  docToText,
  firstLinePreview,
  jsonEqual,
  normaliseTitle,
  parseHttpDate,
  parseTimestamp,
  ServerDocument,
  textToDoc,
} from "../../contract";
import { replySamples } from "../../contract/samples";

/// One result per input, each a JSON value, so the journey can compare engines exactly.
function contractReadings(input: { timestamps: string[]; httpDates: string[]; texts: string[]; titles: string[] }) {
  return {
    timestamps: input.timestamps.map(parseTimestamp),
    httpDates: input.httpDates.map(parseHttpDate),
    roundTrips: input.texts.map((text) => docToText(textToDoc(text))),
    docs: input.texts.map((text) => textToDoc(text)),
    words: input.texts.map(countWords),
    previews: input.texts.map((text) => firstLinePreview(text)),
    titles: input.titles.map(normaliseTitle),
    sampleDocumentValid: ServerDocument.safeParse(replySamples.ServerDocument).success,
    extraKeyStripped: !("extra" in (ServerDocument.parse({ ...replySamples.ServerDocument, extra: 1 }) as object)),
    equalities: [jsonEqual({ a: [1, { b: 2 }] }, { a: [1, { b: 2 }] }), jsonEqual({ a: 1 }, { a: 1, b: undefined })],
  };
}

export const hooks = { contractReadings };
