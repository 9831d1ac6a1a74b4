// Sign-in in the real window: the page starts a sign-in, a stand-in system opener catches the
// login page and performs the browser's callback on the real loopback listener, and the page
// completes, saves and shows the account.
import assert from "node:assert/strict";
import { mkdir, readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { untilSaid } from "./support/announcer.mjs";
import { launchBrowser, newPage, screenshot } from "./support/browser.mjs";
import { startMakerApi } from "./support/catalog.mjs";
import { ACCESS_TOKEN } from "./support/catalogData.mjs";
import { startTestHost } from "./support/testhost.mjs";

let browser;
let maker;
before(async () => {
  [browser, maker] = await Promise.all([launchBrowser(), startMakerApi()]);
});
after(async () => {
  await browser?.close();
  await maker?.stop();
});

/** The page in the test host, with open_external_url answered by a stand-in that records the address. */
async function withAccountPage(run, { session } = {}) {
  const host = await startTestHost({ origins: { maker: maker.origin } });
  const sessionFile = join(host.dataDir, "auth-session-v1.json");
  try {
    if (session) {
      await mkdir(host.dataDir, { recursive: true });
      await writeFile(sessionFile, JSON.stringify(session));
    }
    const { page, context, errors } = await newPage(browser);
    const opened = [];
    await page.route(`${host.url}invoke`, async (route) => {
      const call = JSON.parse(route.request().postData() ?? "{}");
      if (call.cmd !== "open_external_url") return route.continue();
      opened.push(call.args.url);
      return route.fulfill({ contentType: "application/json", body: JSON.stringify({ ok: null }) });
    });
    try {
      await page.goto(host.url);
      await page.getByRole("complementary", { name: "Game navigation" }).waitFor();
      await run({ page, opened, sessionFile });
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
    }
  } finally {
    await host.stop();
  }
}

const accountButton = (page) => page.locator(".account-button");
const menu = (page) => page.getByRole("menu", { name: "User menu" });

async function choose(page, entry) {
  await accountButton(page).click();
  await menu(page).getByRole("menuitem", { name: entry }).click();
}

async function waitFor(check, what) {
  for (let tries = 0; tries < 100; tries += 1) {
    const value = await check();
    if (value) return value;
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const exists = (path) =>
  stat(path).then(
    () => true,
    () => false,
  );

describe("account", () => {
  it("signs in through the browser callback, shows the user and signs out", async () => {
    await withAccountPage(async ({ page, opened, sessionFile }) => {
      await page.getByRole("button", { name: "Local On this device", exact: true }).waitFor();
      await accountButton(page).click();
      await menu(page).getByText("No account connected").waitFor();
      for (const disabled of ["Profile", "Creator dashboard"])
        assert.equal(await menu(page).getByRole("menuitem", { name: disabled }).isDisabled(), true);
      await screenshot(page, "account-menu-local");
      await menu(page).getByRole("menuitem", { name: "Sign in" }).click();

      const loginUrl = new URL(await waitFor(() => opened[0], "the login page"));
      assert.equal(`${loginUrl.origin}${loginUrl.pathname}`, `${maker.origin}/login/`);
      assert.deepEqual([...loginUrl.searchParams.keys()], ["desktop", "desktop_return", "desktop_state"]);
      const callback = loginUrl.searchParams.get("desktop_return");
      assert.match(callback, /^http:\/\/127\.0\.0\.1:\d+\/callback$/);
      await page.getByText("Waiting on browser").waitFor();
      await accountButton(page).click();
      await menu(page).getByText("Finish sign-in in your browser, then return here.").waitFor();
      await screenshot(page, "account-signing-in");
      await page.keyboard.press("Escape");

      const query = new URLSearchParams({
        state: loginUrl.searchParams.get("desktop_state"),
        access_token: ACCESS_TOKEN,
        refresh_token: "refresh",
        username: "vik",
      });
      const answer = await fetch(`${callback}?${query}`);
      assert.equal(answer.status, 200);

      await page.getByRole("button", { name: "Vik Ingr @vik", exact: true }).waitFor();
      // The sign-in ended in the browser, away from the window: the window says so.
      await untilSaid(page, "Signed in as Vik Ingr.");
      assert.equal(await page.locator(".account-line").textContent(), "@vik");
      assert.equal(await accountButton(page).locator("img").getAttribute("src"), `${maker.origin}/avatars/vik.png`);
      const profileCall = maker.state.requests.find((r) => r.path === "/api/profile/me" && r.method === "GET");
      assert.equal(profileCall.authorization, `Bearer ${ACCESS_TOKEN}`);
      const saved = await waitFor(async () => {
        const text = await readFile(sessionFile, "utf8").catch(() => "");
        return text.includes("Vik Ingr") ? JSON.parse(text) : null;
      }, "the completed session on disk");
      assert.deepEqual(
        {
          accessToken: saved.accessToken,
          username: saved.username,
          usernameKey: saved.usernameKey,
          userId: saved.userId,
          email: saved.email,
        },
        {
          accessToken: ACCESS_TOKEN,
          username: "Vik Ingr",
          usernameKey: "vik",
          userId: "user-42",
          email: "vik@example.test",
        },
      );
      await accountButton(page).click();
      await menu(page).getByRole("menuitem", { name: "Sign out" }).waitFor();
      await screenshot(page, "account-menu-signed-in");
      await menu(page).getByRole("menuitem", { name: "Sign out" }).click();
      await page.getByRole("button", { name: "Local On this device", exact: true }).waitFor();
      assert.equal(await exists(sessionFile), false);
    });
  });

  it("cancels a sign-in and returns to the saved account", async () => {
    await withAccountPage(async ({ page, opened }) => {
      await choose(page, "Sign in");
      const loginUrl = new URL(await waitFor(() => opened[0], "the login page"));
      await page.getByText("Waiting on browser").waitFor();
      await choose(page, "Cancel sign-in");
      await page.getByText("On this device").waitFor();
      const callback = loginUrl.searchParams.get("desktop_return");
      const late = await fetch(
        `${callback}?state=${loginUrl.searchParams.get("desktop_state")}&access_token=late`,
      ).then(
        (r) => r.status,
        () => "refused",
      );
      assert.notEqual(late, 200);
      await new Promise((done) => setTimeout(done, 1600));
      await page.getByRole("button", { name: "Local On this device", exact: true }).waitFor();
    });
  });

  it("keeps a saved session when the profile answers 401", async () => {
    const session = { accessToken: "stale-token", refreshToken: "", username: "Saved Name", usernameKey: "saved" };
    await withAccountPage(
      async ({ page }) => {
        await page.getByRole("button", { name: "Saved Name @saved", exact: true }).waitFor();
        assert.equal(await page.locator(".account-line").textContent(), "@saved");
        const call = maker.state.requests.findLast((r) => r.path === "/api/profile/me" && r.method === "GET");
        assert.equal(call.authorization, "Bearer stale-token");
        await screenshot(page, "account-saved-401");
      },
      { session },
    );
  });
});
