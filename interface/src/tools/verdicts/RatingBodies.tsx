/// The bodies of the two ratings.

import { isNotAPoemVerdict, splitFixFirst, type PoemRating, type StoryRating, type VerdictNote } from "../../contract";
import {
  AIM_FOOTNOTE,
  AIM_UNAVAILABLE,
  AIM_VERDICT_WORDS,
  allNotesOutcome,
  NO_FIX_FIRST,
  poemRatingParts,
  POEM_SCORE_AXES,
  PREMISE_WORDS,
  READ_AS_CHAPTER,
  STORY_SCORE_AXES,
  storyQuestion,
  storyRatingParts,
  type RaterPart,
} from "./raterParts";
import { ScoreRow, VerdictGroup, VerdictItem, VerdictList, VerdictSection } from "./VerdictBlocks";
import { DECLINED, scoreText } from "./verdictWords";

type Note = string | VerdictNote;
const noteOf = (entry: Note) => (typeof entry === "string" ? { note: entry, excerpt: null } : entry);

function Notes({ notes, mark, numbered = false }: { notes: readonly Note[]; mark?: string; numbered?: boolean }) {
  return (
    <VerdictList numbered={numbered}>
      {notes.map((entry, i) => {
        const { note, excerpt } = noteOf(entry);
        return <VerdictItem key={i} mark={numbered ? `${i + 1}.` : mark} text={note} excerpt={excerpt} />;
      })}
    </VerdictList>
  );
}

function Lead({ verdict, chapter }: { verdict: PoemRating | StoryRating; chapter: boolean }) {
  return (
    <div className="verdict-lead">
      <p className="label verdict-lead__eyebrow">Overall score</p>
      <p className="verdict-lead__score">{isNotAPoemVerdict(verdict) ? DECLINED : `${scoreText(verdict.overallScore)}/10`}</p>
      <p className="verdict-lead__line">{`"${verdict.oneLineVerdict}"`}</p>
      {chapter && <p className="meta verdict-lead__chapter">{READ_AS_CHAPTER}</p>}
    </div>
  );
}

function Scores({ axes, scores }: { axes: readonly (readonly [string, string])[]; scores: Record<string, number> }) {
  return (
    <>
      {axes.map(([key, label]) => (
        <ScoreRow key={key} label={label} score={scores[key] ?? 0} />
      ))}
    </>
  );
}

interface NotesParts {
  working: readonly Note[];
  remaining: readonly Note[];
  /// Stories list their further suggestions even when none remain.
  alwaysFurther: boolean;
}

function notesPart(part: RaterPart, { working, remaining, alwaysFurther }: NotesParts) {
  switch (part.key) {
    case "all-notes":
      return (
        <VerdictGroup key={part.key} label={part.label} outcome={allNotesOutcome(working.length, remaining.length, alwaysFurther)}>
          <VerdictSection label="What's working">
            <Notes notes={working} mark="✓" />
          </VerdictSection>
          {(alwaysFurther || remaining.length > 0) && (
            <VerdictSection label="Further suggestions">
              <Notes notes={remaining} mark="→" />
            </VerdictSection>
          )}
        </VerdictGroup>
      );
    case "working":
      return (
        <VerdictGroup key={part.key} label={part.label} count={working.length} open>
          <Notes notes={working} mark="✓" />
        </VerdictGroup>
      );
    case "suggestions":
      return (
        <VerdictGroup key={part.key} label={part.label} count={remaining.length} open>
          <Notes notes={remaining} mark="→" />
        </VerdictGroup>
      );
    default:
      return null;
  }
}

export function PoemRatingBody({ verdict }: { verdict: PoemRating }) {
  const { fixFirst, remaining } = splitFixFirst(verdict);
  const notes = { working: verdict.whatsWorking, remaining, alwaysFurther: false };
  return (
    <div className="verdict-body">
      {poemRatingParts(verdict).map((part) => {
        switch (part.key) {
          case "lead":
            return <Lead key={part.key} verdict={verdict} chapter={false} />;
          case "fix-first":
            return (
              <VerdictSection key={part.key} label={part.label}>
                <Notes notes={fixFirst} numbered />
              </VerdictSection>
            );
          case "sub-scores":
            return (
              <VerdictSection key={part.key} label={part.label}>
                <Scores axes={POEM_SCORE_AXES} scores={verdict.scores} />
              </VerdictSection>
            );
          case "basics":
            return (
              <VerdictGroup key={part.key} label={part.label} count={verdict.basics.length}>
                <Notes notes={verdict.basics} mark="·" />
              </VerdictGroup>
            );
          case "premise": {
            const premise = verdict.premise;
            if (!premise || premise.advances === "none") return null;
            return (
              <VerdictGroup key={part.key} label={part.label} outcome={PREMISE_WORDS[premise.advances]}>
                <VerdictList>
                  <VerdictItem mark="·" text={premise.note} excerpt={premise.excerpt} />
                </VerdictList>
              </VerdictGroup>
            );
          }
          case "closing":
            return (
              <VerdictSection key={part.key} label={part.label}>
                <p className="verdict-body__prose">{verdict.encouragement}</p>
              </VerdictSection>
            );
          default:
            return notesPart(part, notes);
        }
      })}
    </div>
  );
}

export function StoryRatingBody({ verdict }: { verdict: StoryRating }) {
  const { fixFirst, remaining } = splitFixFirst(verdict);
  const notes = { working: verdict.whatsWorking, remaining, alwaysFurther: true };
  return (
    <div className="verdict-body">
      {storyRatingParts(verdict).map((part) => {
        switch (part.key) {
          case "lead":
            return <Lead key={part.key} verdict={verdict} chapter={verdict.readAsChapter === true} />;
          case "fix-first":
            return (
              <VerdictSection key={part.key} label={part.label}>
                {fixFirst.length > 0 ? <Notes notes={fixFirst} numbered /> : <p className="meta">{NO_FIX_FIRST}</p>}
              </VerdictSection>
            );
          case "question":
            return (
              <VerdictSection key={part.key} label={part.label}>
                <p className="verdict-body__prose">{storyQuestion(verdict)}</p>
              </VerdictSection>
            );
          case "sub-scores":
            return (
              <VerdictSection key={part.key} label={part.label}>
                <Scores axes={STORY_SCORE_AXES} scores={verdict.scores} />
              </VerdictSection>
            );
          case "aim": {
            const aim = verdict.aimRead;
            if (!aim) return null;
            return (
              <VerdictSection key={part.key} label={part.label}>
                <p className="verdict-body__prose">{`You said it's trying to: ${aim.aim}`}</p>
                {"unavailable" in aim ? (
                  <p className="verdict-body__prose">{AIM_UNAVAILABLE}</p>
                ) : (
                  <>
                    <p className="verdict-aim__verdict">{AIM_VERDICT_WORDS[aim.verdict]}</p>
                    <Notes notes={aim.notes} mark="·" />
                  </>
                )}
                <p className="meta verdict-aim__footnote">{AIM_FOOTNOTE}</p>
              </VerdictSection>
            );
          }
          case "closing":
            return (
              <VerdictSection key={part.key} label={part.label}>
                <p className="verdict-body__prose">{verdict.encouragement}</p>
              </VerdictSection>
            );
          default:
            return notesPart(part, notes);
        }
      })}
    </div>
  );
}
