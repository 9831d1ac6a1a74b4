// The Valheim profile view against the test host: plugin polling, the configuration editor with
// its hash guard and read-only session state, pack profiles from a folder and catalog adds from
// the release storage stand-in. Files on disk are compared byte for byte.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { access, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { untilSaid } from "./support/announcer.mjs";
import { assertInView, shownNow } from "./support/inView.mjs";
import { startDatabase, startMakerApi, startStorage } from "./support/catalog.mjs";
import { ENTRIES } from "./support/catalogData.mjs";
import { manySettings, settingKey } from "./support/configFiles.mjs";
import { addPackAssemblies, makePackFolder } from "./support/fixtures.mjs";
import { focusOn } from "./support/focus.mjs";
import { holdCommand } from "./support/holdCommand.mjs";
import { bepinexLaunch, endValheim, steamArgs } from "./support/steamWorld.mjs";
import { until } from "./support/until.mjs";
import { PLUGIN_POLL_BOUND_MS, untilRuntimeInstalled } from "./support/valheimProfiles.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld({ sponsor: "ok", bepinex: true });

const readState = async (host) => JSON.parse(await readFile(host.stateFile, "utf8"));
const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );
const card = (page) => page.getByRole("region", { name: "Game installation" });
const sections = (page) => page.getByRole("navigation", { name: "Profile sections" });
const banner = (page) => page.getByRole("alert");

/** Valheim of build `buildId` in the Steam of a fresh machine. */
const valheimMachine = (name, buildId) => world.machine(name, { valheim: buildId });

async function openValheim(page, host, build) {
  await page.goto(host.url);
  await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name: "Valheim" }).click();
  await card(page).getByText(`Valheim Build ${build}`).waitFor();
}

/** Creates a BepInEx profile through the form and answers its id and workspace folder. */
async function createBepinexProfile(page, host, name) {
  await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
  await page.getByRole("button", { name: "New profile" }).first().click();
  await page.getByLabel("Profile name").fill(name);
  await page.getByLabel("Runtime").selectOption("bepinex");
  await page.getByRole("button", { name: "Create profile" }).click();
  await page.getByRole("heading", { name }).waitFor();
  return untilRuntimeInstalled(host, name);
}

/** Opens the profile again from the library, so that its configuration list is read afresh. */
async function reopen(page, name) {
  await page.getByRole("button", { name: "Back to profiles" }).first().click();
  await page.getByRole("button", { name: `Open ${name}` }).click();
  await page.getByRole("heading", { name }).waitFor();
}

async function addPlugin(workspace, folder) {
  await mkdir(join(workspace, "BepInEx", "plugins", folder), { recursive: true });
  await writeFile(join(workspace, "BepInEx", "plugins", folder, `${folder}.dll`), "MZ");
}

const CONFIG_NAME = "com.example.coolmod.cfg";
// As BepInEx writes it on Windows: CRLF line ends, the odd hand-edited line kept as it is.
const CONFIG = [
  "## Settings file was created by plugin Cool Mod v1.0.0",
  "## Plugin GUID: com.example.coolmod",
  "",
  "[General]",
  "",
  "## Turns the cool feature on.",
  "# Setting type: Boolean",
  "# Default value: true",
  "Enabled = true",
  "",
  "## How far it reaches.",
  "# Setting type: Single",
  "# Default value: 2.5",
  "# Acceptable value range: From 0 to 10",
  "Range=4",
  "",
  "## A name without a default.",
  "Name = custom",
  "",
  "[Hotkeys]",
  "",
  "## The key that toggles the mod.",
  "# Setting type: KeyboardShortcut",
  "# Default value: F7",
  "Toggle = F8",
  "",
].join("\r\n");

async function writeConfig(workspace, text = CONFIG) {
  await mkdir(join(workspace, "BepInEx", "config"), { recursive: true });
  await writeFile(join(workspace, "BepInEx", "config", CONFIG_NAME), text);
}

const configBytes = (workspace) => readFile(join(workspace, "BepInEx", "config", CONFIG_NAME), "utf8");

/** A BepInEx profile with the Cool Mod plugin and its configuration file, opened on its Mods tab. */
async function profileWithConfig(page, host, name, text = CONFIG) {
  const profile = await createBepinexProfile(page, host, name);
  await addPlugin(profile.workspace, "CoolMod");
  await writeConfig(profile.workspace, text);
  await reopen(page, name);
  return profile;
}

/** The focused element's text, or null when the focus is on the page body. */
const focusedText = (page) =>
  page.evaluate(() =>
    document.activeElement && document.activeElement !== document.body ? document.activeElement.textContent : null,
  );

async function openCoolModConfig(page) {
  await page.locator(".plugin-row", { hasText: "CoolMod" }).getByRole("button", { name: ".cfg" }).click();
  await page.getByRole("heading", { name: CONFIG_NAME }).waitFor();
}

