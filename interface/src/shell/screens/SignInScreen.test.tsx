// @vitest-environment jsdom
import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { NativeStartReply } from "../../contract";
import { NativeAuthError, type NativeAuthController, type SettleEvent } from "../../session";
import { SignInScreen } from "./SignInScreen";
import { here, makeAuth, makePrefs, makeWorld, renderScreen, type World } from "./testing/world";

const installStartMenu = vi.hoisted(() => vi.fn());
vi.mock("../../desktop/menu", () => ({ installStartMenu }));

function fakeController(start: NativeAuthController["start"] = async () => ({}) as NativeStartReply) {
  const listeners = new Set<(event: SettleEvent) => void>();
  const controller: NativeAuthController = {
    wired: true,
    start: vi.fn(start),
    cancel: vi.fn(),
    handleCallbackUrl: vi.fn(),
    onSettled: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return { controller, settle: (event: SettleEvent) => listeners.forEach((listener) => listener(event)) };
}

function drawSignIn(world: World, controller?: NativeAuthController) {
  return renderScreen(world, <SignInScreen controller={controller} />, { routePath: "/sign-in" });
}

function type(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

describe("SignInScreen password", () => {
  it("signs in with the trimmed e-mail, busy meanwhile, and goes home once authed", async () => {
    const world = makeWorld();
    let finish!: () => void;
    world.auth = makeAuth({ signIn: vi.fn(() => new Promise<void>((resolve) => (finish = resolve))) });
    const view = drawSignIn(world);
    type("Email", "  demo@lumeno.test ");
    type("Password", "lumeno-demo");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    const busy = screen.getByRole("button", { name: "Signing in…" }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    fireEvent.submit(busy.closest("form")!);
    expect(world.auth.signIn).toHaveBeenCalledTimes(1);
    expect(world.auth.signIn).toHaveBeenCalledWith("demo@lumeno.test", "lumeno-demo");
    await act(async () => finish());
    expect(screen.getByRole("button", { name: "Sign in" })).toBeTruthy();
    world.auth = makeAuth({ status: "authed", userId: "writer-1" });
    view.rerender();
    expect(here(world)).toBe("/");
  });

  it("shows the session's sentence after a refused sign-in and clears it on the next try", async () => {
    const world = makeWorld();
    world.auth = makeAuth({ signIn: vi.fn(async () => Promise.reject(new Error("401"))), error: "That email and password don't match." });
    drawSignIn(world);
    expect(screen.getByRole("alert").textContent).toBe("That email and password don't match.");
    type("Email", "demo@lumeno.test");
    type("Password", "wrong");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    });
    expect(world.auth.clearError).toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Sign in" })).toBeTruthy();
  });

  it("installs the start menu with the paper, and again when it changes", () => {
    const world = makeWorld();
    world.prefs = makePrefs({ theme: "sepia" });
    const view = drawSignIn(world);
    expect(installStartMenu).toHaveBeenLastCalledWith("sepia");
    world.prefs = makePrefs({ theme: "dark" });
    view.rerender();
    expect(installStartMenu).toHaveBeenLastCalledWith("dark");
  });
});

describe("SignInScreen browser sign-in", () => {
  it("says the hand-over is not available when it is not wired", () => {
    drawSignIn(makeWorld());
    expect(screen.getByText(/Magic link and Google sign-in are not available in the app yet/)).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Send me a sign-in link" })).toBeNull();
  });

  it("does nothing for the link button with an empty e-mail and says to type one", () => {
    const { controller } = fakeController();
    drawSignIn(makeWorld(), controller);
    const link = screen.getByRole("button", { name: "Send me a sign-in link" });
    expect(link.getAttribute("aria-disabled")).toBe("true");
    expect(link.getAttribute("aria-describedby")).toBeTruthy();
    fireEvent.click(link);
    expect(controller.start).not.toHaveBeenCalled();
    expect(screen.getByText("Type your email above first.")).toBeTruthy();
  });

  it("sends a link, waits, and goes back to the password on cancel", async () => {
    const { controller } = fakeController();
    drawSignIn(makeWorld(), controller);
    type("Email", " poet@lumeno.test ");
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Send me a sign-in link" }));
    });
    expect(controller.start).toHaveBeenCalledWith("magic_link", "poet@lumeno.test");
    expect(screen.getByText(/The link is in your mail at poet@lumeno.test\./)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Use a password instead" }));
    expect(controller.cancel).toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "Continue with Google" })).toBeTruthy();
  });

  it("marks both buttons unavailable while a start is in flight and ignores a second", async () => {
    let finish!: () => void;
    const { controller } = fakeController(() => new Promise((resolve) => (finish = () => resolve({} as NativeStartReply))));
    drawSignIn(makeWorld(), controller);
    fireEvent.click(screen.getByRole("button", { name: "Continue with Google" }));
    expect(screen.getByRole("button", { name: "Continue with Google" }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Continue with Google" }));
    expect(controller.start).toHaveBeenCalledTimes(1);
    expect(controller.start).toHaveBeenCalledWith("google", undefined);
    await act(async () => finish());
    expect(screen.getByText("Your browser is open. Finish there and you'll be brought back here.")).toBeTruthy();
  });

  it("says a failed start and stays idle", async () => {
    const { controller } = fakeController(async () => Promise.reject(new NativeAuthError("rate_limited", 429, null)));
    drawSignIn(makeWorld(), controller);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Continue with Google" }));
    });
    const banner = screen.getByRole("alert");
    expect(banner.textContent).toBe("Too many sign-in requests just now — no link was sent. Give it a minute, or use your password.");
    expect(document.activeElement).toBe(banner);
    expect(screen.getByRole("button", { name: "Continue with Google" }).getAttribute("aria-disabled")).toBe("false");
  });

  it("says a failed callback and goes back to idle", async () => {
    const { controller, settle } = fakeController();
    const world = makeWorld();
    drawSignIn(world, controller);
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Continue with Google" }));
    });
    act(() => settle({ ok: false, code: "no_pending", message: null }));
    expect(world.auth.clearError).toHaveBeenCalled();
    expect(screen.getByRole("alert").textContent).toBe(
      "That link was for a sign-in this app is no longer waiting on. Ask for a new one, or use your password.",
    );
    expect(screen.getByRole("button", { name: "Continue with Google" })).toBeTruthy();
  });
});
