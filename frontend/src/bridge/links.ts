import { sendCommand } from "./commandCaller";
import { isOutboundAddress } from "./linkRule";
import { isInShellNow } from "./shell";

export const LINK_REFUSED_MESSAGE = "Only http(s) links can open outside the app.";

/** Opens a web address outside the app: the system browser through the shell, or a new tab. */
export async function openExternalLink(text: string): Promise<void> {
  const url = text.trim();
  if (url === "") return;
  if (!isOutboundAddress(url)) throw new Error(LINK_REFUSED_MESSAGE);
  if (isInShellNow()) {
    await sendCommand("open_external_url", { url });
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

/** For callers that only fire a link: a refusal or failure is dropped. */
export function fireExternalLink(text: string): void {
  openExternalLink(text).catch(() => undefined);
}
