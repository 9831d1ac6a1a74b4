// Draws the page's fixed-name art (brand, game pictures, Valheim profile
// templates, built-in listing art) as SVG and rasterises it into
// frontend/public. The output is committed; the build never runs this.
//
//   node tools/make_art.mjs [--src DIR]
//   ART_ONLY=REGEX node tools/make_art.mjs    redraws only matching paths
//
// Needs Node 20, playwright-core from frontend/node_modules and Debian's
// `chromium` package (/usr/bin/chromium). --src keeps the SVG sources of the
// raster pictures in DIR (default build/art-src) for inspection.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { decodePng, encodePng } from './art/png.mjs';
import { brandFiles } from './art/brand.mjs';
import { gameFiles } from './art/games.mjs';
import { profileFiles } from './art/profiles.mjs';
import { listingFiles } from './art/listings.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const publicDir = path.join(root, 'frontend', 'public');
const srcArg = process.argv.indexOf('--src');
const srcDir = srcArg > 0 ? path.resolve(process.argv[srcArg + 1]) : path.join(root, 'build', 'art-src');

const JPEG_QUALITY = 82;
const BROWSER_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

function write(relPath, bytes) {
  const target = path.join(publicDir, relPath);
  fs.mkdirSync(path.dirname(target), { recursive: true });
  fs.writeFileSync(target, bytes);
}

async function rasterise(page, job) {
  await page.setViewportSize({ width: job.width, height: job.height });
  await page.setContent(
    `<!doctype html><html><head><style>html,body{margin:0;padding:0;background:transparent;overflow:hidden}svg{display:block}</style></head><body>${job.svg}</body></html>`,
  );
  const clip = { x: 0, y: 0, width: job.width, height: job.height };
  if (job.format === 'jpg') {
    return page.screenshot({ type: 'jpeg', quality: job.quality ?? JPEG_QUALITY, clip });
  }
  const shot = await page.screenshot({ type: 'png', omitBackground: job.alpha === true, clip });
  const image = decodePng(shot);
  if (image.width !== job.width || image.height !== job.height) {
    throw new Error(`${job.paths[0]}: rendered ${image.width}x${image.height}`);
  }
  return encodePng(image, { forceRgb: job.alpha !== true });
}

async function main() {
  const files = [...brandFiles(), ...gameFiles(), ...profileFiles(), ...listingFiles()];
  const only = process.env.ART_ONLY ? new RegExp(process.env.ART_ONLY) : null;
  const chosen = files.filter((f) => !only || f.paths.some((p) => only.test(p)));
  const rasters = chosen.filter((f) => f.format === 'jpg' || f.format === 'png');
  for (const file of chosen.filter((f) => !rasters.includes(f))) {
    for (const p of file.paths) write(p, file.text);
  }
  if (rasters.length === 0) return;

  const { chromium } = createRequire(path.join(root, 'frontend', 'package.json'))('playwright-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tallowbox-art-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: BROWSER_ARGS,
    deviceScaleFactor: 1,
  });
  try {
    const page = await browser.newPage();
    for (const job of rasters) {
      const bytes = await rasterise(page, job);
      const base = job.paths[0].replace(/^\//, '').replace(/[/.]/g, '_');
      fs.mkdirSync(srcDir, { recursive: true });
      fs.writeFileSync(path.join(srcDir, `${base}.svg`), job.svg);
      for (const p of job.paths) write(p, bytes);
      console.log(`${job.paths.join(' = ')}  ${job.width}x${job.height}  ${bytes.length} bytes`);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

await main();
