// The game workspace against the test host: connecting an installation, build pins, and the
// profile library's create, rename and delete with the state file and workspace folders checked.
import assert from "node:assert/strict";
import { access, readFile } from "node:fs/promises";
import { join } from "node:path";
import { describe, it } from "node:test";
import { screenshot } from "./support/browser.mjs";
import { makeValheimFolder } from "./support/fixtures.mjs";
import { until } from "./support/until.mjs";
import { browserWorld } from "./support/world.mjs";

const world = browserWorld({ sponsor: "ok" });

/** Valheim of build `buildId` in the Steam of a fresh machine. */
const valheimMachine = (name, buildId) => world.machine(name, { valheim: buildId });

const readState = async (host) => JSON.parse(await readFile(host.stateFile, "utf8"));
const exists = (path) =>
  access(path).then(
    () => true,
    () => false,
  );
const card = (page) => page.getByRole("region", { name: "Game installation" });

async function openGame(page, host, name) {
  await page.goto(host.url);
  await page.getByRole("complementary", { name: "Game navigation" }).getByRole("button", { name }).click();
}

describe("installation connector", () => {
  it("connects Valheim by discovery and stores the valid candidate", async () => {
    const machine = await valheimMachine("discovery", "1001");
    const folder = machine.valheim;
    await world.withHost({ machine }, async ({ host, page }) => {
      await openGame(page, host, "Valheim");
      await card(page).getByText("Valheim Build 1001").waitFor();
      await card(page).getByRole("button", { name: "Change folder" }).waitFor();
      await until(async () => (await exists(host.stateFile)) && (await readState(host)).installations.length === 1);
      const [stored] = (await readState(host)).installations;
      assert.equal(stored.path, folder);
      assert.equal(stored.buildId, "1001");
      assert.equal(stored.validationState, "valid");
      await screenshot(page, "workspace-connected");
    });
  });

  it("keeps the stored installation in use when the chosen folder is not Valheim", async () => {
    const machine = await valheimMachine("choose", "1002");
    const folder = machine.valheim;
    const wrong = await makeValheimFolder(world.folder("NotValheim"), { valid: false });
    await world.withHost({ machine }, async ({ host, page }) => {
      await openGame(page, host, "Valheim");
      await card(page).getByText("Valheim Build 1002").waitFor();
      await page.getByRole("button", { name: "New profile" }).first().click();
      await page.getByLabel("Profile name").fill("Vanilla");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Vanilla" }).waitFor();
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("button", { name: "Overview" }).click();
      await host.queuePicker([wrong]);
      await card(page).getByRole("button", { name: "Change folder" }).click();
      await page.getByRole("alert").waitFor();
      await card(page).getByText("Valheim Build 1002").waitFor();
      assert.equal(await card(page).getByText("Selected folder is not Valheim").count(), 0);
      assert.equal((await readState(host)).installations[0].path, folder);
      for (const [width, height] of [
        [1440, 900],
        [1024, 640],
      ]) {
        await page.setViewportSize({ width, height });
        await screenshot(page, `workspace-invalid-folder-${width}x${height}`);
      }
      await page.getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "Open Vanilla" }).click();
      assert.equal(await page.locator(".play-button").isDisabled(), false);
    });
  });

  it("shows the changed-build banner on a pinned profile and moves the pin on confirmation", async () => {
    const machine = await valheimMachine("pins", "2001");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openGame(page, host, "Valheim");
      await card(page).getByText("Valheim Build 2001").waitFor();
      await page.getByRole("button", { name: "New profile" }).first().click();
      await page.getByLabel("Profile name").fill("Pinned");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Pinned" }).waitFor();
      await until(async () => (await readState(host)).profiles[0]?.steamBuildId === "2001");

      await machine.setValheimBuild("2002");
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("button", { name: "Overview" }).click();
      await card(page).getByRole("button", { name: "Refresh" }).click();
      await card(page).getByText("Valheim Build 2002").waitFor();
      await page.getByRole("button", { name: "Open Pinned" }).click();
      await page.getByText("Connected game build changed").waitFor();
      await page
        .getByText("This profile is pinned to Steam build 2001. Steam now has Steam build 2002.", { exact: false })
        .waitFor();
      await screenshot(page, "workspace-pin-banner");
      await page.getByRole("button", { name: "Update this profile" }).click();
      await page.getByRole("button", { name: "Confirm update" }).click();
      await until(async () => (await readState(host)).profiles[0]?.steamBuildId === "2002");
      await page.getByText("Connected game build changed").waitFor({ state: "detached" });
    });
  });
});

