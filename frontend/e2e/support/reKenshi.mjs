// RE_Kenshi releases as the native side fetches them: a release archive holding the installer,
// and GitHub's release list and asset downloads served from the https storage stand-in.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const RE_KENSHI_OWNER = "BFrizzleFoShizzle";

/** RE_Kenshi_v<version>.zip with an installer that is a script ending at once. */
export async function makeReKenshiArchive(version) {
  const dir = await mkdtemp(join(tmpdir(), "tallowbox-re-kenshi-"));
  try {
    await writeFile(join(dir, `RE_Kenshi_v${version}_installer.exe`), "#!/bin/sh\nexit 0\n");
    execFileSync("zip", ["-q", "-X", "archive.zip", `RE_Kenshi_v${version}_installer.exe`], { cwd: dir });
    const body = await readFile(join(dir, "archive.zip"));
    return { version, body, sha256: createHash("sha256").update(body).digest("hex") };
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

/** The storage stand-in's files that make it GitHub's API and release host for these archives. */
export function githubReleaseFiles(origin, archives) {
  const releases = `/${RE_KENSHI_OWNER}/RE_Kenshi/releases`;
  const list = archives.map(({ version, body, sha256 }, index) => ({
    tag_name: `v${version}`,
    html_url: `${origin}${releases}/tag/v${version}`,
    published_at: `2026-0${index + 1}-01T00:00:00Z`,
    draft: false,
    prerelease: false,
    assets: [
      {
        name: `RE_Kenshi_v${version}.zip`,
        browser_download_url: `${origin}${releases}/download/v${version}/RE_Kenshi_v${version}.zip`,
        size: body.length,
        digest: `sha256:${sha256}`,
      },
    ],
  }));
  const files = {
    [`/repos/${RE_KENSHI_OWNER}/RE_Kenshi/releases?per_page=50`]: {
      type: "application/json",
      body: Buffer.from(JSON.stringify(list)),
    },
  };
  for (const { version, body } of archives) {
    files[`${releases}/download/v${version}/RE_Kenshi_v${version}.zip`] = { type: "application/zip", body };
  }
  return files;
}

/** The test host's variables that send the native RE_Kenshi requests to the stand-in. */
export const githubEnv = (storage) => ({
  TALLOWBOX_GITHUB_API_BASE: storage.origin,
  TALLOWBOX_GITHUB_WEB_BASE: storage.origin,
  TALLOWBOX_CA_FILE: storage.caFile,
});