describe("Valheim profile view", () => {
  it("lists a plugin folder that appears on disk within one poll, without BepInEx itself", async () => {
    const machine = await valheimMachine("poll", "5001");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5001");
      const { id, workspace } = await createBepinexProfile(page, host, "Polled");
      await page.getByText("No plugins in this profile yet").waitFor();
      await screenshot(page, "valheim-profile-empty");

      await addPlugin(workspace, "BepInEx");
      await addPlugin(workspace, "Author-CoolMod");
      await page.locator(".plugin-row", { hasText: "Author-CoolMod" }).waitFor({ timeout: PLUGIN_POLL_BOUND_MS });
      assert.deepEqual(await page.locator(".plugin-row strong").allTextContents(), ["CoolMod"]);
      await page.getByText("Valheim · BepInEx · 1 mod", { exact: false }).waitFor();
      await until(
        async () => (await readState(host)).profiles.find((p) => p.id === id).mods.length === 2,
        "the stored plugin list",
      );
      const stored = (await readState(host)).profiles.find((p) => p.id === id);
      assert.deepEqual(
        stored.loadOrder,
        stored.mods.map((mod) => mod.packageId),
      );
      await screenshot(page, "valheim-profile-mods");

      await sections(page).getByRole("button", { name: "Details" }).click();
      await page.getByText("Modded launch").waitFor();
      await screenshot(page, "valheim-profile-details");
    });
  });
});

