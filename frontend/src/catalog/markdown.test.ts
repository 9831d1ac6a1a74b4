// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { renderDescription } from "./markdown";

const p = (inner: string) => `<p>${inner}</p>`;

describe("write-up blocks", () => {
  it.each([
    ["empty text", "  \r\n ", '<p class="small">No write-up yet.</p>'],
    [
      "a fence with markup inside",
      "```\n<b>x</b> **y**\n```",
      '<pre class="md-code"><code>&lt;b&gt;x&lt;/b&gt; **y**</code></pre>',
    ],
    ["an unclosed fence", "```js\na", '<pre class="md-code"><code>a</code></pre>'],
    [
      "headings up to four, below the listing's h2",
      "# One\n## Two\n### Three\n#### Four",
      '<h3 class="project-description-heading">One</h3><h4 class="project-description-heading">Two</h4><h5 class="project-description-heading">Three</h5><h6 class="project-description-heading">Four</h6>',
    ],
    ["five # are a paragraph", "##### Five", p("##### Five")],
    ["a quote", "> one\n>two", '<blockquote class="md-quote"><p>one</p><p>two</p></blockquote>'],
    ["rules", "---\n***\n___  ", '<hr class="md-rule"><hr class="md-rule"><hr class="md-rule">'],
    ["mixed rule marks are text", "-*-", p("-*-")],
    ["paragraph lines joined by br", "one\ntwo\n\nthree", `${p("one<br>\ntwo")}${p("three")}`],
    ["a paragraph stops at a heading", "text\n# Head", `${p("text")}<h3 class="project-description-heading">Head</h3>`],
    [
      "a table with alignment",
      "| A | B |\n|:---|---:|\n| 1 | **2** |",
      '<div class="md-table-wrap"><table class="md-table"><thead><tr><th>A</th><th>B</th></tr></thead><tbody><tr><td>1</td><td><strong>2</strong></td></tr></tbody></table></div>',
    ],
    [
      "a table without rows",
      "|A|\n|---|",
      '<div class="md-table-wrap"><table class="md-table"><thead><tr><th>A</th></tr></thead></table></div>',
    ],
    ["single dashes are no table", "| A |\n| - |", `${p("| A |")}${p("| - |")}`],
    ["a bulleted list", "- a\n* b\n+ c", '<ul class="project-description-list"><li>a</li><li>b</li><li>c</li></ul>'],
    ["a numbered list", "1. a\n2. b", '<ol class="project-description-list"><li>a</li><li>b</li></ol>'],
    [
      "a tab-indented item nests, a third level stays in it",
      "- a\n\t- b\n\t\t- c\n- d",
      '<ul class="project-description-list"><li>a<ul class="project-description-list"><li>b</li><li>c</li></ul></li><li>d</li></ul>',
    ],
    ["blank lines between items", "- a\n\n- b", '<ul class="project-description-list"><li>a</li><li>b</li></ul>'],
    [
      "a blank line before text ends the list",
      "- a\n\ntext",
      `<ul class="project-description-list"><li>a</li></ul>${p("text")}`,
    ],
  ])("%s", (_, markdown, html) => {
    expect(renderDescription(markdown)).toBe(html);
  });
});

describe("write-up inline rules", () => {
  it.each([
    [
      "code, bold, italic, strike",
      "`a*b*` **b** *i* ~~s~~",
      p("<code>a*b*</code> <strong>b</strong> <em>i</em> <del>s</del>"),
    ],
    ["a named colour", "[[color:Violet]]x[[/color]]", p('<span class="md-ink md-ink-violet">x</span>')],
    [
      "three hex digits doubled",
      "[[COLOR:#ABC]]x[[/COLOR]]",
      p('<span class="md-ink" style="color: #aabbcc">x</span>'),
    ],
    ["an unknown colour drops the markers", "[[color:blue]]x[[/color]]", p("x")],
    ["four hex digits drop the markers", "[[color:#abcd]]x[[/color]]", p("x")],
    [
      "an https link",
      '[site](https://example.com/a "T")',
      p('<a class="md-link" href="https://example.com/a" title="T" rel="noopener noreferrer" target="_blank">site</a>'),
    ],
    [
      "a query with & keeps working",
      "[q](https://example.com/?a=1&b=2)",
      p('<a class="md-link" href="https://example.com/?a=1&amp;b=2" rel="noopener noreferrer" target="_blank">q</a>'),
    ],
    [
      "link text with &",
      "[A & B](https://example.com/)",
      p('<a class="md-link" href="https://example.com/" rel="noopener noreferrer" target="_blank">A &amp; B</a>'),
    ],
    ["a refused link keeps its text once escaped", "[A & B](/settings)", p("A &amp; B")],
    ["a plain http link is text", "[x](http://example.com)", p("x")],
    ["a link with user information is text", "[good.example](https://good.example@evil.example/)", p("good.example")],
    ["a mail link shows its address", "[mail me](mailto:a%40b.example)", p("mail me (a@b.example)")],
    [
      "an asset image",
      '![alt](/assets/shot.png "Shot")',
      p('<img class="md-image" src="/assets/shot.png" alt="alt" title="Shot" loading="lazy">'),
    ],
    [
      "an https image",
      "![a](https://cdn.example/i.png)",
      p('<img class="md-image" src="https://cdn.example/i.png" alt="a" loading="lazy">'),
    ],
    ["an asset image with ..", "![alt](/assets/../state.json)", p("alt")],
    ["an http image", "![alt](http://cdn.example/i.png)", p("alt")],
  ])("%s", (_, markdown, html) => {
    expect(renderDescription(markdown)).toBe(html);
  });
});

