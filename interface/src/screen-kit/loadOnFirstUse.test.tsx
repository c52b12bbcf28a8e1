// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { deferred } from "../testing/deferred";
import { loadOnFirstUse } from "./loadOnFirstUse";

afterEach(cleanup);

const Shelf = ({ name }: { name: string }) => <p>{`the ${name} shelf`}</p>;
type Loaded = typeof Shelf;

describe("a part loaded on first use", () => {
  it("shows a loading mark until its script comes, then the part with its props; once loaded it shows at once", async () => {
    const script = deferred<Loaded>();
    const load = vi.fn(() => script.promise);
    const part = loadOnFirstUse("the shelf", load);
    const first = render(<part.View name="poetry" />);
    expect(screen.getByRole("status", { name: "Loading the shelf" })).toBeTruthy();
    await act(async () => script.resolve(Shelf));
    expect(screen.getByText("the poetry shelf")).toBeTruthy();
    expect(screen.queryByRole("status")).toBeNull();
    first.unmount();

    render(<part.View name="story" />);
    expect(screen.getByText("the story shelf")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("says so when the script cannot be loaded, and loads it afresh on Try again", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const refused = new TypeError("Importing a module script failed.");
    const load = vi.fn<() => Promise<Loaded>>().mockRejectedValueOnce(refused).mockResolvedValueOnce(Shelf);
    const part = loadOnFirstUse("the shelf", load);
    render(<part.View name="poetry" />);
    expect((await screen.findByRole("alert")).textContent).toBe("Couldn't load the shelf. Try again");
    expect(errors).toHaveBeenCalledWith("the shelf could not be loaded", refused);

    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByText("the poetry shelf")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("shares one load between an early preload and the views that show it", async () => {
    const script = deferred<Loaded>();
    const load = vi.fn(() => script.promise);
    const part = loadOnFirstUse("the shelf", load);
    const ahead = part.preload();
    render(
      <>
        <part.View name="poetry" />
        <part.View name="story" />
      </>,
    );
    await act(async () => script.resolve(Shelf));
    expect(await ahead).toBe(Shelf);
    expect(screen.getByText("the poetry shelf")).toBeTruthy();
    expect(screen.getByText("the story shelf")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(1);
  });
});
