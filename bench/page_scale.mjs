// The page at a player's scale, in Chromium against the test host at 1440x900, at 1x, 4x and 16x:
// 500 / 2,000 / 8,000 installed Kenshi mods (half of them from the Workshop) with a quarter in the
// open profile's load order, a Valheim profile of 75 / 300 / 1,200 plugins (each with its own
// configuration file) and 50 / 200 / 800 Valheim profiles, each with its picture.
//
// - Kenshi open: click on "Open <profile>" to the frame that shows its load order and installed mods.
// - Kenshi move: click on the first mod's "Move down" to the frame that shows it second; and to the
//   frame that shows it saved (no longer "saving…").
// - Kenshi idle: the share of time spent in long tasks while the open profile is left alone.
// - Valheim open: click on "Open <profile>" to the frame that shows its plugins with their .cfg buttons.
// - Valheim select: click on a plugin row to the frame that shows it selected.
// - library open: click on the "Profiles" tab to the frame that shows the profile cards.
// - all profiles open: click on the rail's "Add game" to the frame that shows every game's profile
//   cards (the Valheim library and the Kenshi profile).
//
// Each time runs from the input event's own time to the end of the first frame that shows the
// change. Baseline: a key typed into a bare text field on the same page, to the frame that shows
// it, alternating with the interaction. Prints medians with their spread, the ratio to the
// baseline, the growth from 1x and the goals. From the page's folder, after a build:
//   TALLOWBOX_BUILD=$PWD/../build node ../bench/page_scale.mjs [scale ...]

