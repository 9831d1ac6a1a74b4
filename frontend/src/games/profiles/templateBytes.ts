import type { PageError } from "../../bridge/errors";
import { isTemplateId, templateUrl } from "./pictures";

export type BytesResult = { ok: true; bytes: number[] } | { ok: false; error: PageError };

const artError = (message: string): PageError => ({ code: "PROFILE_ART_WRITE", message });

/** A picture write that failed: its own message, or the general one when it brought none. */
export const pictureFailure = (error: PageError): PageError =>
  error.message.trim() !== "" ? error : artError("tallowbox could not save the profile picture.");

/** A template picture's PNG bytes, as the native picture command takes them. */
export async function loadTemplateBytes(templateId: string, fetcher: typeof fetch = fetch): Promise<BytesResult> {
  if (!isTemplateId(templateId)) return { ok: false, error: artError(`Unknown profile art template: ${templateId}`) };
  try {
    const response = await fetcher(templateUrl(templateId));
    if (!response.ok) return { ok: false, error: artError(`Could not load profile art template: ${templateId}`) };
    return { ok: true, bytes: Array.from(new Uint8Array(await response.arrayBuffer())) };
  } catch {
    return { ok: false, error: artError(`Could not load profile art template: ${templateId}`) };
  }
}
