// The configuration editor on a file of 6,000 settings, in Chromium against the test host:
//
// - keystroke: from a key in "Search settings" (the event's own time) to the frame that shows the
//   filtered rows (the match line and the first row as the filter gives them), for each key of
//   "setting 12" typed into an empty field; the first key matches every setting. Baseline: the same
//   keys typed into a bare text field on the same page, to the frame that shows them.
// - save: from the click on Save after one changed value (the click event's own time, on the same
//   wall clock as this process) to the file renamed into place (inotify); also printed from the
//   moment this script dispatches the click, which adds the DevTools round trips of a mouse click.
//   Baselines: the same save posted from the same browser page without the editor (a bare fetch),
//   with the one change and with every setting (what the page sent before it sent only changes).
//
// Rounds alternate which side goes first, after a warm-up round that is not counted; prints medians
// with their spread and the ratios, lower is better. From the page's folder, after a build:
//   TALLOWBOX_BUILD=$PWD/../build node ../bench/config_editor.mjs

import { createHash } from "node:crypto";
import { watch } from "node:fs";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { performance } from "node:perf_hooks";
import { manySettings, settingFields } from "../frontend/e2e/support/configFiles.mjs";
import { until } from "../frontend/e2e/support/until.mjs";
import { openWorld } from "../frontend/e2e/support/world.mjs";

const SETTINGS = 6000;
const ROUNDS = 9;
const WARMUP = 1; // rounds first run and dropped: the page's and the host's first runs of each path
const GOAL_MS = 50;
const TYPED = "setting 12";
const CONFIG_NAME = "com.example.coolmod.cfg";
const BARE_NAME = "bare.cfg";
const EDITED = 4320; // a number setting

const median = (samples) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
const spread = (samples) => `${Math.min(...samples).toFixed(1)}–${Math.max(...samples).toFixed(1)}`;
const line = (name, samples) => `${name}: median ${median(samples).toFixed(1)} ms (spread ${spread(samples)}, ${samples.length} samples)`;

/** How many settings a search finds, and the first, by the editor's own rule. */
function expectedMatches(search) {
  const needle = search.trim().toLocaleLowerCase();
  let count = 0;
  let first = null;
  for (let i = 0; i < SETTINGS; i++) {
    const s = settingFields(i);
    if (![s.section, s.key, s.description, s.value].join(" ").toLocaleLowerCase().includes(needle)) continue;
    count++;
    first ??= `${s.section} / ${s.key}`;
  }
  return { line: `${count} ${count === 1 ? "match" : "matches"} across the whole file.`, first };
}

// Armed before a key: resolves with the milliseconds from the key's event to the end of the first
// frame (its rendering done: a message posted from the frame's animation callback) in which
// `shown()` holds.
const ARM = `(([target, expected]) => {
  window.__keyFrame = new Promise((resolve) => {
    const shown = () => {
      if (target === "bare") return document.getElementById("bench-bare").value.endsWith(expected.last);
      const editor = document.querySelector(".config-editor");
      const lineShown = [...editor.querySelectorAll("p.muted")].some((p) => p.textContent === expected.line);
      const firstRow = editor.querySelector('[role="listitem"] strong');
      return lineShown && firstRow?.textContent === expected.first;
    };
    addEventListener("keydown", (event) => {
      const start = event.timeStamp;
      const afterFrame = () =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => (shown() ? resolve(performance.now() - start) : afterFrame());
          channel.port2.postMessage(0);
        });
      afterFrame();
    }, { once: true, capture: true });
  });
})`;

async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function typeTimed(page, target, field) {
  const times = [];
  await field.fill("");
  await settle(page);
  await field.focus();
  for (let n = 1; n <= TYPED.length; n++) {
    const typed = TYPED.slice(0, n);
    const expected = target === "bare" ? { last: typed.at(-1) } : expectedMatches(typed);
    await page.evaluate(`${ARM}(${JSON.stringify([target, expected])})`);
    await page.keyboard.press(typed.at(-1) === " " ? "Space" : typed.at(-1));
    times.push(await page.evaluate(() => window.__keyFrame));
  }
  return times;
}