describe("profile library", () => {
  it("creates, renames and deletes a Valheim BepInEx profile and a Kenshi profile", async () => {
    const machine = await valheimMachine("library", "3001");
    await world.withHost({ machine }, async ({ host, page }) => {
      await openGame(page, host, "Valheim");
      await card(page).getByText("Valheim Build 3001").waitFor();
      await page.getByRole("button", { name: "Profiles" }).click();
      await page.getByText("Build your first setup").waitFor();
      await page.getByRole("button", { name: "New profile" }).click();
      await page.getByLabel("Profile name").fill("Hardcore Run");
      await page.getByLabel("Runtime").selectOption("bepinex");
      await page.getByRole("radio", { name: "Snow peak" }).check();
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Hardcore Run" }).waitFor();
      const [created] = (await readState(host)).profiles;
      assert.equal(created.settings.artTemplateId, "snow-peak");
      assert.deepEqual(created.runtimes, [{ runtimeId: "bepinex", versionRequirement: "local" }]);
      const workspace = join(host.dataDir, "profiles", "valheim", created.id);
      await until(() => exists(join(workspace, "profile-art.png")));
      await screenshot(page, "library-opened-profile");

      // A name taken in letter case only is refused; renaming to another profile's name too.
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("button", { name: "New profile" }).click();
      await page.getByLabel("Profile name").fill("hardcore run");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByText("A profile with this name already exists.").waitFor();
      await page.getByLabel("Profile name").fill("Second");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Second" }).waitFor();
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("button", { name: "More actions for Second" }).click();
      await page.getByRole("menuitem", { name: "Rename profile" }).click();
      await page.getByLabel("Profile name").fill("HARDCORE  RUN");
      await page.getByText("Another profile already uses that name.").waitFor();
      assert.equal(await page.getByRole("button", { name: "Save name" }).isDisabled(), true);
      await page.getByLabel("Profile name").fill("  Easy   Mode ");
      await page.getByRole("button", { name: "Save name" }).click();
      await page.getByRole("button", { name: "Open Easy Mode" }).waitFor();
      assert.deepEqual(
        (await readState(host)).profiles.map((p) => p.name),
        ["Hardcore Run", "Easy Mode"],
      );

      // Delete with the typed word, asking not to type it again: the next one shows the note.
      await page.getByRole("button", { name: "More actions for Hardcore Run" }).click();
      await page.getByRole("menuitem", { name: "Delete profile" }).click();
      const confirm = page.getByRole("button", { name: "Delete", exact: true });
      await page.getByPlaceholder("DELETE").fill("delete");
      assert.equal(await confirm.isDisabled(), true);
      await page.getByPlaceholder("DELETE").fill("DELETE");
      await page.getByLabel("Don't ask me to type DELETE again").check();
      await screenshot(page, "library-delete-dialog");
      await confirm.click();
      await page.getByRole("button", { name: "Open Hardcore Run" }).waitFor({ state: "detached" });
      assert.equal(await exists(workspace), false);
      let state = await readState(host);
      assert.deepEqual(
        state.profiles.map((p) => p.name),
        ["Easy Mode"],
      );
      assert.equal(state.settings.profileDeleteSkipTyping, true);

      // Kenshi: create and delete (the note replaces the typed word now).
      await page
        .getByRole("complementary", { name: "Game navigation" })
        .getByRole("button", { name: "Kenshi" })
        .click();
      await page.getByRole("button", { name: "Profiles" }).click();
      await page.getByRole("button", { name: "New profile" }).click();
      await page.getByLabel("Profile name").fill("Easy Mode");
      await page.getByLabel("Runtime").selectOption("re-kenshi");
      await page.getByRole("button", { name: "Create profile" }).click();
      await page.getByRole("heading", { name: "Easy Mode" }).waitFor();
      state = await readState(host);
      const kenshi = state.profiles.find((p) => p.gameId === "kenshi");
      assert.deepEqual(kenshi.runtimes, [{ runtimeId: "re-kenshi", versionRequirement: "latest-compatible" }]);
      await page.getByRole("button", { name: "Back to profiles" }).click();
      await page.getByRole("button", { name: "More actions for Easy Mode" }).click();
      await page.getByRole("menuitem", { name: "Delete profile" }).click();
      await page.getByText("You turned off DELETE typing in settings.", { exact: false }).waitFor();
      await page.getByRole("button", { name: "Delete", exact: true }).click();
      await page.getByText("Build your first setup").waitFor();
      await screenshot(page, "library-kenshi-empty");
      state = await readState(host);
      assert.deepEqual(
        state.profiles.map((p) => `${p.gameId}:${p.name}`),
        ["valheim:Easy Mode"],
      );
    });
  });
});
