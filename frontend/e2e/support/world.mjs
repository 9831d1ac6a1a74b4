// The world a browser test file (or a benchmark) plays in, made and removed in one place: Chromium,
// the outside services the page reaches (the maker's site, the sponsor), a scratch folder for the
// machines the tests build (each a HOME with the Linux Steam and its games), and a test host per test.
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before } from "node:test";
import { launchBrowser } from "./browser.mjs";
import { makeBepinexPackage } from "./fixtures.mjs";
import { withHostPage } from "./hostPage.mjs";
import { startMaker, unreachableOrigin } from "./maker.mjs";
import { startSponsor } from "./sponsor.mjs";
import { makeSteamWorld, stopStandIns } from "./steamWorld.mjs";

/** The world's parts, filled in by `fill` and emptied by `empty`. */
function emptyWorld() {
  const world = {
    browser: null,
    scratch: null,
    /** An origin on loopback where nothing listens. */
    offline: null,
    /** The origins every test host is given. */
    origins: {},
    /** The maker and sponsor stand-ins, when the file asked for them. */
    maker: null,
    sponsor: null,
    env: {},

    /** A path in the scratch folder. */
    folder: (...parts) => join(world.scratch, ...parts),

    /** A fresh machine `name` in the scratch folder: makeSteamWorld with `steam`'s options. */
    machine: (name, steam) => makeSteamWorld(world.folder(name), steam),

    /**
     * withHostPage on this world: the host runs on `machine` when given (its HOME, its PATH) with
     * the world's origins and environment under `origins` and `env`. Stand-in games the machine's
     * `steam` started are stopped however the test ends.
     */
    async withHost({ machine, origins = {}, env = {}, state, viewport } = {}, run) {
      const host = {
        home: machine?.home,
        origins: { ...world.origins, ...origins },
        env: { ...machine?.env, ...world.env, ...env },
      };
      try {
        await withHostPage(world.browser, { host, state, viewport }, run);
      } finally {
        if (machine) await stopStandIns(machine);
      }
    },
  };
  return world;
}

/** Starts what `options` asks for into `world` (see browserWorld). */
async function fill(world, { maker = null, sponsor = null, bepinex = false } = {}) {
  const [browser, scratch, makerServer, sponsorServer] = await Promise.all([
    launchBrowser(),
    mkdtemp(join(tmpdir(), "tallowbox-e2e-world-")),
    maker === null ? null : startMaker(maker),
    sponsor === null ? null : startSponsor(sponsor),
  ]);
  Object.assign(world, { browser, scratch, maker: makerServer, sponsor: sponsorServer });
  world.offline = await unreachableOrigin();
  world.origins.maker = makerServer?.origin ?? world.offline;
  if (sponsorServer) world.origins.sponsor = sponsorServer.origin;
  if (bepinex) world.env.TALLOWBOX_ROOT = await makeBepinexPackage(world.folder("tallowbox-root"));
}

async function empty(world) {
  await Promise.all([world.browser?.close(), world.maker?.stop(), world.sponsor?.stop()]);
  if (world.scratch) await rm(world.scratch, { recursive: true, force: true });
}

/**
 * Registers the file's before and after hooks and answers the world they fill in. `maker`: the
 * maker stand-in's mode, or null for an origin where nothing listens; `sponsor`: the sponsor
 * stand-in's mode, or null for none; `bepinex`: every test host finds the local BepInEx package.
 */
export function browserWorld(options = {}) {
  const world = emptyWorld();
  before(() => fill(world, options));
  after(() => empty(world));
  return world;
}

/**
 * The same world for a script outside the test runner (bench/config_editor.mjs), made at once;
 * `close()` removes it.
 * @public (its user is outside the page's folder, where knip does not look)
 */
export async function openWorld(options = {}) {
  const world = emptyWorld();
  world.close = () => empty(world);
  try {
    await fill(world, options);
  } catch (error) {
    await empty(world);
    throw error;
  }
  return world;
}