describe("configuration editor", () => {
  it("saves a toggled setting, changing the file only at that key", async () => {
    const machine = await valheimMachine("toggle", "5002");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5002");
      const { workspace } = await profileWithConfig(page, host, "Toggled");
      await openCoolModConfig(page);
      await page.getByText("4 settings in 2 sections.", { exact: false }).waitFor();
      await page.getByText("Showing General (3 settings).").waitFor();
      await screenshot(page, "valheim-config-editor");

      const enabled = page.getByRole("checkbox", { name: "Enabled" });
      assert.equal(await enabled.isChecked(), true);
      await enabled.uncheck();
      await page.getByRole("button", { name: "Save" }).click();
      await until(async () => (await configBytes(workspace)) !== CONFIG, "the saved file");
      assert.equal(await configBytes(workspace), CONFIG.replace("Enabled = true\r\n", "Enabled = false\r\n"));
      // The editor shows the file as saved, with nothing left to save, and where the text before is.
      await until(() => page.getByRole("button", { name: "Save" }).isDisabled(), "the reloaded editor");
      assert.equal(await enabled.isChecked(), false);
      assert.equal(await banner(page).count(), 0);
      const previous = join(workspace, "BepInEx", "config", `${CONFIG_NAME}.previous`);
      await page.locator(".config-previous-copy", { hasText: `The version before is kept in ${previous}.` }).waitFor();
      assert.equal(await readFile(previous, "utf8"), CONFIG);
      const size = page.viewportSize();
      await page.setViewportSize({ width: 1440, height: 900 });
      await screenshot(page, "valheim-config-previous-copy-1440");
      await page.setViewportSize({ width: 1024, height: 640 });
      await screenshot(page, "valheim-config-previous-copy-1024");
      await page.setViewportSize(size);

      // The raw text, edited at one line, is saved with the file's own line ends.
      const saved = await configBytes(workspace);
      await page.getByRole("button", { name: "Text editor" }).click();
      const field = page.getByRole("textbox", { name: `${CONFIG_NAME} text` });
      await field.fill((await field.inputValue()).replace("Toggle = F8", "Toggle = F6"));
      await screenshot(page, "valheim-config-text");
      await page.getByRole("button", { name: "Save" }).click();
      await until(async () => (await configBytes(workspace)) !== saved, "the saved text");
      assert.equal(await configBytes(workspace), saved.replace("Toggle = F8\r\n", "Toggle = F6\r\n"));
      assert.equal(await banner(page).count(), 0);
    });
  });

  it("keeps the edits and the reason after a refused save of a file changed on disk, and reloads it on request", async () => {
    const machine = await valheimMachine("changed", "5003");
    // A small window: Save and, once the file changed, Reload file stay in view.
    await world.withHost({ machine, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await openValheim(page, host, "5003");
      const { workspace } = await profileWithConfig(page, host, "Changed");
      await openCoolModConfig(page);
      // The .cfg button is gone with the Mods tab: the focus goes on to the opened file's heading.
      await until(async () => (await focusedText(page)) === CONFIG_NAME, "the focus on the file's heading");
      await page.getByRole("spinbutton", { name: "Range" }).fill("7");
      await assertInView(page.getByRole("button", { name: "Save" }), "Save");
      // A plugin that appears meanwhile: the plugin sync's save of the state file is answered only
      // after the refusal, and its success must not take the refusal's reason away.
      const stateSave = await holdCommand(page, "save_state");
      await addPlugin(workspace, "LateMod");
      await until(stateSave.isHeld, "the plugin sync's state save");
      const outside = CONFIG.replace("Toggle = F8", "Toggle = F9");
      await writeConfig(workspace, outside);
      await page.getByRole("button", { name: "Save" }).click();
      const reason = page.getByRole("alert").filter({
        hasText: "The file changed outside Tallowbox. Reload it before saving so your edits are not overwritten.",
      });
      await reason.waitFor();
      const saving = page.locator(".status-context", { hasText: "Saving…" });
      await saving.waitFor();
      stateSave.release();
      await saving.waitFor({ state: "detached" });
      const reload = page.getByRole("button", { name: "Reload file" });
      assert.equal(await reason.count(), 1);
      assert.equal(await reload.getAttribute("aria-describedby"), await reason.getAttribute("id"));
      assert.equal(await page.getByRole("spinbutton", { name: "Range" }).inputValue(), "7");
      assert.equal(await configBytes(workspace), outside);
      await screenshot(page, "valheim-config-changed");
      await assertInView(reason, "the refusal's reason");
      await assertInView(reload, "Reload file");

      await reload.click();
      await reload.waitFor({ state: "detached" });
      assert.equal(await reason.count(), 0);
      await until(async () => (await focusedText(page)) !== null, "the focus after Reload file");
      assert.equal(await page.getByRole("spinbutton", { name: "Range" }).inputValue(), "4");
      await page.getByRole("button", { name: "Text editor" }).click();
      const text = await page.getByRole("textbox", { name: `${CONFIG_NAME} text` }).inputValue();
      // A text field gives its lines with line feeds only.
      assert.equal(text, outside.replaceAll("\r\n", "\n"));
      assert.equal(await configBytes(workspace), outside);
    });
  });

  it("names the copy of a text another program saved while the file was saved, reachable by keyboard", async () => {
    const machine = await valheimMachine("outside", "5031");
    await world.withHost({ machine, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await openValheim(page, host, "5031");
      const { workspace } = await profileWithConfig(page, host, "Outside");
      // The save's answer as the native side gives it when another program's save came out of the
      // file's place: the previous copy is that program's text.
      await page.route(`${host.url}invoke`, async (route) => {
        if (route.request().postDataJSON()?.cmd !== "save_valheim_config") return route.continue();
        const response = await route.fetch();
        const answer = await response.json();
        if (answer.ok) answer.ok.outsideChangePath = answer.ok.previousCopyPath;
        return route.fulfill({ response, json: answer });
      });
      await openCoolModConfig(page);
      const enabled = page.getByRole("checkbox", { name: "Enabled" });
      await focusOn(enabled);
      await page.keyboard.press("Space");
      await focusOn(page.getByRole("button", { name: "Save" }));
      await page.keyboard.press("Enter");

      const previous = join(workspace, "BepInEx", "config", `${CONFIG_NAME}.previous`);
      const notice = banner(page).filter({
        hasText: "Another program saved this file while Tallowbox was writing it.",
      });
      await notice.waitFor();
      assert.equal(await notice.locator("code").textContent(), previous);
      assert.equal(await configBytes(workspace), CONFIG.replace("Enabled = true\r\n", "Enabled = false\r\n"));
      // Where the focus went once Save could no longer be pressed, the whole notice is in view, clear
      // of the actions bar that stays over the list in a small window.
      await until(async () => (await focusedText(page)) === CONFIG_NAME, "the focus on the file's heading");
      const clearOfActions = async () => {
        const [shown, actions] = [await notice.boundingBox(), await page.locator(".config-actions").boundingBox()];
        return shown.y + shown.height <= actions.y;
      };
      await until(clearOfActions, "the notice clear of the actions bar");
      assert.ok(await notice.evaluate(shownNow), "the notice in view");
      await screenshot(page, "valheim-config-outside-change-1024");
      await page.setViewportSize({ width: 1440, height: 900 });
      await screenshot(page, "valheim-config-outside-change-1440");

      // Tab by Tab from the editor's first control, the notice's Dismiss comes first.
      const dismiss = notice.getByRole("button", { name: "Dismiss" });
      await focusOn(page.getByRole("button", { name: "Text editor" }));
      let presses = 0;
      while (!(await dismiss.evaluate((element) => element === document.activeElement))) {
        assert.ok(++presses <= 2, "Dismiss was not reached by Tab");
        await page.keyboard.press("Tab");
      }
      await page.keyboard.press("Enter");
      await notice.waitFor({ state: "detached" });
    });
  });

  it("does not save a value outside its range, and says why beside Save", async () => {
    const machine = await valheimMachine("range", "5030");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5030");
      const { workspace } = await profileWithConfig(page, host, "Ranged");
      await openCoolModConfig(page);
      const save = page.getByRole("button", { name: "Save" });
      const range = page.getByRole("spinbutton", { name: "Range" });
      await range.fill("99");
      await page.locator(".config-entry").getByText("Outside the range 0 to 10.").waitFor();
      const reason = "Cannot save General / Range. Outside the range 0 to 10.";
      await page.locator(".config-actions").getByText(reason).waitFor();
      assert.equal(await save.isDisabled(), true);
      assert.equal(await save.getAttribute("aria-describedby"), await page.getByText(reason).getAttribute("id"));
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await page.locator(".config-actions").scrollIntoViewIfNeeded();
        await screenshot(page, `valheim-config-out-of-range-${width}`);
      }
      // Enter does not submit it either; the file stays as it was.
      await range.press("Enter");
      assert.equal(await configBytes(workspace), CONFIG);

      await range.fill("7");
      await until(() => save.isEnabled(), "Save switched on again");
      assert.equal(await page.getByText(reason).count(), 0);
      await save.click();
      await until(async () => (await configBytes(workspace)) !== CONFIG, "the saved file");
      assert.equal(await configBytes(workspace), CONFIG.replace("Range=4\r\n", "Range = 7\r\n"));
    });
  });

  it("restores the mod defaults of every setting that has one", async () => {
    const machine = await valheimMachine("defaults", "5004");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5004");
      const edited = CONFIG.replace("Enabled = true", "Enabled = false");
      const { workspace } = await profileWithConfig(page, host, "Defaults", edited);
      await openCoolModConfig(page);
      assert.equal(await page.getByRole("checkbox", { name: "Enabled" }).isChecked(), false);
      await page.getByRole("button", { name: "Restore mod defaults" }).click();
      await until(async () => (await configBytes(workspace)) !== edited, "the restored file");
      const restored = CONFIG.replace("Range=4", "Range = 2.5").replace("Toggle = F8", "Toggle = F7");
      assert.equal(await configBytes(workspace), restored);
      await page.getByRole("checkbox", { name: "Enabled" }).waitFor();
      await until(() => page.getByRole("checkbox", { name: "Enabled" }).isChecked(), "the reloaded toggle");
      assert.equal(await page.getByRole("spinbutton", { name: "Range" }).inputValue(), "2.5");
    });
  });

  it("is read-only while the profile's game runs, and editable again after it exits", async () => {
    const machine = await valheimMachine("session", "5005");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5005");
      const { workspace } = await profileWithConfig(page, host, "Live");
      await page.locator(".profile-header").getByRole("button", { name: "Play" }).click();
      await until(() => exists(machine.pidFile), "the stand-in game");
      await page.locator(".profile-header p", { hasText: "· running" }).waitFor();
      assert.deepEqual(await steamArgs(machine), bepinexLaunch(workspace));

      await openCoolModConfig(page);
      await page
        .getByText(
          "Configuration is read-only while Valheim is running. Exit the game to save changes. Files reload automatically after exit.",
        )
        .waitFor();
      assert.equal(await page.getByRole("checkbox", { name: "Enabled" }).isDisabled(), true);
      assert.equal(await page.getByRole("spinbutton", { name: "Range" }).isDisabled(), true);
      for (const name of ["Save", "Discard", "Restore pack defaults", "Restore mod defaults"]) {
        assert.equal(await page.getByRole("button", { name }).isDisabled(), true, name);
      }
      await screenshot(page, "valheim-config-read-only");

      await endValheim(machine);
      await page
        .getByText("Configuration is read-only while Valheim is running.", { exact: false })
        .waitFor({ state: "detached" });
      await page.getByRole("checkbox", { name: "Enabled" }).uncheck();
      assert.equal(await page.getByRole("button", { name: "Save" }).isDisabled(), false);
    });
  });
});

