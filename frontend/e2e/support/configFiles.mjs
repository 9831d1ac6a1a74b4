// Configuration files as plugins write them, for the editor's browser tests and its benchmark.

const KINDS = [
  (i) => ["# Setting type: Int32", "# Default value: 10", "# Acceptable value range: From 0 to 100", `Count${i} = ${i % 101}`],
  (i) => ["# Setting type: Boolean", "# Default value: true", `Enabled${i} = ${i % 3 === 0 ? "false" : "true"}`],
  (i) => ["# Setting type: Mode", "# Default value: Medium", "# Acceptable values: Low, Medium, High", `Mode${i} = High`],
  (i) => ["# Setting type: String", "# Default value: ", `Label${i} = item ${i}`],
];

/** The key of setting i of `manySettings`. */
export const settingKey = (i) => KINDS[i % KINDS.length](i).at(-1).split(" = ")[0];

/**
 * A file of `count` settings in sections of 25, CR LF throughout, each with a one-line description
 * of "setting <i>" and a type the editor draws its own control for.
 */
export function manySettings(count) {
  const lines = ["## Settings file was created by plugin Big Mod v2.1.0", "## Plugin GUID: com.example.bigmod", ""];
  for (let i = 0; i < count; i++) {
    if (i % 25 === 0) lines.push(`[Section ${String(i / 25).padStart(3, "0")}]`, "");
    lines.push(`## What setting ${i} does, in a sentence or two of text.`, ...KINDS[i % KINDS.length](i), "");
  }
  return lines.join("\r\n");
}