/** The wall-clock times (ms) just before `act()` and at the rename of `name` into `folder`. */
async function untilWritten(folder, name, act) {
  const now = () => performance.timeOrigin + performance.now();
  let stop;
  const written = new Promise((resolve) => {
    const watcher = watch(folder, (event, file) => {
      if (event === "rename" && file === name) resolve(now());
    });
    stop = () => watcher.close();
  });
  const start = now();
  await act();
  const end = await written;
  stop();
  return { start, end };
}

/** The same save posted from the page's own browser, without the editor: fetch to file written. */
async function bareSave(page, host, folder, values) {
  const text = await readFile(join(folder, BARE_NAME));
  const request = { fileName: BARE_NAME, expectedHash: createHash("sha256").update(text).digest("hex"), mode: "structured", values };
  const body = JSON.stringify({ window: "main", cmd: "save_valheim_config", args: { profileId: host.profileId, request } });
  let posted = 0;
  const { end } = await untilWritten(folder, BARE_NAME, async () => {
    const [at, answer] = await page.evaluate(async (sent) => {
      const at = performance.timeOrigin + performance.now();
      const response = await fetch("/invoke", { method: "POST", body: sent });
      return [at, await response.json()];
    }, body);
    posted = at;
    if (!answer.ok) throw new Error(`bare save refused: ${JSON.stringify(answer)}`);
  });
  return end - posted;
}

async function openEditor(page, host) {
  await page.goto(host.url);
  await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Valheim" }).click();
  await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
  await page.getByRole("button", { name: "New profile" }).first().click();
  await page.getByLabel("Profile name").fill("Bench");
  await page.getByLabel("Runtime").selectOption("bepinex");
  await page.getByRole("button", { name: "Create profile" }).click();
  await page.getByRole("heading", { name: "Bench" }).waitFor();
  const state = JSON.parse(await readFile(host.stateFile, "utf8"));
  host.profileId = state.profiles.find((p) => p.name === "Bench").id;
  const workspace = join(host.dataDir, "profiles", "valheim", host.profileId);
  const folder = join(workspace, "BepInEx", "config");
  await mkdir(join(workspace, "BepInEx", "plugins", "CoolMod"), { recursive: true });
  await writeFile(join(workspace, "BepInEx", "plugins", "CoolMod", "CoolMod.dll"), "MZ");
  await mkdir(folder, { recursive: true });
  await writeFile(join(folder, CONFIG_NAME), manySettings(SETTINGS));
  await writeFile(join(folder, BARE_NAME), manySettings(SETTINGS));
  await page.getByRole("button", { name: "Back to profiles" }).first().click();
  await page.getByRole("button", { name: "Open Bench" }).click();
  await page.locator(".plugin-row", { hasText: "CoolMod" }).getByRole("button", { name: ".cfg" }).click();
  await page.getByText(`${SETTINGS} settings in`, { exact: false }).waitFor({ timeout: 60000 });
  return folder;
}

async function main() {
  const world = await openWorld({ sponsor: "ok", bepinex: true });
  try {
    const machine = await world.machine("bench", { valheim: "6001" });
    await world.withHost({ machine, viewport: { width: 1440, height: 900 } }, ({ host, page }) => timeEditor(host, page));
  } finally {
    await world.close();
  }
}