// As real files are: CR LF lines with LF-only breaks inside a multi-line description, settings
// written without the spaces the editor puts, and one setting written twice in its section.
const HAND_EDITED = [
  "## Settings file was created by plugin Cool Mod v1.0.0\r\n",
  "\r\n",
  "[General]\r\n",
  "\r\n",
  "## Turns the cool feature on.\n",
  "It is written on two lines.\r\n",
  "# Setting type: Boolean\r\n",
  "# Default value: true\r\n",
  "Enabled = True\r\n",
  "\r\n",
  "# Setting type: Single\r\n",
  "# Acceptable value range: From 0 to 10\r\n",
  "Range=4\r\n",
  "Range = 5\r\n",
  "\r\n",
  "[Hotkeys]\n",
  "Toggle   =   F8\r\n",
].join("");

describe("configuration editor on real files", () => {
  it("opens a hand-edited file unchanged, and a text edit of a mixed-line-end file changes one line", async () => {
    const machine = await valheimMachine("mixed", "5011");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5011");
      const { workspace } = await profileWithConfig(page, host, "Mixed", HAND_EDITED);
      await openCoolModConfig(page);
      await page.getByText("4 settings in 2 sections.", { exact: false }).waitFor();
      const save = page.getByRole("button", { name: "Save" });
      assert.equal(await save.isDisabled(), true);
      assert.equal(await page.getByRole("button", { name: "Discard" }).isDisabled(), true);
      const ranges = page.getByLabel("Range", { exact: true });
      assert.deepEqual([await ranges.nth(0).inputValue(), await ranges.nth(1).inputValue()], ["4", "5"]);

      // Unticked and ticked again is the file as loaded.
      const enabled = page.getByRole("checkbox", { name: "Enabled" });
      await enabled.uncheck();
      assert.equal(await save.isDisabled(), false);
      await enabled.check();
      assert.equal(await save.isDisabled(), true);

      await page.getByRole("button", { name: "Text editor" }).click();
      const field = page.getByRole("textbox", { name: `${CONFIG_NAME} text` });
      assert.equal(await save.isDisabled(), true);
      await field.fill((await field.inputValue()).replace("Toggle   =   F8", "Toggle = F6"));
      await save.click();
      await until(async () => (await configBytes(workspace)) !== HAND_EDITED, "the saved text");
      assert.equal(await configBytes(workspace), HAND_EDITED.replace("Toggle   =   F8\r\n", "Toggle = F6\r\n"));
      await until(() => save.isDisabled(), "the reloaded editor");
      assert.equal(await banner(page).count(), 0);
    });
  });

  it("searches a file of 6,000 settings, mounting only the rows in view, and saves only the changed value", async () => {
    const machine = await valheimMachine("big", "5012");
    const big = manySettings(6000);
    await world.withHost({ machine }, async ({ host, page }) => {
      await openValheim(page, host, "5012");
      const { workspace } = await profileWithConfig(page, host, "Big", big);
      await openCoolModConfig(page);
      await page.getByText("6000 settings in 240 sections.", { exact: false }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Save" }).isDisabled(), true);
      const list = page.getByRole("list", { name: "Settings" });
      const rows = list.getByRole("listitem");

      const search = page.getByRole("searchbox", { name: "Search settings" });
      await search.fill("s");
      await page.locator(".config-editor").getByText("6000 matches across the whole file.").waitFor();
      assert.ok((await rows.count()) < 100, `${await rows.count()} rows mounted`);
      assert.equal(await rows.first().getAttribute("aria-setsize"), "6000");

      // Setting 12, 120 to 129 and 1200 to 1299.
      await search.fill("setting 12");
      await page.locator(".config-editor").getByText("111 matches across the whole file.").waitFor();
      await rows
        .first()
        .getByText(`Section 000 / ${settingKey(12)}`, { exact: true })
        .waitFor();
      await screenshot(page, "valheim-config-search");
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await page.locator(".config-editor").evaluate((editor) => editor.scrollIntoView());
        await screenshot(page, `valheim-config-search-${width}`);
      }
      await list.evaluate((box) => box.scrollTo(0, box.scrollHeight));
      await list.getByText(`Section 051 / ${settingKey(1299)}`, { exact: true }).waitFor();
      assert.ok((await rows.count()) < 100, `${await rows.count()} rows mounted after scrolling`);
      await list.evaluate((box) => box.scrollTo(0, 0));

      // Tab walks the rows one control each, mounting the next ones as the list follows the focus;
      // the focus never leaves the list, however far the list is behind.
      const focusedRow = () =>
        page.evaluate(() => document.activeElement?.closest("[role=listitem]")?.getAttribute("aria-posinset") ?? null);
      await focusOn(rows.first().getByRole("spinbutton"));
      for (let row = 2; row <= 31; row++) {
        await page.keyboard.press("Tab");
        const reached = await focusedRow();
        assert.equal(reached, String(row), `Tab from row ${row - 1} went to ${reached ?? "outside the list"}`);
      }

      const requests = [];
      page.on("request", (request) => {
        if (request.url().endsWith("/invoke") && request.postDataJSON()?.cmd === "save_valheim_config")
          requests.push(request.postDataJSON());
      });
      await search.fill("setting 4320");
      await page.locator(".config-editor").getByText("1 match across the whole file.").waitFor();
      await rows.first().getByRole("spinbutton").fill("7");
      await page.getByRole("button", { name: "Save" }).click();
      await until(async () => (await configBytes(workspace)) !== big, "the saved file");
      assert.equal(await configBytes(workspace), big.replace(`Count4320 = ${4320 % 101}\r\n`, "Count4320 = 7\r\n"));
      assert.deepEqual(
        requests.map((r) => r.args.request.values),
        [[{ section: "Section 172", key: "Count4320", value: "7" }]],
      );
    });
  });
});

