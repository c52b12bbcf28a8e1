/// A text report's body, by the report it carries.

import type { TextReportResult } from "../../contract";
import {
  benchmarkLine,
  CHART_HEIGHT,
  dialogueTagsLine,
  echoesLine,
  echoRow,
  EVERY_LINE_HOLDS,
  meterLine,
  middleHalf,
  NO_DIALOGUE_TAGS,
  NO_ECHOES,
  NO_SETTLED_METER,
  NOTHING_TO_WEIGH,
  pacingLine,
  pacingOpacity,
  paragraphs,
  rhythmBars,
  rhythmLine,
  wobbleSyllables,
  wordsPer,
} from "./reportWords";
import { figure } from "./verdictWords";

type Made<K extends string> = Extract<TextReportResult, { report: K; ok: true }>;

function Echoes({ report }: { report: Made<"echoes"> }) {
  if (report.items.length === 0) return <p className="report-body__empty">{NO_ECHOES}</p>;
  return (
    <>
      <p className="meta report-body__line">{echoesLine(report)}</p>
      <ul className="report-rows">
        {report.items.map((item, i) => (
          <li key={i} className="report-row">
            {echoRow(item, report.unit)}
          </li>
        ))}
      </ul>
    </>
  );
}

function Rhythm({ report }: { report: Made<"rhythm"> }) {
  const chart = rhythmBars(report.lengths);
  return (
    <>
      <p className="meta report-body__line">{rhythmLine(report)}</p>
      {report.lengths.length > 0 && (
        <>
          <svg
            className="report-chart"
            width={chart.width}
            height={CHART_HEIGHT}
            viewBox={`0 0 ${chart.width} ${CHART_HEIGHT}`}
            aria-hidden="true"
          >
            <title>{`Words per ${report.unit}`}</title>
            {chart.bars.map((bar, i) => (
              <rect key={i} x={bar.x} y={bar.y} width={bar.width} height={bar.height} fill="currentColor" opacity={0.7} />
            ))}
          </svg>
          <span className="visually-hidden">{wordsPer(report.unit, report.lengths)}</span>
        </>
      )}
    </>
  );
}

function Pacing({ report }: { report: Made<"pacing"> }) {
  if (report.units.length === 0) return <p className="report-body__empty">{NOTHING_TO_WEIGH}</p>;
  return (
    <>
      <p className="meta report-body__line">{pacingLine(report)}</p>
      <div className="report-strip" aria-hidden="true">
        {report.units.map((unit, i) => (
          <span key={i} className="report-strip__cell report-strip__cell--heat" style={{ opacity: pacingOpacity(unit.weight) }} />
        ))}
      </div>
      <span className="visually-hidden">
        {wordsPer(
          report.unit,
          report.units.map((unit) => unit.wordCount),
        )}
      </span>
    </>
  );
}