// Every element and attribute the renderer may produce; anything else would be an injection, or
// a heading at the level of the page's title or the listing's name.
const TAGS = new Set([
  "P",
  "BR",
  "PRE",
  "CODE",
  "DIV",
  "TABLE",
  "THEAD",
  "TBODY",
  "TR",
  "TH",
  "TD",
  "H3",
  "H4",
  "H5",
  "H6",
  "BLOCKQUOTE",
  "HR",
  "UL",
  "OL",
  "LI",
  "SPAN",
  "IMG",
  "A",
  "STRONG",
  "EM",
  "DEL",
]);
const ATTRIBUTES = new Set(["class", "style", "src", "alt", "title", "loading", "href", "rel", "target"]);

function unsafeParts(html: string): string[] {
  const root = document.createElement("div");
  root.innerHTML = html;
  const problems: string[] = [];
  for (const element of root.querySelectorAll("*")) {
    if (!TAGS.has(element.tagName)) problems.push(`element ${element.tagName}`);
    for (const { name, value } of element.attributes) {
      if (!ATTRIBUTES.has(name)) problems.push(`attribute ${name}`);
      if (name === "href" && !value.startsWith("https://")) problems.push(`href ${value}`);
      if (name === "src" && !value.startsWith("https://") && !value.startsWith("/assets/"))
        problems.push(`src ${value}`);
      if (name === "src" && value.includes("..")) problems.push(`src ${value}`);
      if (name === "style" && !/^color: #[0-9a-f]{6}$/.test(value)) problems.push(`style ${value}`);
    }
  }
  return problems;
}

describe("hostile write-ups", () => {
  it.each([
    "<script>alert(1)</script>",
    "<img src=x onerror=alert(1)>",
    '<a href="javascript:alert(1)">x</a>',
    "[x](javascript:alert(1))",
    "[x](JaVaScRiPt:alert(1))",
    "[x](//evil.example/path)",
    "[x](data:text/html,<script>alert(1)</script>)",
    '[x](https://ok.example/" onmouseover="alert(1))',
    '[x](https://ok.example/ "t" onmouseover="alert(1)")',
    '[x](https://ok.example/"onmouseover=alert(1)//)',
    '![x" onerror="alert(1)](https://ok.example/i.png)',
    '![x](https://ok.example/i.png "a" onerror="alert(1)")',
    "![x](/assets/../../etc/passwd)",
    "![x](javascript:alert(1))",
    '[[color:#abc" onmouseover="alert(1)]]x[[/color]]',
    "[[color:red;background:url(javascript:alert(1))]]x[[/color]]",
    "[[color:#abc]]<img src=x onerror=alert(1)>[[/color]]",
    "| <script>alert(1)</script> |\n|---|\n| <iframe src=x> |",
    "> <svg onload=alert(1)>",
    "- <style>*{}</style>",
    "`<script>` **<b onclick=x>** [`x`](https://ok.example/`y`)",
    "[a](https://ok.example/*x*) *y* [b](https://ok.example/~~z~~)",
    "\u0001" + "0\u0002[x](https://ok.example/)",
  ])("%s stays inert", (markdown) => {
    expect(unsafeParts(renderDescription(markdown))).toEqual([]);
  });
});
