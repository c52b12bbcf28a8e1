/// One device's page: its explanation, examples and readers' questions, with a way out to the
/// device's page on the public site.

import { useEffect, useState } from "react";

import type { DevicePage } from "../../contract";
import { useDeskApi } from "../../session";
import { VerdictGroup } from "../verdicts";
import { MarkdownProse } from "./MarkdownProse";
import { publicSiteHostName, publicSiteUrl } from "./publicSite";
import { usePublicPathOpener } from "./usePublicPathOpener";

export const DEVICE_FAILED_SENTENCE = "Couldn't open that device — try again in a moment.";

export interface DevicePageViewProps {
  slug: string;
  onBack: () => void;
}

type Example = DevicePage["examples"][number];

const present = (text: string | null): text is string => text !== null && text.trim() !== "";

/// "<title> · <poet>", the known parts; null when neither is known.
export function exampleAttribution(example: Pick<Example, "poemTitle" | "poetName">): string | null {
  const parts = [example.poemTitle, example.poetName].filter(present);
  return parts.length === 0 ? null : parts.join(" · ");
}

export function DevicePageView({ slug, onBack }: DevicePageViewProps) {
  const api = useDeskApi();
  const openPath = usePublicPathOpener();
  const [page, setPage] = useState<{ slug: string; page: DevicePage } | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    setError(null);
    setPage((shown) => (shown !== null && shown.slug !== slug ? null : shown));
    api.getCraftDevice(slug).then(
      (reply) => {
        if (current) setPage({ slug, page: reply });
      },
      () => {
        if (current) setError(DEVICE_FAILED_SENTENCE);
      },
    );
    return () => {
      // A reply for a slug no longer shown is dropped.
      current = false;
    };
  }, [api, slug]);

  const device = page !== null && page.slug === slug ? page.page : null;
  const host = device !== null ? publicSiteHostName() : "";

  return (
    <div className="device-page">
      <button type="button" className="text-button device-page__back" onClick={onBack}>
        ← Devices
      </button>
      {error !== null && (
        <p className="error-line" role="alert">
          {error}
        </p>
      )}
      {device !== null && (
        <article className="device-page__body">
          <h3 className="device-page__name">{device.name}</h3>
          <MarkdownProse text={device.introMd} />
          {device.examples.length > 0 && (
            <VerdictGroup label="Examples" count={device.examples.length} open>
              <ul className="device-page__examples">
                {device.examples.map((example, i) => (
                  <ExampleView key={i} example={example} host={host} openPath={openPath} />
                ))}
              </ul>
            </VerdictGroup>
          )}
          {present(device.howToSpotMd) && (
            <VerdictGroup label="How to spot it">
              <MarkdownProse text={device.howToSpotMd} />
            </VerdictGroup>
          )}
          {present(device.howToWriteMd) && (
            <VerdictGroup label="How to write it">
              <MarkdownProse text={device.howToWriteMd} />
            </VerdictGroup>
          )}
          {device.faq.length > 0 && (
            <VerdictGroup label="Questions readers ask" count={device.faq.length}>
              {device.faq.map((entry, i) => (
                <VerdictGroup key={i} label={entry.q} question>
                  <MarkdownProse text={entry.a} />
                </VerdictGroup>
              ))}
            </VerdictGroup>
          )}
          {publicSiteUrl(device.path) !== null && (
            <button type="button" className="btn btn--small device-page__open" onClick={() => void openPath(device.path)}>
              Open on {host} <span aria-hidden="true">↗</span>
            </button>
          )}
        </article>
      )}
    </div>
  );
}

interface ExampleViewProps {
  example: Example;
  host: string;
  openPath: (path: string | null) => Promise<boolean>;
}

function ExampleView({ example, host, openPath }: ExampleViewProps) {
  const attribution = exampleAttribution(example);
  const opensPoem = attribution !== null && publicSiteUrl(example.poemPath) !== null;
  return (
    <li className="device-example">
      <p className="device-example__excerpt">{`“${example.lineExcerpt}”`}</p>
      <p className="device-example__why">{example.why}</p>
      {attribution !== null &&
        (opensPoem ? (
          <button
            type="button"
            className="text-button device-example__source"
            aria-label={`Open the poem ${present(example.poemTitle) ? example.poemTitle : attribution} on ${host}`}
            onClick={() => void openPath(example.poemPath)}
          >
            {attribution} <span aria-hidden="true">↗</span>
          </button>
        ) : (
          <p className="meta device-example__source">{attribution}</p>
        ))}
    </li>
  );
}
