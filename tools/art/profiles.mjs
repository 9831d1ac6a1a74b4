// The six template pictures a Valheim profile can take, in template order.
// Square, opaque, with the subject in the middle so a round crop still works.
import { blur, el, forest, linear, longship, pts, ridge, rng, ripples, svgDoc } from './svg.mjs';
import { flames, mist, moon, resetIds, uid } from './scenery.mjs';
import { northScene } from './valheim.mjs';

const SIZE = 512;

function burningLongship(w, h) {
  const scene = northScene(w, h, {
    seed: 101,
    horizon: 0.56,
    peaks: [{ x: 0.2, top: 0.3, halfW: 0.3, light: 1 }, { x: 0.82, top: 0.26, halfW: 0.32 }],
    moon: null,
    ship: null,
    auroraStrength: 0.35,
    shores: false,
    palette: { skyLow: '#402a6a', horizon: '#8a4a6a', snow: '#b8a8e8' },
  });
  const rand = rng(102);
  const sx = w * 0.5;
  const sy = h * 0.76;
  const len = w * 0.78;
  const ship = longship({ x: sx, y: sy, len, hull: '#07060c', sail: ['#07060c', '#07060c'], shield: ['#3b2a40', '#5a3a3a'], rig: 'bare' });
  const glow = uid('glowwater');
  const sparks = Array.from({ length: 40 }, () =>
    el('circle', { cx: sx + rand.range(-0.25, 0.25) * len, cy: sy - rand.range(0.2, 0.75) * len, r: rand.range(0.8, 2.2), fill: '#ffd08a', opacity: rand.range(0.4, 1) }),
  );
  return {
    defs: scene.defs + blur(glow, 18),
    body: [
      scene.body,
      el('ellipse', { cx: sx, cy: sy + h * 0.08, rx: len * 0.45, ry: h * 0.1, fill: '#ff7a3d', opacity: 0.3, filter: `url(#${glow})` }),
      ripples(rand, { x0: sx - len * 0.35, x1: sx + len * 0.35, y0: sy + 4, y1: h, color: '#ffb36b', count: 70, maxW: 60, opacity: 0.6 }),
      flames(rand, { x: sx, base: sy - len * 0.1, width: len * 0.5, height: len * 0.5, count: 14 }),
      ship,
      flames(rand, { x: sx + len * 0.05, base: sy - len * 0.1, width: len * 0.3, height: len * 0.28, count: 8 }),
      sparks.join(''),
    ].join(''),
  };
}

// Layers of spruce from far to near; `rays` draws light falling from the sun.
function woodland(w, h, { seed, sky, layers, rays, fog, sun }) {
  const rand = rng(seed);
  const skyId = uid('wsky');
  const rayBlur = uid('rays');
  const body = [el('rect', { width: w, height: h, fill: `url(#${skyId})` })];
  if (sun) body.push(moon({ x: w * sun.x, y: h * sun.y, r: h * sun.r, color: sun.color, glow: sun.glow, glowScale: 6, glowOpacity: 0.6 }));
  const drawRays = () => {
    for (let i = 0; i < 7; i += 1) {
      const x = w * (0.1 + i * 0.14) + rand.range(-20, 20);
      body.push(el('polygon', {
        points: pts([[w * sun.x - 8, h * sun.y], [w * sun.x + 8, h * sun.y], [x + 40, h], [x - 40, h]]),
        fill: '#fff3c8',
        opacity: rand.range(0.12, 0.24),
        filter: `url(#${rayBlur})`,
      }));
    }
  };
  layers.forEach((layer, i) => {
    body.push(forest(rand, {
      x0: -20,
      x1: w + 20,
      base: h * layer.base,
      minH: h * layer.minH,
      maxH: h * layer.maxH,
      fill: layer.fill,
      density: layer.density ?? 1,
    }));
    if (rays && i === 1) drawRays();
    if (fog && i < layers.length - 1) {
      body.push(mist({ x: -w * 0.2, y: h * (layer.base - 0.08), width: w * 1.4, height: h * 0.12, color: fog, opacity: 0.45 }));
    }
  });
  return {
    defs: linear(skyId, sky) + blur(rayBlur, 10),
    body: body.join(''),
  };
}

