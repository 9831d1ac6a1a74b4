// The northern scene behind the Valheim pictures: a fjord at night under an
// aurora, snow peaks, spruce shores and a longship on the water.
import { aurora, blur, el, forest, linear, longship, ridge, rng, ripples, stars } from './svg.mjs';
import { mist, moon, peak, uid } from './scenery.mjs';

export const NORTH = {
  skyTop: '#0c0a1c',
  skyMid: '#1e1745',
  skyLow: '#3d3180',
  horizon: '#6f5fc4',
  farRange: '#3a3176',
  rock: '#2b2460',
  shade: '#120e2e',
  snow: '#cfc8ff',
  midRange: '#1b1640',
  forestFar: '#15112f',
  forestNear: '#0b0918',
  water: '#1a1440',
  waterDeep: '#07060f',
  hull: '#08070f',
};

// opts: seed, horizon (fraction of height), peaks [{x, top, halfW}] in
// fractions of width/height, ship {x, len} in fractions (or null),
// moon {x, y, r} in fractions of width/height/height, auroraStrength.
export function northScene(w, h, opts) {
  const rand = rng(opts.seed);
  const p = { ...NORTH, ...(opts.palette ?? {}) };
  const hy = h * opts.horizon;
  const defs = [];
  const sky = uid('sky');
  const water = uid('water');
  const auroraBlur = uid('aur');
  const reflectBlur = uid('refl');
  const land = uid('land');
  defs.push(
    linear(sky, [[0, p.skyTop], [0.45, p.skyMid], [0.85, p.skyLow], [1, p.horizon]]),
    linear(water, [[0, p.water], [1, p.waterDeep]]),
    blur(auroraBlur, h * 0.035),
    blur(reflectBlur, h * 0.006),
  );
  const body = [];
  body.push(el('rect', { width: w, height: hy + 2, fill: `url(#${sky})` }));
  body.push(stars(rand, { width: w, height: hy * 0.8, count: Math.round((w * hy) / 2600), maxR: Math.max(1.2, h / 500) }));
  if (opts.auroraStrength !== 0) {
    body.push(
      el('g', { opacity: opts.auroraStrength ?? 1 }, aurora(rand, {
        width: w,
        top: h * 0.04,
        height: hy * 0.55,
        colors: ['#58d6c2', '#8f7bff', '#6fe3b8', '#b18cff'],
        bands: 4,
        blurId: auroraBlur,
      })),
    );
  }
  if (opts.moon) body.push(moon({ x: w * opts.moon.x, y: h * opts.moon.y, r: h * opts.moon.r }));

  const landParts = [];
  landParts.push(
    el('path', {
      d: ridge(rand, { x0: -20, x1: w + 20, y: hy - h * 0.12, amp: h * 0.08, floor: hy + 2 }),
      fill: p.farRange,
      opacity: 0.85,
    }),
  );
  for (const pk of opts.peaks) {
    landParts.push(
      peak(rand, {
        cx: w * pk.x,
        base: hy + 2,
        top: h * pk.top,
        halfW: w * pk.halfW,
        rock: p.rock,
        shade: p.shade,
        snow: p.snow,
        light: pk.light ?? -1,
      }),
    );
  }
  const haze = uid('haze');
  defs.push(linear(haze, [[0, p.horizon, 0], [1, p.horizon, 0.55]]));
  landParts.push(el('rect', { x: -20, y: hy - h * 0.22, width: w + 40, height: h * 0.22 + 2, fill: `url(#${haze})` }));
  landParts.push(mist({ x: -w * 0.1, y: hy - h * 0.07, width: w * 1.2, height: h * 0.06, opacity: 0.18 }));
  landParts.push(
    el('path', {
      d: ridge(rand, { x0: -20, x1: w + 20, y: hy - h * 0.035, amp: h * 0.025, floor: hy + 2 }),
      fill: p.midRange,
    }),
  );
  landParts.push(forest(rand, { x0: -20, x1: w + 20, base: hy, minH: h * 0.025, maxH: h * 0.05, fill: p.forestFar, density: 0.9 }));
  body.push(el('g', { id: land }, landParts.join('')));

  // Water with a blurred mirror of the land and the moon's path.
  body.push(el('rect', { y: hy, width: w, height: h - hy, fill: `url(#${water})` }));
  const below = uid('below');
  defs.push(el('clipPath', { id: below }, el('rect', { y: hy, width: w, height: h - hy })));
  body.push(
    el('g', { 'clip-path': `url(#${below})` }, el('g', { opacity: 0.32, filter: `url(#${reflectBlur})` }, el('use', { href: `#${land}`, transform: `translate(0 ${2 * hy}) scale(1 -1)` }))),
  );
  if (opts.moon) {
    body.push(ripples(rand, {
      x0: w * opts.moon.x - h * 0.04,
      x1: w * opts.moon.x + h * 0.04,
      y0: hy + h * 0.01,
      y1: h,
      color: '#d9d2ff',
      count: Math.round((h - hy) / 6),
      maxW: h * 0.09,
      opacity: 0.5,
    }));
  }
  body.push(ripples(rand, { x0: 0, x1: w, y0: hy + 2, y1: h, color: '#8f7bff', count: Math.round(w / 18), maxW: h * 0.12, opacity: 0.22 }));

  if (opts.ship) {
    const sx = w * opts.ship.x;
    const sy = h * (opts.ship.y ?? opts.horizon + 0.09);
    const len = h * opts.ship.len;
    const ship = longship({ x: sx, y: sy, len, hull: p.hull, sail: ['#d8d0ff', '#7557ff'], shield: ['#b9aaff', '#5a43d6'] });
    body.push(el('g', { opacity: 0.3, filter: `url(#${reflectBlur})` }, el('g', { transform: `translate(0 ${2 * sy}) scale(1 -1)` }, ship)));
    body.push(ship);
    body.push(el('path', {
      d: `M${sx - len * 0.55},${sy + 1} Q${sx},${sy + len * 0.02} ${sx + len * 0.6},${sy + 1}`,
      stroke: '#b9aaff',
      'stroke-width': Math.max(1, len * 0.008),
      fill: 'none',
      opacity: 0.5,
    }));
  }
  if (opts.shores !== false) {
    const near = p.forestNear;
    const sideH = h * (opts.shoreHeight ?? 0.22);
    body.push(forest(rand, {
      x0: -w * 0.02,
      x1: w * (opts.shoreLeft ?? 0.16),
      base: h * 1.02,
      minH: sideH * 0.6,
      maxH: sideH,
      fill: near,
      density: 1.4,
      slope: (x) => (x / (w * (opts.shoreLeft ?? 0.16))) ** 2 * sideH * 0.5,
    }));
    body.push(forest(rand, {
      x0: w * (1 - (opts.shoreRight ?? 0.14)),
      x1: w * 1.02,
      base: h * 1.02,
      minH: sideH * 0.6,
      maxH: sideH * 1.1,
      fill: near,
      density: 1.4,
      slope: (x) => ((w - x) / (w * (opts.shoreRight ?? 0.14))) ** 2 * sideH * 0.5,
    }));
  }
  return { defs: defs.join(''), body: body.join('') };
}
