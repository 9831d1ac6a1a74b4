// Configuration files as plugins write them, for the editor's browser tests and its benchmark.

const KINDS = [
  (i) => ({
    key: `Count${i}`,
    value: String(i % 101),
    metadata: ["# Setting type: Int32", "# Default value: 10", "# Acceptable value range: From 0 to 100"],
  }),
  (i) => ({
    key: `Enabled${i}`,
    value: i % 3 === 0 ? "false" : "true",
    metadata: ["# Setting type: Boolean", "# Default value: true"],
  }),
  (i) => ({
    key: `Mode${i}`,
    value: "High",
    metadata: ["# Setting type: Mode", "# Default value: Medium", "# Acceptable values: Low, Medium, High"],
  }),
  (i) => ({ key: `Label${i}`, value: `item ${i}`, metadata: ["# Setting type: String", "# Default value: "] }),
];

/** Setting i of `manySettings`: its section, key, one-line description and value. */
export function settingFields(i) {
  const kind = KINDS[i % KINDS.length](i);
  return {
    section: `Section ${String(Math.floor(i / 25)).padStart(3, "0")}`,
    key: kind.key,
    description: `What setting ${i} does, in a sentence or two of text.`,
    value: kind.value,
    metadata: kind.metadata,
  };
}

export const settingKey = (i) => settingFields(i).key;

/**
 * A file of `count` settings in sections of 25, CR LF throughout, each with a one-line description
 * of "setting <i>" and a type the editor draws its own control for.
 */
export function manySettings(count) {
  const lines = ["## Settings file was created by plugin Big Mod v2.1.0", "## Plugin GUID: com.example.bigmod", ""];
  for (let i = 0; i < count; i++) {
    const setting = settingFields(i);
    if (i % 25 === 0) lines.push(`[${setting.section}]`, "");
    lines.push(`## ${setting.description}`, ...setting.metadata, `${setting.key} = ${setting.value}`, "");
  }
  return lines.join("\r\n");
}
