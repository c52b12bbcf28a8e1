// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { GoneBanner, type GoneBannerProps } from "./GoneBanner";
import { GONE_TEXT } from "./goneCopy";

afterEach(cleanup);

function mount(over: Partial<GoneBannerProps> = {}) {
  const props: GoneBannerProps = {
    unsent: false,
    conflicted: false,
    busy: false,
    error: null,
    mayTakeFocus: () => false,
    onKeep: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  render(<GoneBanner {...props} />);
  return props;
}

const banner = () => screen.getByRole("region", { name: "Deleted forever from Lumeno" });

describe("GoneBanner", () => {
  it.each([
    { unsent: true, body: GONE_TEXT.bodyUnsent },
    { unsent: false, body: GONE_TEXT.bodySent },
  ])("says what closing means when unsent is $unsent", ({ unsent, body }) => {
    mount({ unsent });
    expect(banner().className).toBe("banner gone-banner");
    expect(screen.getByText(body)).toBeTruthy();
    expect(screen.queryByText(GONE_TEXT.conflicted)).toBeNull();
  });

  it("adds the clash paragraph for a conflicted draft and shows the error as an alert", () => {
    mount({ conflicted: true, error: "That couldn't be done on this desk. Nothing was lost; try again." });
    expect(screen.getByText(GONE_TEXT.conflicted)).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(GONE_TEXT.failed);
  });

  it("passes Keep and Close on, and disables both while busy", () => {
    const props = mount();
    fireEvent.click(screen.getByRole("button", { name: "Keep as a new piece" }));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(props.onKeep).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenCalledTimes(1);
    cleanup();
    mount({ busy: true });
    for (const name of ["Keep as a new piece", "Close"]) {
      expect((screen.getByRole("button", { name }) as HTMLButtonElement).disabled).toBe(true);
    }
  });

  it.each([
    { may: true, focused: true },
    { may: false, focused: false },
  ])("takes focus on mount only when allowed ($may)", ({ may, focused }) => {
    mount({ mayTakeFocus: () => may });
    expect(document.activeElement === banner()).toBe(focused);
  });
});