describe("a profile of 40 plugins by keyboard and screen reader", () => {
  it("names each .cfg button by its plugin, marks an invalid value, and says the matches and the save", async () => {
    const machine = await valheimMachine("forty", "5040");
    const tools = Array.from({ length: 40 }, (_, i) => `Tool${String(i + 1).padStart(2, "0")}`);
    const settings = manySettings(20);
    await world.withHost({ machine, viewport: { width: 1024, height: 640 } }, async ({ host, page }) => {
      await openValheim(page, host, "5040");
      const { workspace } = await createBepinexProfile(page, host, "Forty");
      await mkdir(join(workspace, "BepInEx", "config"), { recursive: true });
      for (const tool of tools) {
        await addPlugin(workspace, tool);
        await writeFile(join(workspace, "BepInEx", "config", `com.example.${tool.toLowerCase()}.cfg`), settings);
      }
      await reopen(page, "Forty");
      const list = page.getByRole("list", { name: "Installed mods" });
      await list.getByRole("listitem").first().getByRole("button", { name: "Open Tool01 .cfg", exact: true }).waitFor();

      await screenshot(page, "valheim-forty-plugins");

      // Tab walks every row: the plugin, then its .cfg button, which says whose file it opens.
      await focusOn(list.getByRole("listitem").first().locator(".plugin-select"));
      const cfgNames = [];
      for (let press = 0; press < tools.length * 2 - 1; press += 1) {
        await page.keyboard.press("Tab");
        const name = await page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? null);
        if (name !== null) cfgNames.push(name);
      }
      assert.deepEqual(
        cfgNames,
        tools.map((tool) => `Open ${tool} .cfg`),
      );

      const file = "com.example.tool40.cfg";
      await page.keyboard.press("Enter");
      const heading = page.getByRole("heading", { name: file });
      await heading.waitFor();
      await until(() => heading.evaluate((element) => element === document.activeElement), "the focus on the file");

      // The count of matches is said once the search settles.
      const search = page.getByRole("searchbox", { name: "Search settings" });
      await focusOn(search);
      await page.keyboard.type("setting 12");
      await untilSaid(page, "1 match across the whole file.");

      // A value out of range marks its field and links the message.
      await page.keyboard.press("Tab");
      const count = page.getByRole("spinbutton", { name: `Section 000 / ${settingKey(12)}` });
      assert.equal(await count.evaluate((element) => element === document.activeElement), true);
      await page.keyboard.press("Control+A");
      await page.keyboard.type("101");
      await until(async () => (await count.getAttribute("aria-invalid")) === "true", "the field marked invalid");
      const message = await count.getAttribute("aria-describedby");
      assert.equal(await page.locator(`[id="${message}"]`).textContent(), "Outside the range 0 to 100.");
      await screenshot(page, "valheim-forty-invalid");

      await page.keyboard.press("Control+A");
      await page.keyboard.type("42");
      await until(async () => (await count.getAttribute("aria-invalid")) === null, "the field valid again");
      assert.equal(await count.getAttribute("aria-describedby"), null);
      const save = page.getByRole("button", { name: "Save" });
      await focusOn(save);
      await page.keyboard.press("Enter");
      await untilSaid(page, `Saved ${file}.`);
      const saved = await readFile(join(workspace, "BepInEx", "config", file), "utf8");
      assert.equal(saved, settings.replace(`Count12 = 12\r\n`, "Count12 = 42\r\n"));
    });
  });
});

