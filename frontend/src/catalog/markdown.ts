import { escapeHtml, renderInline } from "./markdownInline";

// The write-up dialect of listings: fences, tables, headings, quotes, rules, lists (one nested
// level) and paragraphs. Every piece of text goes through renderInline, which escapes it first.

const EMPTY = '<p class="small">No write-up yet.</p>';

const isFence = (line: string) => line.trim().startsWith("```");
const isTableLine = (line: string) => line.trimStart().startsWith("|");
const HEADING = /^(#{1,4})\s+(.*)$/;
// A write-up sits under the listing's name and its section title (both h2), so its own headings
// start at h3: # is an h3 and the deepest, ####, an h6.
const HEADING_OFFSET = 2;
const isQuote = (line: string) => line.trimStart().startsWith(">");
const RULE = /^(?:-{3,}|\*{3,}|_{3,})\s*$/;
const ITEM = /^([ \t]*)([-*+]|\d+\.)\s+(.*)$/;
const SEPARATOR_CELL = /^:?-{3,}:?$/;

function cells(line: string): string[] {
  let text = line.trim();
  if (text.startsWith("|")) text = text.slice(1);
  if (text.endsWith("|")) text = text.slice(0, -1);
  return text.split("|").map((cell) => cell.trim());
}

const indentOf = (spaces: string) => spaces.replace(/\t/g, "  ").length;

interface Item {
  indent: number;
  ordered: boolean;
  text: string;
}

function renderList(items: Item[]): string {
  const top = items[0]?.indent ?? 0;
  const groups: { item: Item; nested: Item[] }[] = [];
  for (const item of items) {
    const last = groups[groups.length - 1];
    if (item.indent > top && last) last.nested.push(item);
    else groups.push({ item, nested: [] });
  }
  const list = (entries: string[], ordered: boolean) => {
    const tag = ordered ? "ol" : "ul";
    return `<${tag} class="project-description-list">${entries.join("")}</${tag}>`;
  };
  return list(
    groups.map(({ item, nested }) => {
      const inner =
        nested.length > 0
          ? list(
              nested.map((n) => `<li>${renderInline(n.text)}</li>`),
              nested[0]?.ordered ?? false,
            )
          : "";
      return `<li>${renderInline(item.text)}${inner}</li>`;
    }),
    items[0]?.ordered ?? false,
  );
}

function startsBlock(line: string): boolean {
  return HEADING.test(line.trim()) || isQuote(line) || isFence(line) || ITEM.test(line) || isTableLine(line);
}

/** A listing write-up as HTML that is safe to insert as markup. */
export function renderDescription(markdown: string): string {
  const text = markdown.replace(/\r\n/g, "\n").trim();
  if (text === "") return EMPTY;
  const lines = text.split("\n");
  const blocks: string[] = [];
  let i = 0;
  const at = (index: number) => lines[index] ?? "";

  while (i < lines.length) {
    const line = at(i);
    if (line.trim() === "") {
      i += 1;
      continue;
    }

    if (isFence(line)) {
      const code: string[] = [];
      i += 1;
      while (i < lines.length && !isFence(at(i))) code.push(at(i++));
      i += 1;
      blocks.push(`<pre class="md-code"><code>${escapeHtml(code.join("\n"))}</code></pre>`);
      continue;
    }

    if (isTableLine(line)) {
      let end = i;
      while (end < lines.length && isTableLine(at(end))) end += 1;
      const separator = end - i >= 2 ? cells(at(i + 1)) : [];
      if (separator.length > 0 && separator.every((cell) => SEPARATOR_CELL.test(cell))) {
        const head = cells(line)
          .map((cell) => `<th>${renderInline(cell)}</th>`)
          .join("");
        const rows = lines.slice(i + 2, end).map(
          (row) =>
            `<tr>${cells(row)
              .map((cell) => `<td>${renderInline(cell)}</td>`)
              .join("")}</tr>`,
        );
        const body = rows.length > 0 ? `<tbody>${rows.join("")}</tbody>` : "";
        blocks.push(
          `<div class="md-table-wrap"><table class="md-table"><thead><tr>${head}</tr></thead>${body}</table></div>`,
        );
        i = end;
        continue;
      }
    }

    const heading = HEADING.exec(line.trim());
    if (heading) {
      const level = (heading[1]?.length ?? 1) + HEADING_OFFSET;
      blocks.push(`<h${level} class="project-description-heading">${renderInline(heading[2] ?? "")}</h${level}>`);
      i += 1;
      continue;
    }

    if (isQuote(line)) {
      const quoted: string[] = [];
      while (i < lines.length && isQuote(at(i))) quoted.push(at(i++).trimStart().replace(/^> ?/, ""));
      blocks.push(
        `<blockquote class="md-quote">${quoted.map((q) => `<p>${renderInline(q)}</p>`).join("")}</blockquote>`,
      );
      continue;
    }

    if (RULE.test(line.trim())) {
      blocks.push('<hr class="md-rule">');
      i += 1;
      continue;
    }

    if (ITEM.test(line)) {
      const items: Item[] = [];
      while (i < lines.length) {
        const match = ITEM.exec(at(i));
        if (match) {
          items.push({ indent: indentOf(match[1] ?? ""), ordered: /^\d/.test(match[2] ?? ""), text: match[3] ?? "" });
          i += 1;
          continue;
        }
        if (at(i).trim() !== "") break;
        let next = i;
        while (next < lines.length && at(next).trim() === "") next += 1;
        if (next < lines.length && ITEM.test(at(next))) i = next;
        else break;
      }
      blocks.push(renderList(items));
      continue;
    }

    const paragraph = [line];
    i += 1;
    while (i < lines.length && at(i).trim() !== "" && !startsBlock(at(i))) paragraph.push(at(i++));
    blocks.push(`<p>${renderInline(paragraph.join("\n")).replace(/\n/g, "<br>\n")}</p>`);
  }
  return blocks.length > 0 ? blocks.join("") : EMPTY;
}