import { copyFile, mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { makeKenshiMod } from "../frontend/e2e/support/fixtures.mjs";
import { profileRecord, stateDocument } from "../frontend/e2e/support/stateDocument.mjs";
import { until } from "../frontend/e2e/support/until.mjs";
import { openWorld } from "../frontend/e2e/support/world.mjs";

const ROUNDS = 7;
const WARMUP = 1; // rounds first run and dropped
const IDLE_MS = 12000; // six session polls and three mod syncs
const SCALES = process.argv.slice(2).map(Number).filter(Boolean);
const BASE = { mods: 500, plugins: 75, profiles: 50 };
const GOALS_MS = {
  "Kenshi open": 300,
  "Kenshi move": 100,
  "Valheim open": 300,
  "Valheim select": 50,
  "library open": 300,
  "all profiles open": 300,
};
const IDLE_GOAL = 0.05;
const PICTURE = new URL("../frontend/public/assets/profile-icons/lake-boat.png", import.meta.url).pathname;

const median = (samples) => [...samples].sort((a, b) => a - b)[Math.floor(samples.length / 2)];
const spread = (samples) => `${Math.min(...samples).toFixed(1)}–${Math.max(...samples).toFixed(1)}`;

const modName = (i) => `Scale Mod ${String(i).padStart(5, "0")}`;
const pluginName = (i) => `Author-Plugin${String(i).padStart(5, "0")}`;
const KENSHI_PROFILE = "Caravan";
const VALHEIM_PROFILE = "Big";

/** The state file, and the files of its profiles written under the host's data folder. */
async function makeFixture(machine, scale) {
  const mods = BASE.mods * scale;
  const workshop = join(machine.secondLibrary, "steamapps", "workshop", "content", "233860");
  for (let i = 0; i < mods; i++) {
    if (i % 2 === 0) await makeKenshiMod(join(machine.kenshi, "mods"), modName(i));
    else await makeKenshiMod(join(workshop, String(2000000000 + i)), modName(i)).then(() => undefined);
  }
  // A quarter of the mods, in an order of their own.
  const order = Array.from({ length: mods / 4 }, (_, i) => `${modName((i * 7) % mods)}.mod`);
  const kenshiId = "kenshi-caravan";
  const kenshiProfile = profileRecord(kenshiId, "kenshi", KENSHI_PROFILE, {
    mods: order.map((packageId) => ({ packageId, versionId: "local" })),
    loadOrder: order,
  });
  const valheimProfiles = Array.from({ length: BASE.profiles * scale }, (_, i) =>
    i === 0
      ? profileRecord("valheim-big", "valheim", VALHEIM_PROFILE, {
          runtimes: [{ runtimeId: "bepinex", versionRequirement: "local" }],
          settings: { isolated: true },
        })
      : profileRecord(`valheim-${i}`, "valheim", `Profile ${String(i).padStart(4, "0")}`),
  );
  const state = stateDocument({ profiles: [kenshiProfile, ...valheimProfiles] });
  const files = async (dataDir) => {
    const kenshiFolder = join(dataDir, "profiles", "kenshi", kenshiId);
    await mkdir(kenshiFolder, { recursive: true });
    await writeFile(join(kenshiFolder, "mods.cfg"), `${order.join("\n")}\n`);
    for (const profile of valheimProfiles) {
      const folder = join(dataDir, "profiles", "valheim", profile.id);
      await mkdir(folder, { recursive: true });
      await copyFile(PICTURE, join(folder, "profile-art.png"));
    }
    const bepinex = join(dataDir, "profiles", "valheim", "valheim-big", "BepInEx");
    await mkdir(join(bepinex, "core"), { recursive: true });
    await writeFile(join(bepinex, "core", "BepInEx.Preloader.dll"), "MZ preloader");
    await writeFile(join(bepinex, "core", "BepInEx.dll"), "MZ core");
    await mkdir(join(bepinex, "config"), { recursive: true });
    for (let i = 0; i < BASE.plugins * scale; i++) {
      const name = pluginName(i);
      await mkdir(join(bepinex, "plugins", name), { recursive: true });
      await writeFile(join(bepinex, "plugins", name, `${name}.dll`), "MZ plugin");
      await writeFile(
        join(bepinex, "config", `com.author.plugin${String(i).padStart(5, "0")}.cfg`),
        "[General]\r\n# Setting type: Boolean\r\n# Default value: true\r\nOn = true\r\n",
      );
    }
  };
  return { state, files, order };
}

// What each measured change looks like once shown; installed once per page.
const SHOWN = `(() => {
  const text = (selector) => document.querySelector(selector)?.textContent;
  window.__shown = {
    bare: (last) => document.getElementById("bench-bare").value.endsWith(last),
    kenshiOpen: (first) => text(".load-order-name") === first && document.querySelector(".installed-mod-row") !== null,
    kenshiMove: (moved) => document.querySelectorAll(".load-order-name")[1]?.textContent === moved,
    kenshiSaved: (moved) => window.__shown.kenshiMove(moved) &&
      ![...document.querySelectorAll(".load-order-state")].some((state) => state.textContent.includes("saving")),
    valheimOpen: (first) => text(".plugin-select span") === first && document.querySelector(".plugin-row .button.small") !== null,
    select: (folder) => text(".plugin-row.selected .plugin-select span") === folder,
    library: (count) => document.querySelector(".profile-grid .profile-card") !== null &&
      [...document.querySelectorAll(".count-chip")].some((chip) => chip.textContent === count),
    allProfiles: (count) => document.querySelector('[aria-label="Local profiles"] .profile-card') !== null &&
      [...document.querySelectorAll(".count-chip")].some((chip) => chip.textContent === count),
  };
})()`;

// Armed before an input with one or more changes: resolves with the milliseconds from the input
// event to the end of the first frame (a message posted from its animation callback) in which each
// change is shown.
const ARM = `(([eventType, changes]) => {
  window.__frame = new Promise((resolve) => {
    addEventListener(eventType, (event) => {
      const start = event.timeStamp;
      const times = changes.map(() => null);
      const afterFrame = () =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            changes.forEach(([name, arg], i) => {
              if (times[i] === null && window.__shown[name](arg)) times[i] = performance.now() - start;
            });
            if (times.every((time) => time !== null)) resolve(times);
            else afterFrame();
          };
          channel.port2.postMessage(0);
        });
      afterFrame();
    }, { once: true, capture: true });
  });
})`;

async function settle(page) {
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

/**
 * Clicks the centre of `locator` (a trusted click whose event carries its own time) and times each
 * change, given as [name, arg]; answers the times in that order.
 */
async function clickTimedAll(page, locator, changes) {
  await locator.scrollIntoViewIfNeeded();
  await settle(page);
  const box = await locator.boundingBox();
  await page.evaluate(`${ARM}(${JSON.stringify(["click", changes])})`);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  return shownWithin(page, changes.map(([name]) => name).join(", "));
}

const clickTimed = async (page, locator, name, arg) => (await clickTimedAll(page, locator, [[name, arg]]))[0];

/** The armed time, or a failure naming the change when it is not shown within ten minutes. */
async function shownWithin(page, name) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${name}: the change was not shown within ten minutes`)), 600000);
  });
  try {
    return await Promise.race([page.evaluate(() => window.__frame), limit]);
  } catch (error) {
    await page.screenshot({ path: `/tmp/bench-${name}.png` });
    throw error;
  } finally {
    clearTimeout(timer);
  }
}

let typed = 0;
async function bareKey(page) {
  const key = "abcdefghij"[typed++ % 10];
  await page.locator("#bench-bare").focus();
  await page.evaluate(`${ARM}(${JSON.stringify(["keydown", [["bare", key]]])})`);
  await page.keyboard.press(key);
  return (await shownWithin(page, "bare"))[0];
}

/** Runs `measure` and a bare key in alternating order for every round; answers both sets of times. */
async function rounds(page, measure) {
  const times = { page: [], bare: [] };
  for (let round = -WARMUP; round < ROUNDS; round++) {
    const order = round % 2 === 0 ? ["page", "bare"] : ["bare", "page"];
    for (const side of order) {
      const time = side === "page" ? await measure(round) : await bareKey(page);
      if (round >= 0) times[side].push(time);
    }
  }
  return times;
}

async function addBareField(page) {
  await page.evaluate(() => {
    const bare = document.createElement("input");
    bare.id = "bench-bare";
    bare.setAttribute("aria-label", "bench bare field");
    bare.style.cssText = "position:fixed;left:8px;bottom:8px;width:200px;z-index:9";
    document.body.append(bare);
  });
  await page.evaluate(SHOWN);
}

async function openGame(page, name) {
  await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name }).click();
  await page.getByRole("region", { name: "Game installation" }).getByText("Steam", { exact: false }).waitFor();
}

const sections = (page) => page.getByRole("navigation", { name: "Game sections" });

async function measureKenshi(page, fixture) {
  await openGame(page, "Kenshi");
  await sections(page).getByRole("button", { name: "Profiles" }).click();
  const openButton = page.getByRole("button", { name: `Open ${KENSHI_PROFILE}` });
  const back = page.getByRole("button", { name: "Back to profiles" }).first();
  const first = fixture.order[0];
  const open = await rounds(page, async () => {
    await openButton.waitFor();
    const time = await clickTimed(page, openButton, "kenshiOpen", first);
    await back.click();
    return time;
  });

  await openButton.click();
  await page.locator(".load-order-name").first().waitFor();
  await page.locator(".installed-mod-row").first().waitFor();
  const names = page.locator(".load-order-name");
  const saved = [];
  const move = await rounds(page, async (round) => {
    const moved = await names.first().textContent();
    const down = page.getByRole("button", { name: `Move ${moved} down`, exact: true });
    await until(() => down.isEnabled(), "the arrows enabled");
    const [shown, written] = await clickTimedAll(page, down, [
      ["kenshiMove", moved],
      ["kenshiSaved", moved],
    ]);
    if (round >= 0) saved.push(written);
    await until(async () => (await names.nth(1).textContent()) === moved && (await down.isEnabled()), "the move saved");
    return shown;
  });

  await page.evaluate(() => {
    window.__long = [];
    new PerformanceObserver((list) => window.__long.push(...list.getEntries().map((e) => e.duration))).observe({
      type: "longtask",
    });
  });
  await page.waitForTimeout(IDLE_MS);
  const long = await page.evaluate(() => window.__long);
  return { open, move, saved, idle: { share: long.reduce((a, b) => a + b, 0) / IDLE_MS, longest: Math.max(0, ...long) } };
}

async function measureValheim(page) {
  await openGame(page, "Valheim");
  const profilesTab = sections(page).getByRole("button", { name: "Profiles" });
  const overviewTab = sections(page).getByRole("button", { name: "Overview" });
  const library = await rounds(page, async () => {
    await overviewTab.click();
    await page.locator(".profile-grid").waitFor({ state: "detached" });
    const total = await page.evaluate(() => window.__profiles);
    return clickTimed(page, profilesTab, "library", String(total));
  });

  const openButton = page.getByRole("button", { name: `Open ${VALHEIM_PROFILE}` });
  const back = page.getByRole("button", { name: "Back to profiles" }).first();
  const first = pluginName(0);
  const open = await rounds(page, async () => {
    await openButton.waitFor();
    const time = await clickTimed(page, openButton, "valheimOpen", first);
    await back.click();
    return time;
  });

  await openButton.click();
  await page.locator(".plugin-row .button.small").first().waitFor();
  const select = await rounds(page, async (round) => {
    const name = pluginName(2 + (round & 1));
    return clickTimed(page, page.locator(".plugin-row", { hasText: name }).locator(".plugin-select"), "select", name);
  });
  const railButton = (name) => page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name });
  const allProfiles = await rounds(page, async () => {
    await railButton("Play").click();
    await page.locator('[aria-label="Local profiles"]').waitFor({ state: "detached" });
    const total = await page.evaluate(() => window.__profiles + 1);
    return clickTimed(page, railButton("Add game"), "allProfiles", `${total} profiles`);
  });
  return { library, open, select, allProfiles };
}

const progress = (text) => process.stderr.write(`${text}\n`);

async function measureScale(world, scale) {
  const machine = await world.machine(`scale-${scale}`, { valheim: "6001", kenshi: { mods: [] } });
  const fixture = await makeFixture(machine, scale);
  let result;
  await world.withHost(
    { machine, state: fixture.state, viewport: { width: 1440, height: 900 } },
    async ({ host, page }) => {
      await fixture.files(host.dataDir);
      // A slow page must be measured, not given up on.
      page.setDefaultTimeout(600000);
      await page.goto(host.url);
      await page.getByRole("complementary", { name: "Game navigation" }).waitFor();
      await addBareField(page);
      await page.evaluate((total) => (window.__profiles = total), BASE.profiles * scale);
      progress(`${scale}x: Kenshi`);
      const kenshi = await measureKenshi(page, fixture);
      progress(`${scale}x: Valheim`);
      const valheim = await measureValheim(page);
      result = {
        "Kenshi open": kenshi.open,
        "Kenshi move": kenshi.move,
        "Kenshi move, to saved": { page: kenshi.saved, bare: kenshi.move.bare },
        "Valheim open": valheim.open,
        "Valheim select": valheim.select,
        "library open": valheim.library,
        "all profiles open": valheim.allProfiles,
        idle: kenshi.idle,
      };
    },
  );
  return result;
}

async function main() {
  const scales = SCALES.length > 0 ? SCALES : [1, 4, 16];
  const world = await openWorld({ sponsor: "ok", bepinex: true });
  const results = new Map();
  try {
    for (const scale of scales) {
      const result = await measureScale(world, scale);
      results.set(scale, result);
      console.log(
        `\n${scale}x: ${BASE.mods * scale} Kenshi mods (${(BASE.mods * scale) / 4} in the load order), ${BASE.plugins * scale} plugins, ${BASE.profiles * scale} profiles; ${ROUNDS} rounds after ${WARMUP} dropped`,
      );
      for (const [name, times] of Object.entries(result)) {
        if (name === "idle") continue;
        console.log(
          `  ${name}: median ${median(times.page).toFixed(1)} ms (spread ${spread(times.page)}); bare key ${median(times.bare).toFixed(1)} ms (spread ${spread(times.bare)}); ratio ${(median(times.page) / median(times.bare)).toFixed(2)}`,
        );
      }
      console.log(
        `  Kenshi left open ${IDLE_MS / 1000} s: ${(result.idle.share * 100).toFixed(1)} % in long tasks, longest ${result.idle.longest.toFixed(0)} ms`,
      );
    }
  } finally {
    await world.close();
  }
  const top = Math.max(...results.keys());
  const bottom = Math.min(...results.keys());
  console.log(`\ngoals at ${top}x, and growth from ${bottom}x to ${top}x (linear: ${top / bottom}):`);
  for (const [name, goal] of Object.entries(GOALS_MS)) {
    const high = median(results.get(top)[name].page);
    const growth = high / median(results.get(bottom)[name].page);
    console.log(
      `  ${name}: ${high.toFixed(1)} ms, goal ≤ ${goal} ms ${high <= goal ? "met" : "missed"}; growth ${growth.toFixed(2)} ${growth <= top / bottom ? "met" : "missed"}`,
    );
  }
  const idle = results.get(top).idle.share;
  console.log(`  Kenshi idle: ${(idle * 100).toFixed(1)} % in long tasks, goal ≤ ${IDLE_GOAL * 100} % ${idle <= IDLE_GOAL ? "met" : "missed"}`);
}

await main();
