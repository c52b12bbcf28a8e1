/// Paths and headers of the desk interface, relative to the service origin.

export const DESK_API_PREFIX = "/api/v1/desk/";

/// Export lies outside the desk prefix.
export const EXPORT_PATH = "/api/desk/export/";

export const AUTH_PATHS = Object.freeze({
  signInEmail: "/api/auth/sign-in/email/",
  signOut: "/api/auth/sign-out/",
});

export const NATIVE_AUTH_PATHS = Object.freeze({
  start: "/api/v1/auth/native/start/",
  exchange: "/api/v1/auth/native/exchange/",
  /// A browser address from the service must begin with one of these two paths.
  google: "/api/v1/auth/native/google/",
  landing: "/api/v1/auth/native/landing/",
});

/// The reply header that carries a new session token.
export const AUTH_TOKEN_HEADER = "set-auth-token";

/// Every request to the service names the client it comes from.
export const CLIENT_HEADER = "x-lumeno-client";
export const CLIENT_HEADER_VALUE = "native";

/// The `Authorization` value for a session token: the scheme "Bearer" and one space.
export function bearerHeader(token: string): string {
  return `Bearer ${token}`;
}

/// Fills the `{name}` placeholders of a path template. Every value is percent-encoded so that no
/// argument can add a path segment or a query; a placeholder without a value is an error rather
/// than a request to the wrong path.
export function fillPathTemplate(template: string, params: Readonly<Record<string, string | number>>): string {
  return template.replace(/\{([A-Za-z]+)\}/g, (_, name: string) => {
    const value = params[name];
    if (value === undefined) throw new Error(`fillPathTemplate: no value for {${name}}`);
    return encodeURIComponent(String(value));
  });
}
