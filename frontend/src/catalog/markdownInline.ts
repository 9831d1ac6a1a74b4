import { httpsAddress } from "./addresses";

// Inline rules run on HTML-escaped text, so no markup of the author's can survive. The fragments
// the rules make are set aside behind placeholders until the end, so a later rule never reaches
// into an attribute an earlier rule wrote.

const ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };
const UNESCAPES: Record<string, string> = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'" };

export const escapeHtml = (text: string): string => text.replace(/[&<>"']/g, (c) => ESCAPES[c] ?? c);
const unescapeHtml = (text: string): string => text.replace(/&(?:amp|lt|gt|quot|#39);/g, (e) => UNESCAPES[e] ?? e);

const INK_NAMES = new Set(["violet", "amber", "mint", "rose", "mist", "red"]);
const OPEN = "\u0001";
const CLOSE = "\u0002";
// biome-ignore lint/suspicious/noControlCharactersInRegex: the placeholders are made of control characters so that no text can hold one
const PLACEHOLDER = /\u0001(\d+)\u0002/g;

const COLOUR = /\[\[color:(#[0-9a-f]{3,6}|[a-z]+)\]\]([\s\S]*?)\[\[\/color\]\]/gi;
const TITLE = String.raw`(?:\s+&quot;((?:(?!&quot;).)*)&quot;)?`;
const IMAGE = new RegExp(String.raw`!\[([^\]\n]*)\]\(\s*([^\s)]+)${TITLE}\s*\)`, "g");
const LINK = new RegExp(String.raw`\[([^\]\n]*)\]\(\s*([^\s)]+)${TITLE}\s*\)`, "g");
const CODE = /`([^`\n]+)`/g;
const BOLD = /\*\*([^*\n](?:[^\n]*?[^*\n])?)\*\*/g;
const ITALIC = /(?<!\*)\*([^*\n]+)\*(?!\*)/g;
const STRIKE = /~~([^~\n]+)~~/g;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

function inkSpan(colour: string): string | null {
  const lower = colour.toLowerCase();
  if (INK_NAMES.has(lower)) return `<span class="md-ink md-ink-${lower}">`;
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/.exec(lower)?.[1];
  if (!hex) return null;
  const six = hex.length === 3 ? [...hex].map((d) => d + d).join("") : hex;
  return `<span class="md-ink" style="color: #${six}">`;
}

/** A picture source allowed in a write-up: an app asset without "..", or a secure address. */
export function writeUpImageSource(raw: string): string | null {
  const source = raw.trim();
  if (source.startsWith("/assets/")) return source.includes("..") || /\s/.test(source) ? null : source;
  return httpsAddress(source);
}

/** Where a write-up link may lead: https only, since every link leaves the app through the link opener. */
export function writeUpLinkTarget(raw: string): { href: string } | { mail: string } | null {
  const target = raw.trim();
  const href = httpsAddress(target);
  if (href) return { href };
  if (/^mailto:/i.test(target)) {
    let address: string;
    try {
      address = decodeURIComponent(target.slice("mailto:".length).split("?")[0] ?? "").trim();
    } catch {
      return null;
    }
    return EMAIL.test(address) ? { mail: address } : null;
  }
  return null;
}

/** One line or cell of a write-up as safe HTML. */
export function renderInline(text: string): string {
  const kept: string[] = [];
  const keep = (html: string) => `${OPEN}${kept.push(html) - 1}${CLOSE}`;
  let html = escapeHtml(text.replaceAll(OPEN, "").replaceAll(CLOSE, ""));

  html = html.replace(COLOUR, (_, colour: string, inner: string) => {
    const open = inkSpan(colour);
    return open ? keep(open) + inner + keep("</span>") : inner;
  });
  html = html.replace(IMAGE, (_, alt: string, source: string, title: string | undefined) => {
    const allowed = writeUpImageSource(unescapeHtml(source));
    if (!allowed) return alt;
    const titled = title === undefined ? "" : ` title="${title}"`;
    return keep(`<img class="md-image" src="${escapeHtml(allowed)}" alt="${alt}"${titled} loading="lazy">`);
  });
  html = html.replace(LINK, (_, label: string, target: string, title: string | undefined) => {
    const allowed = writeUpLinkTarget(unescapeHtml(target));
    if (!allowed) return label;
    if ("mail" in allowed)
      return unescapeHtml(label).trim() === allowed.mail ? label : `${label} (${escapeHtml(allowed.mail)})`;
    const titled = title === undefined ? "" : ` title="${title}"`;
    return (
      keep(
        `<a class="md-link" href="${escapeHtml(allowed.href)}"${titled} rel="noopener noreferrer" target="_blank">`,
      ) +
      label +
      keep("</a>")
    );
  });
  html = html.replace(CODE, (_, code: string) => keep(`<code>${code}</code>`));
  html = html.replace(BOLD, "<strong>$1</strong>");
  html = html.replace(ITALIC, "<em>$1</em>");
  html = html.replace(STRIKE, "<del>$1</del>");
  // A kept fragment may hold placeholders of earlier ones (a link inside code), never of later ones.
  for (let depth = 0; depth <= kept.length && html.includes(OPEN); depth += 1) {
    html = html.replace(PLACEHOLDER, (_, index: string) => kept[Number(index)] ?? "");
  }
  return html;
}