function DialogueTags({ report }: { report: Made<"dialogue-tags"> }) {
  return (
    <>
      <p className="meta report-body__line">{dialogueTagsLine(report)}</p>
      {report.instances.length === 0 ? (
        <p className="report-body__empty">{NO_DIALOGUE_TAGS}</p>
      ) : (
        <table className="report-table">
          <thead>
            <tr>
              <th>Line</th>
              <th>Tag</th>
              <th>Context</th>
            </tr>
          </thead>
          <tbody>
            {report.instances.map((instance, i) => (
              <tr key={i}>
                <td>{figure(instance.line + 1)}</td>
                <td>
                  {instance.term}
                  {instance.adverb !== null && <span className="report-table__adverb"> {instance.adverb}</span>}
                  {instance.type === "alternative" && <span className="report-table__alt"> alt</span>}
                </td>
                <td>{instance.context}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </>
  );
}

function MeterWobble({ report }: { report: Made<"meter-wobble"> }) {
  if (report.dominant === null) return <p className="report-body__empty">{report.note ?? NO_SETTLED_METER}</p>;
  return (
    <>
      <p className="meta report-body__line">{meterLine(report)}</p>
      {report.wobbles.length === 0 ? (
        <p className="report-body__empty">{EVERY_LINE_HOLDS}</p>
      ) : (
        <ul className="report-rows">
          {report.wobbles.map((wobble, i) => (
            <li key={i} className="report-row report-row--wobble">
              <span className="report-row__index">{figure(wobble.index + 1)}</span>
              <span className="report-row__text">{wobble.text}</span>
              <span className="report-row__meta">{wobbleSyllables(wobble)}</span>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function ClichedRhymes({ report }: { report: Made<"cliched-rhymes"> }) {
  return (
    <>
      <ul className="report-rows">
        {report.analysis.items.map((item, i) => (
          <li key={i} className="report-row">
            <span className={`report-verdict report-verdict--${item.verdict}`}>{item.verdict}</span>{" "}
            <span className="report-row__text">{item.pair}</span>
            {item.note.trim() !== "" && <span className="report-row__note"> {item.note}</span>}
          </li>
        ))}
      </ul>
      <p className="report-body__summary">{report.analysis.summary}</p>
    </>
  );
}

function AbstractConcrete({ report }: { report: Made<"abstract-concrete"> }) {
  const noted = report.analysis.lines.filter((line) => line.note !== undefined && line.note.trim() !== "");
  return (
    <>
      <p className="meta report-body__line">{`${report.analysis.ratio} · dark = concrete, warm = abstract`}</p>
      <div className="report-strip" aria-hidden="true">
        {report.analysis.lines.map((line, i) => (
          <span key={i} className={`report-strip__cell report-strip__cell--${line.lean}`} />
        ))}
      </div>
      {noted.length > 0 && (
        <ul className="report-rows">
          {noted.map((line, i) => (
            <li key={i} className="report-row">
              <span className="report-row__index">{figure(line.index + 1)}</span>
              <span className="report-row__text">{line.note}</span>
            </li>
          ))}
        </ul>
      )}
      <p className="report-body__summary">{report.analysis.summary}</p>
    </>
  );
}

function Benchmark({ report }: { report: Made<"benchmark"> }) {
  return (
    <>
      <p className="meta report-body__line">{benchmarkLine(report)}</p>
      <table className="report-table">
        <thead>
          <tr>
            <th>Stat</th>
            <th>You</th>
            <th>Corpus middle half</th>
            <th>Position</th>
          </tr>
        </thead>
        <tbody>
          {report.comparison.rows.map((row, i) => (
            <tr key={i}>
              <td>{row.label}</td>
              <td>{figure(row.draft)}</td>
              <td>{middleHalf(row)}</td>
              <td className={row.position === "within the middle half" ? "report-table__muted" : undefined}>{row.position}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {paragraphs(report.narration.reading).map((paragraph, i) => (
        <p key={i} className="report-body__summary">
          {paragraph}
        </p>
      ))}
      {report.narration.standouts.length > 0 && (
        <ul className="report-rows">
          {report.narration.standouts.map((standout, i) => (
            <li key={i} className="report-row">{`→ ${standout.stat} — ${standout.note}`}</li>
          ))}
        </ul>
      )}
    </>
  );
}

export function TextReportBody({ result }: { result: TextReportResult }) {
  if (!result.ok) return <p className="report-body__empty">{result.note}</p>;
  switch (result.report) {
    case "echoes":
      return <Echoes report={result} />;
    case "rhythm":
      return <Rhythm report={result} />;
    case "pacing":
      return <Pacing report={result} />;
    case "dialogue-tags":
      return <DialogueTags report={result} />;
    case "meter-wobble":
      return <MeterWobble report={result} />;
    case "cliched-rhymes":
      return <ClichedRhymes report={result} />;
    case "abstract-concrete":
      return <AbstractConcrete report={result} />;
    case "benchmark":
      return <Benchmark report={result} />;
  }
}
