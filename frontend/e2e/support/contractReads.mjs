// Which members of an interface contract the page's code reads, for the page's unit tests. knip
// sees unused exports, not unused members: a member that the adapters fill in but nothing reads is
// dead code that looks alive. The compiler finds the reads. In a copy of the page's sources (tests
// left out, so that a test alone keeps nothing alive) the contract's members are renamed, and each
// place that still reads a member by its old name fails to compile: "Property 'name' does not
// exist", or a `Pick` or `keyof` that names it. A member that only the adapters write draws no such
// error. A read through a renamed member is not checked (its type is lost), so the members are
// renamed one level at a time: the root interface's own, then those of the records it holds, and so on.
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const frontend = resolve(import.meta.dirname, "../..");
const RENAMED = "_unread";

/** A member's key: its interface's name, or "{" for a member of an object type written inside one. */
const key = (owner, name) => `${owner.startsWith("{") ? "{" : owner}.${name}`;

/** The members of the interfaces reachable from the root (and of the object types written inside them), with their levels. */
function contractMembers(lines, root) {
  const interfaces = new Map();
  lines.forEach((line, index) => {
    const opened = /^export interface (\w+) \{$/.exec(line);
    if (opened) interfaces.set(opened[1], { start: index, end: lines.indexOf("}", index) });
  });
  const levels = new Map([[root, 0]]);
  const members = [];
  for (const pending = [root]; pending.length > 0; ) {
    const owner = pending.shift();
    const { start, end } = interfaces.get(owner);
    for (let index = start + 1; index < end; index += 1) {
      const member = /^( +)(?:readonly )?(\w+)\??\s*[:(](.*)$/.exec(lines[index]);
      if (!member) continue;
      const nesting = member[1].length / 2 - 1;
      const level = levels.get(owner) + nesting;
      members.push({ key: key(nesting > 0 ? "{" : owner, member[2]), name: member[2], level, line: index });
      for (const named of member[3].match(/\w+/g) ?? []) {
        if (interfaces.has(named) && !levels.has(named)) {
          levels.set(named, level + 1);
          pending.push(named);
        }
      }
    }
  }
  return members;
}

/** The keys of the members that the compiler finds read once these members are renamed. */
function readsWhenRenamed(copy, file, lines, renamed) {
  const text = [...lines];
  for (const { name, line } of renamed) text[line] = text[line].replace(name, `${name}${RENAMED}`);
  writeFileSync(join(copy, file), text.join("\n"));
  let output = "";
  try {
    output = execFileSync(join(frontend, "node_modules/.bin/tsc"), ["-p", copy, "--pretty", "false"], {
      encoding: "utf8",
    });
  } catch (failure) {
    output = String(failure.stdout ?? "");
  }
  const read = new Set();
  for (const line of output.split("\n")) {
    const property = /: error TS(?:2339|2551): Property '(\w+)' does not exist on type '([^']+)'/.exec(line);
    if (property) read.add(key(property[2], property[1]));
    const keyOf = /: error TS\d+: .*keyof (\w+)/.exec(line);
    for (const [, named] of keyOf ? line.matchAll(/"(\w+)"/g) : []) read.add(key(keyOf[1], named));
  }
  return read;
}

/**
 * The members of `root` (an interface of `file`, a path under frontend/) and of the interfaces it
 * reaches that nothing outside the tests reads, as "Interface.member" ("{.member" inside an object
 * type); throws when it finds fewer than `atLeast` members, so that a changed layout cannot pass unread.
 */
export function unreadMembers(file, root, atLeast) {
  const lines = readFileSync(join(frontend, file), "utf8").split("\n");
  const members = contractMembers(lines, root);
  if (members.length < atLeast) throw new Error(`${file}: found ${members.length} members of ${root}`);
  const copy = mkdtempSync(join(tmpdir(), "tallowbox-contract-"));
  try {
    cpSync(join(frontend, "src"), join(copy, "src"), {
      recursive: true,
      filter: (path) => !/\.test\.tsx?$/.test(path),
    });
    symlinkSync(join(frontend, "node_modules"), join(copy, "node_modules"));
    writeFileSync(
      join(copy, "tsconfig.json"),
      JSON.stringify({ extends: join(frontend, "tsconfig.json"), include: ["src"] }),
    );
    const unread = [];
    for (const level of new Set(members.map((member) => member.level))) {
      const renamed = members.filter((member) => member.level === level);
      const read = readsWhenRenamed(copy, file, lines, renamed);
      unread.push(...renamed.filter((member) => !read.has(member.key)).map((member) => member.key));
    }
    return unread;
  } finally {
    rmSync(copy, { recursive: true, force: true });
  }
}