const sunlitForest = (w, h) =>
  woodland(w, h, {
    seed: 201,
    sky: [[0, '#6a4a9a'], [0.45, '#e89a7a'], [0.8, '#ffd49a'], [1, '#ffe8b8']],
    sun: { x: 0.5, y: 0.34, r: 0.08, color: '#fff6d8', glow: '#ffd07a' },
    rays: true,
    layers: [
      { base: 0.66, minH: 0.14, maxH: 0.24, fill: '#b07a8a', density: 1.1 },
      { base: 0.78, minH: 0.22, maxH: 0.36, fill: '#6e4672' },
      { base: 0.9, minH: 0.3, maxH: 0.5, fill: '#3a2246' },
      { base: 1.02, minH: 0.4, maxH: 0.7, fill: '#1a0f24', density: 0.7 },
    ],
  });

const mistForest = (w, h) =>
  woodland(w, h, {
    seed: 301,
    sky: [[0, '#4a4478'], [0.6, '#a59cc8'], [1, '#d6d0ec']],
    fog: '#e4defa',
    layers: [
      { base: 0.52, minH: 0.12, maxH: 0.2, fill: '#9a90c2', density: 1.2 },
      { base: 0.64, minH: 0.18, maxH: 0.28, fill: '#7a6fa8', density: 1.1 },
      { base: 0.77, minH: 0.24, maxH: 0.38, fill: '#4f4580' },
      { base: 0.9, minH: 0.32, maxH: 0.5, fill: '#2a2450' },
      { base: 1.03, minH: 0.45, maxH: 0.72, fill: '#120f26', density: 0.7 },
    ],
  });

const snowPeak = (w, h) =>
  northScene(w, h, {
    seed: 401,
    horizon: 0.8,
    peaks: [
      { x: 0.5, top: 0.16, halfW: 0.62 },
      { x: 0.08, top: 0.5, halfW: 0.3, light: 1 },
      { x: 0.95, top: 0.46, halfW: 0.3 },
    ],
    moon: { x: 0.82, y: 0.12, r: 0.04 },
    ship: null,
    shores: false,
  });

function rowboat({ x, y, len, fill }) {
  const s = len;
  return [
    el('path', { d: `M${x - s / 2},${y - s * 0.12} L${x + s / 2},${y - s * 0.12} Q${x + s * 0.42},${y} ${x + s * 0.28},${y} L${x - s * 0.34},${y} Q${x - s * 0.46},${y} ${x - s / 2},${y - s * 0.12} Z`, fill }),
    el('path', { d: `M${x - s * 0.05},${y - s * 0.12} L${x - s * 0.02},${y - s * 0.38} L${x + s * 0.1},${y - s * 0.38} L${x + s * 0.12},${y - s * 0.12} Z`, fill }),
    el('circle', { cx: x + s * 0.04, cy: y - s * 0.45, r: s * 0.06, fill }),
    el('line', { x1: x - s * 0.25, y1: y - s * 0.3, x2: x + s * 0.35, y2: y + s * 0.08, stroke: fill, 'stroke-width': s * 0.025 }),
  ].join('');
}

function lakeBoat(w, h) {
  const scene = northScene(w, h, {
    seed: 501,
    horizon: 0.58,
    peaks: [
      { x: 0.3, top: 0.26, halfW: 0.34, light: 1 },
      { x: 0.78, top: 0.32, halfW: 0.3 },
    ],
    moon: { x: 0.62, y: 0.4, r: 0.06 },
    ship: null,
    auroraStrength: 0,
    shores: true,
    shoreHeight: 0.3,
    palette: {
      skyTop: '#2a2458',
      skyMid: '#6a4c8e',
      skyLow: '#d08aa0',
      horizon: '#ffc8a8',
      farRange: '#8a6aa0',
      rock: '#6a4f90',
      shade: '#2a1f50',
      snow: '#ffe2e8',
      midRange: '#4a3a70',
      forestFar: '#3a2c5c',
      forestNear: '#171230',
      water: '#7a5a98',
      waterDeep: '#241c44',
    },
  });
  const bx = w * 0.48;
  const by = h * 0.76;
  const boat = rowboat({ x: bx, y: by, len: w * 0.22, fill: '#120e22' });
  const refl = uid('boatrefl');
  return {
    defs: scene.defs + blur(refl, 2),
    body: [
      scene.body,
      el('g', { opacity: 0.35, filter: `url(#${refl})` }, el('g', { transform: `translate(0 ${2 * by}) scale(1 -1)` }, boat)),
      boat,
      el('ellipse', { cx: bx, cy: by + 2, rx: w * 0.2, ry: 3, fill: 'none', stroke: '#ffd8c0', 'stroke-width': 1.2, opacity: 0.5 }),
      el('ellipse', { cx: bx, cy: by + 4, rx: w * 0.3, ry: 6, fill: 'none', stroke: '#ffd8c0', 'stroke-width': 1, opacity: 0.25 }),
    ].join(''),
  };
}

