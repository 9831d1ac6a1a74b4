function versionParts(text: string): number[] {
  return text
    .trim()
    .replace(/^v/i, "")
    .split(/[.+-]/)
    .filter((part) => part !== "")
    .map((part) => Number(/^\d*/.exec(part)?.[0] || "0"));
}

/** Is the remote version newer than the local one? Numbers compared part by part, gaps as 0. */
export function isNewerVersion(remote: string, local: string): boolean {
  const a = versionParts(remote);
  const b = versionParts(local);
  const length = Math.max(a.length, b.length, 1);
  for (let i = 0; i < length; i += 1) {
    const difference = (a[i] ?? 0) - (b[i] ?? 0);
    if (difference !== 0) return difference > 0;
  }
  return false;
}
