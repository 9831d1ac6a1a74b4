// The page's half of the rule for addresses that leave the app; the native link opener applies
// the same one.

// C0 controls, DEL and C1 controls. Browsers drop tabs and line breaks inside an address, so the
// text that was checked or shown would not be the address visited.
// biome-ignore lint/suspicious/noControlCharactersInRegex: the rule exists to find control characters
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f]/;

// The scheme and the authority: browsers end it at a backslash too.
const WEB_AUTHORITY = /^https?:\/\/([^/\\?#]*)/i;

/**
 * Whether an address may leave the app: http(s), no control characters anywhere, and no user
 * information before the host, which makes "https://good.example@evil.example/" read as
 * good.example while it leads to evil.example.
 */
export function isOutboundAddress(text: string): boolean {
  const authority = WEB_AUTHORITY.exec(text)?.[1];
  return authority !== undefined && !authority.includes("@") && !CONTROL_CHARACTERS.test(text);
}