async function timeEditor(host, page) {
  const folder = await openEditor(page, host);
  await page.evaluate(() => {
    const bare = document.createElement("input");
    bare.id = "bench-bare";
    bare.setAttribute("aria-label", "bench bare field");
    bare.style.cssText = "position:fixed;left:8px;bottom:8px;width:200px;z-index:9";
    document.body.append(bare);
  });
  const search = page.getByRole("searchbox", { name: "Search settings" });
  const bare = page.locator("#bench-bare");

  const first = { editor: [], bare: [] };
  const keys = { editor: [], bare: [] };
  for (let round = -WARMUP; round < ROUNDS; round++) {
    const order = round % 2 === 0 ? ["editor", "bare"] : ["bare", "editor"];
    for (const target of order) {
      const times = await typeTimed(page, target, target === "editor" ? search : bare);
      if (round < 0) continue;
      first[target].push(times[0]);
      keys[target].push(...times);
    }
  }
  await search.fill("");

  const row = page.getByRole("list", { name: "Settings" });
  const saveButton = page.getByRole("button", { name: "Save" });
  const { section, key } = settingFields(EDITED);
  const every = Array.from({ length: SETTINGS }, (_, i) => {
    const s = settingFields(i);
    return { section: s.section, key: s.key, value: s.value };
  });
  const saves = { page: [], changed: [], every: [] };
  const dispatched = [];
  const sent = [];
  await search.fill(`setting ${EDITED}`);
  await page.locator(".config-editor").getByText("1 match across the whole file.").waitFor();
  for (let round = -WARMUP; round < ROUNDS; round++) {
    const value = String(round % 2 === 0 ? 7 : 8);
    const steps = {
      page: async () => {
        await row.getByRole("spinbutton").fill(value);
        await until(() => saveButton.isEnabled(), "Save enabled");
        const box = await saveButton.boundingBox();
        await page.evaluate(() => {
          window.__clickAt = new Promise((resolve) =>
            addEventListener("click", (event) => resolve(performance.timeOrigin + event.timeStamp), { capture: true, once: true }),
          );
          // The moment the page hands the request to the browser: the page's own share ends there.
          window.__sentAt = new Promise((resolve) => {
            const send = window.fetch;
            window.fetch = (...request) => {
              if (String(request[1]?.body).includes('"save_valheim_config"')) {
                window.fetch = send;
                resolve(performance.timeOrigin + performance.now());
              }
              return send(...request);
            };
          });
        });
        const { start, end } = await untilWritten(folder, CONFIG_NAME, () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2));
        const clicked = await page.evaluate(() => window.__clickAt);
        const handedOver = (await page.evaluate(() => window.__sentAt)) - clicked;
        if (round >= 0) sent.push(handedOver);
        await until(async () => (await saveButton.isDisabled()) && (await row.getByRole("spinbutton").inputValue()) === value, "the reloaded editor");
        if (round >= 0) dispatched.push(end - start);
        return end - clicked;
      },
      changed: () => bareSave(page, host, folder, [{ section, key, value }]),
      every: () => bareSave(page, host, folder, every.map((s) => (s.key === key ? { ...s, value } : s))),
    };
    const names = Object.keys(steps);
    const order = round % 2 === 0 ? names : [...names].reverse();
    for (const name of order) {
      const time = await steps[name]();
      if (round >= 0) saves[name].push(time);
    }
  }

  const firstKey = median(first.editor);
  const anyKey = median(keys.editor);
  const pageSave = median(saves.page);
  console.log(`configuration editor, ${SETTINGS} settings, Chromium, ${ROUNDS} rounds after ${WARMUP} dropped`);
  console.log(line(`first key of "${TYPED}" (every setting matches), key to filtered rows`, first.editor));
  console.log(line(`every key of "${TYPED}", key to filtered rows`, keys.editor));
  console.log(line("baseline: every key into a bare text field, key to frame", keys.bare));
  console.log(`ratio first key / baseline: ${(firstKey / median(keys.bare)).toFixed(2)}`);
  console.log(`ratio every key / baseline: ${(anyKey / median(keys.bare)).toFixed(2)}`);
  console.log(`keystroke goal ≤ ${GOAL_MS} ms: ${Math.max(firstKey, anyKey) <= GOAL_MS ? "met" : "missed"}`);
  console.log(line("save of one changed value, click event to file written", saves.page));
  console.log(line("the same, from the test's click dispatch (two DevTools round trips more)", dispatched));
  console.log(line("the page's share: click event to the request handed to the browser", sent));
  console.log(line("baseline: the same save as a bare fetch from the page, the change only", saves.changed));
  console.log(line("baseline: the same save as a bare fetch from the page, every setting", saves.every));
  console.log(`ratio editor save / bare change-only fetch: ${(pageSave / median(saves.changed)).toFixed(2)}`);
  console.log(`ratio editor save / bare every-setting fetch: ${(pageSave / median(saves.every)).toFixed(2)}`);
  console.log(`save goal ≤ ${GOAL_MS} ms: ${pageSave <= GOAL_MS ? "met" : "missed"}`);
}

await main();
