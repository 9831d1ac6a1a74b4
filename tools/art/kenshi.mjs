// The wasteland scene behind the Kenshi pictures: a low sun over mesas, a
// broken tower, wind-cut dunes and a lone wanderer in a wide hat.
import { blur, el, linear, pts, rng, rolling } from './svg.mjs';
import { mist, moon, uid } from './scenery.mjs';

const DUSK = {
  skyTop: '#130d22',
  skyMid: '#3a2150',
  skyLow: '#a0506a',
  horizon: '#f0a066',
  sun: '#ffe2b0',
  farMesa: '#8a4d6a',
  midMesa: '#4f2a52',
  ruin: '#3a1f44',
  dunes: ['#3a2140', '#261630', '#170e1f'],
  rim: '#f2a46a',
  figure: '#0b0710',
};

function mesa(rand, { x, width, top, base, fill, strata }) {
  const h = base - top;
  const outline = [
    [x, base],
    [x + width * 0.05, top + h * 0.55],
    [x + width * 0.09, top + h * 0.5],
    [x + width * 0.13, top + h * 0.12],
    [x + width * 0.17, top],
  ];
  const steps = 6;
  for (let i = 1; i < steps; i += 1) {
    outline.push([x + width * (0.17 + (0.64 * i) / steps), top + rand.range(-0.03, 0.04) * h]);
  }
  outline.push(
    [x + width * 0.81, top],
    [x + width * 0.85, top + h * 0.2],
    [x + width * 0.9, top + h * 0.26],
    [x + width * 0.94, top + h * 0.6],
    [x + width, base],
  );
  const clip = uid('mesa');
  const lines = [];
  for (let i = 0; i < strata; i += 1) {
    const y = top + h * (0.18 + (0.7 * i) / strata) + rand.range(-0.02, 0.02) * h;
    lines.push(el('rect', { x: x + rand.range(0, 0.3) * width, y, width: width * rand.range(0.3, 0.7), height: Math.max(1, h * 0.012), fill: '#ffc38a', opacity: rand.range(0.05, 0.12) }));
  }
  lines.push(el('polygon', { points: pts([[x + width * 0.55, top - 5], [x + width + 5, top - 5], [x + width + 5, base + 5], [x + width * 0.7, base + 5]]), fill: '#000', opacity: 0.22 }));
  return [
    el('clipPath', { id: clip }, el('polygon', { points: pts(outline) })),
    el('polygon', { points: pts(outline), fill }),
    el('g', { 'clip-path': `url(#${clip})` }, lines.join('')),
  ].join('');
}

// A broken tower leaning slightly, with two window slits.
function ruin({ x, base, height, fill }) {
  const w = height * 0.16;
  const outline = [
    [x - w * 0.6, base],
    [x - w * 0.5, base - height * 0.82],
    [x - w * 0.2, base - height],
    [x + w * 0.05, base - height * 0.9],
    [x + w * 0.25, base - height * 0.95],
    [x + w * 0.5, base - height * 0.72],
    [x + w * 0.62, base],
  ];
  const slits = [0.5, 0.7].map((t) =>
    el('rect', { x: x - w * 0.08, y: base - height * t, width: w * 0.16, height: height * 0.08, rx: w * 0.08, fill: '#f0a066', opacity: 0.55 }),
  );
  return el('polygon', { points: pts(outline), fill }) + slits.join('');
}

// The wanderer facing right, feet at (x, base), `size` tall.
export function wanderer({ x, base, size, fill }) {
  const s = size;
  const hat = `M${x - s * 0.3},${base - s * 0.8} L${x + s * 0.02},${base - s * 1.0} L${x + s * 0.34},${base - s * 0.8} Q${x + s * 0.02},${base - s * 0.76} ${x - s * 0.3},${base - s * 0.8} Z`;
  const cloak = `M${x - s * 0.12},${base - s * 0.79} L${x + s * 0.14},${base - s * 0.79} L${x + s * 0.2},${base - s * 0.32} L${x + s * 0.04},${base - s * 0.3} L${x - s * 0.2},${base - s * 0.26} Z`;
  const legs = `M${x - s * 0.08},${base - s * 0.32} L${x - s * 0.16},${base} L${x - s * 0.08},${base} L${x},${base - s * 0.26} L${x + s * 0.1},${base} L${x + s * 0.18},${base} L${x + s * 0.1},${base - s * 0.34} Z`;
  const blade = `M${x - s * 0.18},${base - s * 0.72} L${x - s * 0.3},${base - s * 0.1}`;
  return [
    el('path', { d: blade, stroke: fill, 'stroke-width': s * 0.035, 'stroke-linecap': 'round' }),
    el('path', { d: cloak, fill }),
    el('path', { d: legs, fill }),
    el('path', { d: hat, fill }),
  ].join('');
}

