import { isNativeRequired, type PageError } from "../../bridge/errors";
import * as valheim from "./commands";
import { loadTemplateBytes, pictureFailure } from "../profiles/templateBytes";

/** Writes a template as a Valheim profile's picture file; null when done or not possible here. */
export async function writeTemplatePicture(profileId: string, templateId: string): Promise<PageError | null> {
  const loaded = await loadTemplateBytes(templateId);
  if (!loaded.ok) return pictureFailure(loaded.error);
  const written = await valheim.writeProfileArt({ profileId, pngBytes: loaded.bytes });
  return written.ok || isNativeRequired(written) ? null : pictureFailure(written.error);
}
