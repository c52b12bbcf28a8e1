/// The check every HTTP transport runs on its service base URL when it is built.

const LOOPBACK_HOSTS = ["localhost", "127.0.0.1", "10.0.2.2", "[::1]"];

/// Fails unless `baseUrl` is a bare origin, https or plain http to a loopback host.
export function checkBaseUrl(baseUrl: string): void {
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    throw new Error("createHttpTransport: baseUrl must be an absolute origin");
  }
  if (url.pathname !== "/" || url.search !== "" || url.hash !== "" || baseUrl.includes("?") || baseUrl.includes("#")) {
    throw new Error("createHttpTransport: baseUrl must be a bare origin (no path)");
  }
  if (baseUrl.endsWith("/")) throw new Error("createHttpTransport: baseUrl must not end with '/'");
  const secure = url.protocol === "https:";
  const loopbackHttp = url.protocol === "http:" && LOOPBACK_HOSTS.includes(url.hostname);
  if (!secure && !loopbackHttp) {
    throw new Error("createHttpTransport: baseUrl must be https (http only for loopback hosts)");
  }
}
