import { describe, expect, it } from "vitest";
import { checkBaseUrl } from "./baseUrl";

describe("checkBaseUrl", () => {
  it.each(["https://desk.example", "https://desk.example:8443", "http://127.0.0.1:3022", "http://localhost:3022", "http://[::1]:80", "http://10.0.2.2:3022"])(
    "accepts %s",
    (url) => {
      expect(() => checkBaseUrl(url)).not.toThrow();
    },
  );

  it.each([
    ["desk.example", "createHttpTransport: baseUrl must be an absolute origin"],
    ["https://desk.example/api", "createHttpTransport: baseUrl must be a bare origin (no path)"],
    ["https://desk.example?x=1", "createHttpTransport: baseUrl must be a bare origin (no path)"],
    ["https://desk.example#top", "createHttpTransport: baseUrl must be a bare origin (no path)"],
    ["https://desk.example/", "createHttpTransport: baseUrl must not end with '/'"],
    ["http://desk.example", "createHttpTransport: baseUrl must be https (http only for loopback hosts)"],
    ["http://127.0.0.2:3022", "createHttpTransport: baseUrl must be https (http only for loopback hosts)"],
    ["ftp://127.0.0.1", "createHttpTransport: baseUrl must be https (http only for loopback hosts)"],
  ])("refuses %s", (url, message) => {
    expect(() => checkBaseUrl(url)).toThrow(message);
  });
});
