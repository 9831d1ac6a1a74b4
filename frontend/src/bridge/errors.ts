/** The one error shape every view shows; the same as the native side's CommandError. */
export interface PageError {
  code: string;
  message: string;
}

export type CommandResult<T> = { ok: true; value: T } | { ok: false; error: PageError };

export const FALLBACK_ERROR_CODE = "LOCAL_STATE";

/** Any failure as {code, message}; a failure without texts for both becomes LOCAL_STATE. */
export function normaliseError(failure: unknown): PageError {
  if (typeof failure === "object" && failure !== null) {
    const { code, message } = failure as { code?: unknown; message?: unknown };
    if (typeof code === "string" && typeof message === "string") return { code, message };
  }
  const message = failure instanceof Error ? failure.message : String(failure);
  return { code: FALLBACK_ERROR_CODE, message };
}

export function isNativeRequired(result: CommandResult<unknown>): boolean {
  return !result.ok && result.error.code === "NATIVE_REQUIRED";
}