/**
 * Profiles made from a pack folder through the Profiles page: each case makes its machine's pack,
 * installs it under `name`, and once the profile opens runs its `check`.
 */
const PACK_CASES = [
  {
    title: "makes a profile from a pack folder, and leaves nothing of an incompatible pack",
    machine: "packs",
    build: "5006",
    name: "Viking Run",
    pack: () =>
      makePackFolder(world.folder("packs", "Good Pack"), {
        plugins: ["Author-PackMod"],
        configs: { "packmod.cfg": "[General]\r\n# Setting type: Boolean\r\n# Default value: true\r\nOn = true\r\n" },
        steamBuilds: ["5006"],
      }),
    async check({ host, page }) {
      await page.locator(".plugin-row", { hasText: "Author-PackMod" }).waitFor();
      const [profile] = (await readState(host)).profiles;
      assert.equal(profile.name, "Viking Run");
      assert.equal(profile.settings.packId, "viking-run");
      assert.equal(profile.steamBuildId, "5006");
      assert.deepEqual(profile.runtimes, [{ runtimeId: "bepinex", versionRequirement: "local" }]);
      const workspace = join(host.dataDir, "profiles", "valheim", profile.id);
      assert.equal(await exists(join(workspace, "BepInEx", "plugins", "Author-PackMod", "Author-PackMod.dll")), true);
      assert.equal(await exists(join(workspace, "pack-baseline", "config", "packmod.cfg")), true);
      await screenshot(page, "valheim-pack-profile");

      const old = await makePackFolder(world.folder("packs", "Old Pack"), {
        plugins: ["Author-OldMod"],
        steamBuilds: ["100"],
      });
      await page.getByRole("button", { name: "Back to profiles" }).first().click();
      await page.getByRole("button", { name: "New profile" }).click();
      await page.getByLabel("Profile name").fill("Old Run");
      await host.queuePicker([old]);
      await page.getByRole("button", { name: "Install pack from folder" }).click();
      await banner(page)
        .getByText(
          "This pack needs Steam build 100. This profile is pinned to Steam build 5006. Create a new profile only when the connected install matches the pack.",
        )
        .waitFor();
      await screenshot(page, "valheim-pack-incompatible");
      assert.deepEqual(
        (await readState(host)).profiles.map((p) => p.name),
        ["Viking Run"],
      );
      assert.deepEqual(await readdir(join(host.dataDir, "profiles", "valheim")), [profile.id]);
    },
  },
  {
    title: "names the pack's plugins as the log does in its live session, and those it never named as not seen",
    machine: "pack-session",
    build: "5007",
    name: "Real Run",
    // Folders as mod managers install them; the first keeps the manifest.json Thunderstore ships,
    // byte-order mark and all. Two hold real assemblies: two plugins in one, a hook library. Two
    // plugins lie loose beside them, with a text file named as a .dll that BepInEx passes over.
    async pack(machine) {
      const pack = await makePackFolder(join(machine.home, "Real Pack"), {
        plugins: [
          "Smoothbrain-AutoFuel-1.3.0",
          "Drop_That",
          "RandyKnapp-EquipmentAndQuickSlots-2.1.3",
          "Author-Gone-1.0.0",
        ],
      });
      await writeFile(
        join(pack, "BepInEx", "plugins", "Smoothbrain-AutoFuel-1.3.0", "manifest.json"),
        `\uFEFF${JSON.stringify({ name: "AutoFuel", version_number: "1.3.0", dependencies: [] })}`,
      );
      await addPackAssemblies(pack, {
        "virtuaCode-TrashItems-1.2.10": ["TwoPlugins"],
        MMHOOK: ["Library"],
        ".": ["Jotunn", "SimpleElevators"],
      });
      await writeFile(join(pack, "BepInEx", "plugins", "ValheimRecycle.dll"), "namespace ValheimRecycle {}\n");
      return pack;
    },
    async check({ host, page, machine }) {
      const names = page.locator(".plugin-row strong");
      await until(async () => (await names.count()) === 8, "the pack's plugins");
      assert.deepEqual((await names.allTextContents()).sort(), [
        "AutoFuel",
        "Drop_That",
        "EquipmentAndQuickSlots",
        "Gone",
        "Jotunn",
        "MMHOOK",
        "Simple Elevators",
        "Trash Items Mod, Trash Extras",
      ]);
      await page.locator(".plugin-row", { hasText: "virtuaCode-TrashItems-1.2.10" }).waitFor();
      // A loose plugin shows its file where a folder shows its folder.
      assert.equal(
        await page.locator(".plugin-row", { hasText: "SimpleElevators.dll" }).locator("strong").textContent(),
        "Simple Elevators",
      );
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await page.locator(".plugin-row", { hasText: "SimpleElevators.dll" }).scrollIntoViewIfNeeded();
        await screenshot(page, `valheim-pack-plugin-names-${width}`);
      }

      await page.locator(".profile-header").getByRole("button", { name: "Play" }).click();
      await until(() => exists(machine.pidFile), "the stand-in game");
      const [profile] = (await readState(host)).profiles;
      assert.deepEqual(await steamArgs(machine), bepinexLaunch(join(host.dataDir, "profiles", "valheim", profile.id)));
      const log = join(host.dataDir, "profiles", "valheim", profile.id, "BepInEx", "LogOutput.log");
      await writeFile(
        log,
        [
          "[Message:   BepInEx] BepInEx 5.4.23.2 - valheim",
          "[Info   :   BepInEx] Loading [Auto Fuel 1.3.0]",
          "[Info   :   BepInEx] Loading [Drop That! 2.1.0]",
          "[Info   :   BepInEx] Loading [Equipment and Quick Slots 2.1.3]",
          "[Info   :   BepInEx] Loading [Trash Items Mod 1.2.10]",
          "[Info   :   BepInEx] Loading [Jotunn 2.7.2]",
          "",
        ].join("\r\n"),
      );
      await page.goto(new URL("session.html", host.url).href);
      await page
        .getByText(
          "Loaded: Auto Fuel, Drop That!, Equipment and Quick Slots, Trash Items Mod, Jotunn · Still waiting: Gone, Simple Elevators, Trash Extras",
        )
        .waitFor();

      await writeFile(log, "[Message:   BepInEx] Chainloader startup complete\r\n", { flag: "a" });
      await page.getByText("BepInEx finished loading 5 mods.").waitFor();
      await page
        .getByText(
          "Loaded: Auto Fuel, Drop That!, Equipment and Quick Slots, Trash Items Mod, Jotunn · not seen in the log: Gone, Simple Elevators, Trash Extras",
        )
        .waitFor();
      await page.setViewportSize({ width: 1440, height: 900 });
      await screenshot(page, "session-pack-plugins-1440");
      await page.setViewportSize({ width: 1024, height: 640 });
      await screenshot(page, "session-pack-plugins-1024");
    },
  },
];

