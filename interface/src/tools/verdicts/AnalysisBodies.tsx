/// The bodies of the two analyses.

import type { PoemAnalysis, StoryAnalysis } from "../../contract";
import { VerdictGroup, VerdictItem, VerdictList, VerdictSection, VerdictSub } from "./VerdictBlocks";
import { counted } from "./verdictWords";

function Summary({ text }: { text: string }) {
  return (
    <div className="verdict-lead">
      <p className="label verdict-lead__eyebrow">Quick summary</p>
      <p className="verdict-lead__line">{text}</p>
    </div>
  );
}

function Themes({ themes }: { themes: readonly string[] }) {
  return (
    <VerdictSection label="Themes">
      <VerdictList>
        {themes.map((theme, i) => (
          <VerdictItem key={i} mark="·" text={theme} />
        ))}
      </VerdictList>
    </VerdictSection>
  );
}

function Prose({ label, text }: { label: string; text: string }) {
  return (
    <VerdictSection label={label}>
      <p className="verdict-body__prose">{text}</p>
    </VerdictSection>
  );
}

function Faq({ faq }: { faq: readonly { q: string; a: string }[] }) {
  return (
    <VerdictGroup label="FAQ" count={faq.length}>
      {faq.map(({ q, a }, i) => (
        <VerdictGroup key={i} label={q} question>
          <p className="verdict-body__prose">{a}</p>
        </VerdictGroup>
      ))}
    </VerdictGroup>
  );
}

const stanzaMark = (i: number) => `§${String(i + 1).padStart(2, "0")}`;

export function PoemAnalysisBody({ verdict }: { verdict: PoemAnalysis }) {
  return (
    <div className="verdict-body">
      <Summary text={verdict.summary} />
      <Themes themes={verdict.themes} />
      <Prose label="Tone & mood" text={verdict.tone} />
      <VerdictGroup label="Line by line" outcome={counted(verdict.lineByLine.length, "stanza")}>
        <VerdictList>
          {verdict.lineByLine.map((stanza, i) => (
            <VerdictItem key={i} mark={stanzaMark(i)} text={stanza.stanza}>
              <VerdictSub label="Editor's note">{stanza.gloss}</VerdictSub>
            </VerdictItem>
          ))}
        </VerdictList>
      </VerdictGroup>
      {verdict.symbols.length > 0 && (
        <VerdictGroup label="Symbols & metaphors" count={verdict.symbols.length}>
          <VerdictList>
            {verdict.symbols.map((symbol, i) => (
              <VerdictItem key={i} line={symbol.symbol} text={symbol.meaning} />
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      <VerdictGroup label="Historical context">
        <p className="verdict-body__prose">{verdict.context}</p>
      </VerdictGroup>
      <Faq faq={verdict.faq} />
    </div>
  );
}

export function StoryAnalysisBody({ verdict }: { verdict: StoryAnalysis }) {
  return (
    <div className="verdict-body">
      <Summary text={verdict.summary} />
      <Themes themes={verdict.themes} />
      <Prose label="Point of view & voice" text={verdict.pov} />
      <Prose label="Tone & style" text={verdict.toneAndStyle} />
      {verdict.characters.length > 0 && (
        <VerdictGroup label="Characters" count={verdict.characters.length}>
          <VerdictList>
            {verdict.characters.map((character, i) => (
              <VerdictItem key={i} line={`${character.name} · ${character.role}`} text={character.note} />
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      <VerdictGroup label="Plot & structure" outcome={counted(verdict.plot.length, "section")}>
        <VerdictList>
          {verdict.plot.map((part, i) => (
            <VerdictItem key={i} line={part.section} text={part.gloss} />
          ))}
        </VerdictList>
      </VerdictGroup>
      {verdict.devices.length > 0 && (
        <VerdictGroup label="Literary devices" count={verdict.devices.length}>
          <VerdictList>
            {verdict.devices.map((device, i) => (
              <VerdictItem key={i} line={device.device} excerpt={device.example} text={device.effect} />
            ))}
          </VerdictList>
        </VerdictGroup>
      )}
      <Faq faq={verdict.faq} />
    </div>
  );
}
