// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { MarkdownProse } from "./MarkdownProse";

afterEach(cleanup);

describe("MarkdownProse", () => {
  it("renders paragraphs, lists and marks as elements", () => {
    const { container } = render(<MarkdownProse text={"Say **it** *softly*.\n\n1. one\n2. two\n\n- a"} />);
    expect(container.innerHTML).toBe(
      '<div class="markdown-prose"><p>Say <strong>it</strong> <em>softly</em>.</p><ol><li>one</li><li>two</li></ol><ul><li>a</li></ul></div>',
    );
  });

  it.each([null, undefined, "", "  \n "])("renders nothing for %j", (text) => {
    const { container } = render(<MarkdownProse text={text} />);
    expect(container.innerHTML).toBe("");
  });

  it("never turns service text into markup", () => {
    const { container } = render(<MarkdownProse text={"<script>alert(1)</script> **<i>x</i>**"} />);
    expect(container.querySelector("script, i")).toBeNull();
    expect(container.textContent).toBe("<script>alert(1)</script> <i>x</i>");
  });
});