// The wanderer on the crest of a dune of its own, so the feet always touch sand.
function walkerOnDune(w, h, opts, fill, p) {
  const wx = w * opts.walker.x;
  const size = h * opts.walker.size;
  const base = h * (opts.walker.y ?? opts.horizon + 0.12);
  const spread = size * 3.2;
  const d = `M${wx - spread},${base + size * 0.7} Q${wx},${base - size * 0.7} ${wx + spread},${base + size * 0.7} Z`;
  return [
    el('path', { d, fill }),
    el('path', { d: `M${wx - spread},${base + size * 0.7} Q${wx},${base - size * 0.7} ${wx + spread},${base + size * 0.7}`, fill: 'none', stroke: p.rim, 'stroke-width': Math.max(1, size * 0.025), opacity: 0.6 }),
    el('path', { d: `M${wx},${base} L${wx - size * 1.6},${base + size * 0.18} L${wx - size * 1.5},${base + size * 0.24} Z`, fill: '#000', opacity: 0.3 }),
    wanderer({ x: wx, base: base + size * 0.02, size, fill: p.figure }),
  ].join('');
}

// opts: seed, horizon (fraction), sun {x, y, r} (fractions of w, h, h),
// mesas [{x, width, top}] (fractions), ruin {x, height} or null,
// walker {x, size} or null (fractions of w, h).
export function desertScene(w, h, opts) {
  const rand = rng(opts.seed);
  const p = DUSK;
  const hy = h * opts.horizon;
  const defs = [];
  const sky = uid('dsky');
  const cloudBlur = uid('cloud');
  defs.push(
    linear(sky, [[0, p.skyTop], [0.4, p.skyMid], [0.78, p.skyLow], [1, p.horizon]]),
    blur(cloudBlur, h * 0.012),
  );
  const body = [el('rect', { width: w, height: h, fill: p.dunes[0] }), el('rect', { width: w, height: hy + 4, fill: `url(#${sky})` })];
  body.push(moon({ x: w * opts.sun.x, y: h * opts.sun.y, r: h * opts.sun.r, color: p.sun, glow: '#ffb070', glowScale: 4.5, glowOpacity: 0.55 }));
  for (let i = 0; i < 5; i += 1) {
    const y = h * rand.range(0.12, opts.horizon * 0.75);
    const cw = w * rand.range(0.25, 0.6);
    body.push(el('ellipse', {
      cx: rand.range(-0.1, 1.1) * w,
      cy: y,
      rx: cw / 2,
      ry: h * rand.range(0.006, 0.014),
      fill: i % 2 ? '#ffb38a' : '#c77a9a',
      opacity: rand.range(0.25, 0.5),
      filter: `url(#${cloudBlur})`,
    }));
  }
  for (const m of opts.mesas) {
    body.push(mesa(rand, {
      x: w * m.x,
      width: w * m.width,
      top: h * m.top,
      base: hy + 4,
      fill: m.near ? p.midMesa : p.farMesa,
      strata: m.near ? 5 : 3,
    }));
  }
  body.push(mist({ x: -w * 0.1, y: hy - h * 0.05, width: w * 1.2, height: h * 0.07, color: '#ffb38a', opacity: 0.3 }));
  if (opts.ruin) body.push(ruin({ x: w * opts.ruin.x, base: hy + h * 0.05, height: h * opts.ruin.height, fill: p.ruin }));

  const layers = [
    { y: hy + h * 0.02, amp: h * 0.02, count: 5, fill: p.dunes[0] },
    { y: hy + h * 0.1, amp: h * 0.035, count: 4, fill: p.dunes[1] },
    { y: hy + h * 0.22, amp: h * 0.05, count: 3, fill: p.dunes[2] },
  ];
  layers.forEach((layer, i) => {
    const d = rolling(rand, { x0: -w * 0.05, x1: w * 1.05, y: layer.y, amp: layer.amp, count: layer.count, floor: h + 4 });
    body.push(el('path', { d, fill: layer.fill }));
    body.push(el('path', { d, fill: 'none', stroke: p.rim, 'stroke-width': Math.max(1, h * (0.003 + i * 0.001)), opacity: 0.45 - i * 0.1 }));
    if (i === 1 && opts.walker) body.push(walkerOnDune(w, h, opts, layer.fill, p));
  });
  for (let i = 0; i < Math.round(w / 12); i += 1) {
    body.push(el('circle', { cx: rand.range(0, w), cy: rand.range(hy * 0.6, h), r: rand.range(0.4, 1.2) * Math.max(1, h / 600), fill: '#ffd0a0', opacity: rand.range(0.1, 0.35) }));
  }
  return { defs: defs.join(''), body: body.join('') };
}
