/// How the report's free-text sections are drawn. The report screen takes the small Markdown
/// reader of the device pages when the shell has one; until then the text is drawn as plain
/// paragraphs, which says exactly what the service wrote and never reads it as markup.

import type { ComponentType } from "react";

export type ProseRenderer = ComponentType<{ text: string }>;

/// Paragraphs split at blank lines, each drawn as text.
export function PlainProse({ text }: { text: string }) {
  const paragraphs = text
    .split(/\n\s*\n/)
    .map((paragraph) => paragraph.trim())
    .filter((paragraph) => paragraph !== "");
  return (
    <div className="prose">
      {paragraphs.map((paragraph, index) => (
        <p key={index}>{paragraph}</p>
      ))}
    </div>
  );
}