function beachedLongship(w, h) {
  const rand = rng(601);
  const sky = uid('bsky');
  const sea = uid('sea');
  const sand = uid('sand');
  const hy = h * 0.5;
  const shore = `M0,${h * 0.7} C${w * 0.3},${h * 0.64} ${w * 0.6},${h * 0.72} ${w},${h * 0.62} L${w},${h} L0,${h} Z`;
  const foam = [0, 1, 2].map((i) =>
    el('path', {
      d: `M0,${h * (0.69 - i * 0.045)} C${w * 0.3},${h * (0.63 - i * 0.045)} ${w * 0.6},${h * (0.71 - i * 0.045)} ${w},${h * (0.61 - i * 0.045)}`,
      fill: 'none',
      stroke: '#e8e0ff',
      'stroke-width': 3 - i,
      opacity: 0.55 - i * 0.15,
    }),
  );
  const rocks = [[0.08, 0.9, 0.09], [0.18, 0.93, 0.05], [0.9, 0.8, 0.08]].map(([fx, fy, fr]) =>
    el('path', { d: `M${w * (fx - fr)},${h * fy} Q${w * (fx - fr * 0.8)},${h * (fy - fr * 1.2)} ${w * fx},${h * (fy - fr * 1.1)} Q${w * (fx + fr * 0.9)},${h * (fy - fr)} ${w * (fx + fr)},${h * fy} Z`, fill: '#1a1428' }),
  );
  const ship = longship({ x: w * 0.52, y: h * 0.84, len: w * 0.74, hull: '#120d1e', sail: ['#d8d0ff', '#7557ff'], shield: ['#c9bfff', '#6a52e0'], rig: 'furled' });
  return {
    defs: [
      linear(sky, [[0, '#1c1640'], [0.55, '#5a3f86'], [0.9, '#c07a9a'], [1, '#f0b0a0']]),
      linear(sea, [[0, '#8a6aa8'], [1, '#2c2250']]),
      linear(sand, [[0, '#8a6a70'], [0.3, '#5a4458'], [1, '#21182c']]),
    ].join(''),
    body: [
      el('rect', { width: w, height: hy + 2, fill: `url(#${sky})` }),
      moon({ x: w * 0.3, y: h * 0.36, r: h * 0.07, color: '#ffe6d8', glow: '#ffb0a0', glowOpacity: 0.5 }),
      el('path', { d: ridge(rand, { x0: -10, x1: w * 0.45, y: hy - h * 0.06, amp: h * 0.04, floor: hy + 2 }), fill: '#3a2c5c' }),
      el('path', { d: ridge(rand, { x0: w * 0.6, x1: w + 10, y: hy - h * 0.1, amp: h * 0.05, floor: hy + 2 }), fill: '#2e2450' }),
      el('rect', { y: hy, width: w, height: h - hy, fill: `url(#${sea})` }),
      ripples(rand, { x0: w * 0.2, x1: w * 0.4, y0: hy + 4, y1: h * 0.65, color: '#ffe0d0', count: 30, maxW: 50, opacity: 0.5 }),
      foam.join(''),
      el('path', { d: shore, fill: `url(#${sand})` }),
      el('ellipse', { cx: w * 0.52, cy: h * 0.845, rx: w * 0.36, ry: h * 0.02, fill: '#120d1e', opacity: 0.5 }),
      el('g', { transform: `rotate(-4 ${w * 0.52} ${h * 0.84})` }, ship),
      rocks.join(''),
    ].join(''),
  };
}

const TEMPLATES = [
  ['burning-longship', burningLongship],
  ['sunlit-forest', sunlitForest],
  ['mist-forest', mistForest],
  ['snow-peak', snowPeak],
  ['lake-boat', lakeBoat],
  ['beached-longship', beachedLongship],
];

export function profileFiles() {
  return TEMPLATES.map(([name, draw]) => {
    resetIds();
    const { defs, body } = draw(SIZE, SIZE);
    return {
      paths: [`/assets/profile-icons/${name}.png`],
      width: SIZE,
      height: SIZE,
      format: 'png',
      svg: svgDoc(SIZE, SIZE, [el('defs', {}, defs), body]),
    };
  });
}