describe("pack profiles from a folder", () => {
  for (const { title, machine: machineName, build, name, pack, check } of PACK_CASES) {
    it(title, async () => {
      const machine = await valheimMachine(machineName, build);
      const folder = await pack(machine);
      await world.withHost({ machine }, async ({ host, page }) => {
        await openValheim(page, host, build);
        await page.getByRole("navigation", { name: "Game sections" }).getByRole("button", { name: "Profiles" }).click();
        await page.getByRole("button", { name: "Install pack from folder" }).click();
        await page.getByLabel("Profile name").fill(name);
        await host.queuePicker([folder]);
        await page.getByRole("button", { name: "Install pack from folder" }).click();
        await page.getByRole("heading", { name }).waitFor();
        await check({ host, page, machine });
      });
    });
  }
});

describe("catalog adds", () => {
  let maker;
  let database;
  let storage;
  before(async () => {
    [maker, database, storage] = await Promise.all([startMakerApi(), startDatabase(), startStorage()]);
  });
  after(async () => {
    await Promise.all([maker?.stop(), database?.stop(), storage?.stop()]);
  });

  /** A release file holding one plugin folder, as `zip` packs it. */
  async function releaseZip(folder) {
    const dir = await mkdtemp(join(tmpdir(), "tallowbox-release-"));
    await mkdir(join(dir, folder));
    await writeFile(join(dir, folder, `${folder}.dll`), "MZ plugin");
    execFileSync("zip", ["-qr", "release.zip", folder], { cwd: dir });
    const bytes = await readFile(join(dir, "release.zip"));
    await rm(dir, { recursive: true, force: true });
    return bytes;
  }

  it("adds a verified release and an unverified one after saying so, ending with Installed", async () => {
    const archery = await releaseZip("BetterArchery");
    const smorgas = await releaseZip("Smorgasbord");
    storage.files.set("/valheim/mods/Better Archery 1.2.0.zip", archery);
    storage.files.set("/valheim/mods/smorgasbord.zip", smorgas);
    const digest = createHash("sha256").update(archery).digest("hex");
    database.state.entries = ENTRIES.map((entry) =>
      entry.id === "rel-archery" ? { ...entry, content_sha256: digest } : entry,
    );
    const machine = await valheimMachine("catalog", "5007");
    const origins = {
      maker: maker.origin,
      database: database.origin,
      databaseKey: database.key,
      storage: storage.origin,
    };
    const env = { TALLOWBOX_STORAGE_BASE: storage.origin, TALLOWBOX_CA_FILE: storage.caFile };
    await world.withHost({ machine, origins, env }, async ({ host, page }) => {
      await openValheim(page, host, "5007");
      const { workspace } = await createBepinexProfile(page, host, "Catalog");
      await page.locator(".profile-header").getByRole("button", { name: "Add mods" }).click();
      await page.getByRole("heading", { name: "Add mods" }).waitFor();
      const archeryTile = page.getByRole("article", { name: "Better Archery" });
      await archeryTile.getByRole("button", { name: "Add" }).click();
      await archeryTile.getByText("Installed", { exact: true }).waitFor();
      assert.equal(await exists(join(workspace, "BepInEx", "plugins", "BetterArchery", "BetterArchery.dll")), true);

      const smorgasTile = page.getByRole("article", { name: "Smörgåsbord" });
      await smorgasTile.getByRole("button", { name: "Add" }).click();
      await smorgasTile
        .getByText("No checksum is published for this package, so it cannot be verified.", { exact: false })
        .waitFor();
      await screenshot(page, "valheim-add-unverified");
      assert.equal(
        storage.requests.some((url) => url.includes("smorgasbord")),
        false,
      );
      assert.equal(await exists(join(workspace, "BepInEx", "plugins", "Smorgasbord")), false);
      await smorgasTile.getByRole("button", { name: "Add unverified" }).click();
      await smorgasTile.getByText("Installed", { exact: true }).waitFor();
      assert.equal(await exists(join(workspace, "BepInEx", "plugins", "Smorgasbord", "Smorgasbord.dll")), true);
      await screenshot(page, "valheim-add-installed");

      await page.getByRole("button", { name: "Back to profile" }).click();
      await page.locator(".plugin-row", { hasText: "Smorgasbord" }).waitFor();
      assert.deepEqual(await page.locator(".plugin-row strong").allTextContents(), ["BetterArchery", "Smorgasbord"]);
    });
  });

  it("keeps a failure that names a long path inside its tile, at both window sizes", async () => {
    const machine = await valheimMachine("catalog-failed", "5007");
    const origins = {
      maker: maker.origin,
      database: database.origin,
      databaseKey: database.key,
      storage: storage.origin,
    };
    await world.withHost({ machine, origins }, async ({ host, page }) => {
      await openValheim(page, host, "5007");
      const { workspace } = await createBepinexProfile(page, host, "Catalog");
      const said = `${workspace}/BepInEx/config/BetterArchery.cfg changed outside Tallowbox while it was being replaced, so Tallowbox left the profile as it was. Try again.`;
      // A save the player makes in the moment the install swaps the file in: answered, not brought about.
      await page.route("**/invoke", (route) =>
        route.request().postDataJSON()?.cmd === "install_valheim_catalog_release"
          ? route.fulfill({ json: { error: { code: "CONFIG_CHANGED", message: said } } })
          : route.continue(),
      );
      await page.locator(".profile-header").getByRole("button", { name: "Add mods" }).click();
      const tile = page.getByRole("article", { name: "Better Archery" });
      await tile.getByRole("button", { name: "Add" }).click();
      const note = tile.getByRole("status").getByText(said);
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await note.scrollIntoViewIfNeeded();
        const [inner, outer] = await Promise.all([note.boundingBox(), tile.boundingBox()]);
        assert.ok(
          inner.x + inner.width <= outer.x + outer.width,
          `the note ends inside its tile at ${width}x${height}`,
        );
        await screenshot(page, `valheim-add-failed-${width}`, [{ width, height }]);
      }
    });
  });
});
