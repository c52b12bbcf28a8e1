/// The bodies of the two checks.

import type { PoemCheck, StoryCheck } from "../../contract";
import { poemCheckIndex, RHYME_STATUS_WORDS, STORY_CHECK_CATEGORIES, storyCheckIndex } from "./checkIndex";
import { VerdictGroup, VerdictItem, VerdictList, VerdictSub } from "./VerdictBlocks";

function Lead({ sentence }: { sentence: string }) {
  return (
    <div className="verdict-lead">
      <p className="label verdict-lead__eyebrow">Overall verdict</p>
      <p className="verdict-lead__line">{sentence}</p>
    </div>
  );
}

export function PoemCheckBody({ verdict }: { verdict: PoemCheck }) {
  const index = poemCheckIndex(verdict);
  const formNotes = verdict.formNotes !== null && verdict.formNotes.trim() !== "" ? verdict.formNotes : null;
  return (
    <div className="verdict-body">
      <Lead sentence={verdict.overallVerdict} />
      <p className="meta verdict-index">{[index.counts.join(" · "), ...index.empties].join(" · ")}</p>
      {verdict.grammarIssues.length > 0 && (
        <VerdictGroup label="Grammar issues" count={verdict.grammarIssues.length}>
          <VerdictList>
            {verdict.grammarIssues.map((item, i) => (
              <VerdictItem key={i} line={`Line ${item.line}`} text={item.issue}>
                <p className="verdict-item__fix">{item.suggestion}</p>
              </VerdictItem>
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      {verdict.spellingIssues.length > 0 && (
        <VerdictGroup label="Spelling" count={verdict.spellingIssues.length}>
          <VerdictList>
            {verdict.spellingIssues.map((item, i) => (
              <VerdictItem key={i} line={`Line ${item.line}`} text={item.word}>
                <p className="verdict-item__fix">{item.suggestion}</p>
              </VerdictItem>
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      {verdict.rhymeNotes.length > 0 && (
        <VerdictGroup label="Rhyme notes" count={verdict.rhymeNotes.length}>
          <VerdictList>
            {verdict.rhymeNotes.map((item, i) => (
              <VerdictItem
                key={i}
                line={`Lines ${item.lineA} ↔ ${item.lineB}`}
                text={
                  <>
                    <span className={`badge rhyme-pill rhyme-pill--${item.status}`}>{RHYME_STATUS_WORDS[item.status]}</span> {item.note}
                  </>
                }
              />
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      {verdict.meterNotes.length > 0 && (
        <VerdictGroup label="Meter notes" count={verdict.meterNotes.length}>
          <VerdictList>
            {verdict.meterNotes.map((item, i) => (
              <VerdictItem key={i} line={`Line ${item.line}`} text={item.observation} />
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      {verdict.weakLines.length > 0 && (
        <VerdictGroup label="Weak lines" count={verdict.weakLines.length}>
          <VerdictList>
            {verdict.weakLines.map((item, i) => (
              <VerdictItem key={i} line={`Line ${item.line}`} text={item.why}>
                {item.direction !== undefined && <VerdictSub label="Direction">{item.direction}</VerdictSub>}
              </VerdictItem>
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      {verdict.strengths.length > 0 && (
        <VerdictGroup label="What's working" count={verdict.strengths.length}>
          <VerdictList>
            {verdict.strengths.map((item, i) => (
              <VerdictItem key={i} mark="✓" text={item} />
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      {formNotes !== null && (
        <VerdictGroup label="Form notes">
          <p className="verdict-body__prose">{formNotes}</p>
        </VerdictGroup>
      )}
    </div>
  );
}

export function StoryCheckBody({ verdict }: { verdict: StoryCheck }) {
  return (
    <div className="verdict-body">
      <Lead sentence={verdict.overallVerdict} />
      <p className="meta verdict-index">{storyCheckIndex(verdict)}</p>
      {STORY_CHECK_CATEGORIES.map(({ key, label }) => {
        if (verdict[key].length === 0) return null;
        return (
          <VerdictGroup key={key} label={label} count={verdict[key].length}>
            <VerdictList>
              {key === "strengths"
                ? verdict.strengths.map((item, i) => <VerdictItem key={i} mark="✓" text={item} />)
                : verdict[key].map((item, i) => (
                    <VerdictItem key={i} excerpt={item.excerpt}>
                      {"fix" in item ? (
                        key === "weakSentences" ? (
                          <VerdictSub label="Try">{item.fix}</VerdictSub>
                        ) : (
                          <p className="verdict-item__text">{item.fix}</p>
                        )
                      ) : (
                        <p className="verdict-item__text">{item.note}</p>
                      )}
                    </VerdictItem>
                  ))}
            </VerdictList>
          </VerdictGroup>
        );
      })}
    </div>
  );
}
