/// Shows service text read by the small markup reader as paragraphs, lists, bold and italics.

import { Fragment } from "react";

import { parseMiniMarkdown, type InlineNode } from "./miniMarkdown";

function Inlines({ nodes }: { nodes: InlineNode[] }) {
  return (
    <>
      {nodes.map((node, i) => {
        if (node.type === "strong") return <strong key={i}>{node.text}</strong>;
        if (node.type === "em") return <em key={i}>{node.text}</em>;
        return <Fragment key={i}>{node.text}</Fragment>;
      })}
    </>
  );
}

export interface MarkdownProseProps {
  text: string | null | undefined;
  className?: string;
}

/// Renders `text` as prose; nothing for a blank or missing text. Line breaks inside a paragraph
/// are kept by the stylesheet (`white-space: pre-line`), as a poem's lines would be.
export function MarkdownProse({ text, className }: MarkdownProseProps) {
  if (text === null || text === undefined || text.trim() === "") return null;
  const blocks = parseMiniMarkdown(text);
  return (
    <div className={className ? `markdown-prose ${className}` : "markdown-prose"}>
      {blocks.map((block, i) => {
        if (block.type === "paragraph") {
          return (
            <p key={i}>
              <Inlines nodes={block.inlines} />
            </p>
          );
        }
        const items = block.items.map((item, j) => (
          <li key={j}>
            <Inlines nodes={item} />
          </li>
        ));
        return block.ordered ? <ol key={i}>{items}</ol> : <ul key={i}>{items}</ul>;
      })}
    </div>
  );
}
