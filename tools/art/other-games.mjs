// Scenes for the two further games' wide tiles and icons: an alien frontier
// under a ringed giant, and a quiet town at night.
import { blur, el, linear, pts, ridge, rng, stars } from './svg.mjs';
import { mist, moon, uid } from './scenery.mjs';

function ringedPlanet({ x, y, r }) {
  const clip = uid('planet');
  const grad = uid('pgrad');
  const bands = [0.18, 0.34, 0.52, 0.7].map((t, i) =>
    el('rect', { x: x - r, y: y - r + 2 * r * t, width: 2 * r, height: r * (0.06 + (i % 2) * 0.05), fill: '#5a3f8f', opacity: 0.45 }),
  );
  return [
    el('radialGradient', { id: grad, cx: 0.35, cy: 0.3, r: 0.8 }, [
      el('stop', { offset: 0, 'stop-color': '#f2c7a0' }),
      el('stop', { offset: 0.55, 'stop-color': '#b07aa8' }),
      el('stop', { offset: 1, 'stop-color': '#3a2860' }),
    ]),
    el('clipPath', { id: clip }, el('circle', { cx: x, cy: y, r })),
    el('ellipse', { cx: x, cy: y, rx: r * 2.1, ry: r * 0.42, fill: 'none', stroke: '#d9c2ff', 'stroke-width': r * 0.1, opacity: 0.35, transform: `rotate(-14 ${x} ${y})` }),
    el('circle', { cx: x, cy: y, r, fill: `url(#${grad})` }),
    el('g', { 'clip-path': `url(#${clip})` }, bands.join('')),
    el('path', {
      d: `M${x - r * 2.1},${y} A${r * 2.1},${r * 0.42} 0 0 1 ${x + r * 2.1},${y}`,
      fill: 'none',
      stroke: '#efe2ff',
      'stroke-width': r * 0.1,
      opacity: 0.6,
      transform: `rotate(-14 ${x} ${y})`,
    }),
  ].join('');
}

// A landing pod falling from the upper left with a glowing trail.
function dropPod({ x, y, size, angle = 32 }) {
  const trail = uid('trail');
  const glow = uid('podglow');
  const s = size;
  return [
    el('linearGradient', { id: trail, x1: 0, y1: 0, x2: 1, y2: 0 }, [
      el('stop', { offset: 0, 'stop-color': '#ffb36b', 'stop-opacity': 0 }),
      el('stop', { offset: 1, 'stop-color': '#ffe0b0', 'stop-opacity': 0.9 }),
    ]),
    el('filter', { id: glow, x: '-100%', y: '-100%', width: '300%', height: '300%' }, el('feGaussianBlur', { stdDeviation: s * 0.5 })),
    el('g', { transform: `translate(${x} ${y}) rotate(${angle})` }, [
      el('rect', { x: -s * 14, y: -s * 0.35, width: s * 14, height: s * 0.7, rx: s * 0.35, fill: `url(#${trail})` }),
      el('circle', { cx: s * 0.2, cy: 0, r: s * 1.3, fill: '#ff9a55', opacity: 0.7, filter: `url(#${glow})` }),
      el('path', { d: `M${-s * 0.5},${-s * 0.55} L${s * 0.6},${-s * 0.45} Q${s * 1.1},0 ${s * 0.6},${s * 0.45} L${-s * 0.5},${s * 0.55} Z`, fill: '#1a1426' }),
      el('path', { d: `M${s * 0.6},${-s * 0.45} Q${s * 1.1},0 ${s * 0.6},${s * 0.45}`, fill: 'none', stroke: '#ffd08a', 'stroke-width': s * 0.16 }),
    ]),
  ].join('');
}

function spires(rand, { x0, x1, base, minH, maxH, fill, count }) {
  const out = [];
  for (let i = 0; i < count; i += 1) {
    const x = x0 + ((x1 - x0) * (i + rand.range(0.1, 0.9))) / count;
    const h = rand.range(minH, maxH);
    const wBase = h * rand.range(0.22, 0.35);
    out.push(el('polygon', {
      points: pts([
        [x - wBase / 2, base],
        [x - wBase * 0.3, base - h * 0.55],
        [x - wBase * 0.16, base - h * 0.62],
        [x - wBase * 0.08, base - h],
        [x + wBase * 0.12, base - h * 0.96],
        [x + wBase * 0.2, base - h * 0.6],
        [x + wBase * 0.34, base - h * 0.52],
        [x + wBase / 2, base],
      ]),
      fill,
    }));
  }
  return out.join('');
}

export function frontierScene(w, h, { seed }) {
  const rand = rng(seed);
  const sky = uid('fsky');
  const hy = h * 0.7;
  const defs = [linear(sky, [[0, '#120d24'], [0.45, '#3a2764'], [0.85, '#b8586a'], [1, '#f08a55']])];
  const body = [el('rect', { width: w, height: h, fill: `url(#${sky})` })];
  body.push(stars(rand, { width: w, height: h * 0.5, count: Math.round((w * h) / 3000), maxR: 1.2 }));
  body.push(ringedPlanet({ x: w * 0.72, y: h * 0.3, r: h * 0.2 }));
  body.push(dropPod({ x: w * 0.36, y: h * 0.3, size: h * 0.03 }));
  body.push(el('path', { d: ridge(rand, { x0: -10, x1: w + 10, y: hy - h * 0.1, amp: h * 0.06, floor: h }), fill: '#6b3350', opacity: 0.9 }));
  body.push(mist({ x: -w * 0.1, y: hy - h * 0.06, width: w * 1.2, height: h * 0.08, color: '#ffa070', opacity: 0.3 }));
  body.push(spires(rand, { x0: -w * 0.05, x1: w * 1.05, base: hy + h * 0.05, minH: h * 0.12, maxH: h * 0.3, fill: '#3f1f3c', count: 7 }));
  body.push(el('path', { d: ridge(rand, { x0: -10, x1: w + 10, y: hy + h * 0.06, amp: h * 0.03, floor: h + 2 }), fill: '#22142a' }));
  body.push(el('path', { d: ridge(rand, { x0: -10, x1: w + 10, y: h * 0.9, amp: h * 0.04, floor: h + 2 }), fill: '#130b18' }));
  return { defs: defs.join(''), body: body.join('') };
}

function house({ x, base, w, h, lit }) {
  const roof = h * 0.45;
  const parts = [
    el('polygon', { points: pts([[x, base], [x, base - h], [x + w / 2, base - h - roof], [x + w, base - h], [x + w, base]]), fill: '#0f0e1a' }),
    el('rect', { x: x + w * 0.7, y: base - h - roof * 0.7, width: w * 0.1, height: roof * 0.5, fill: '#0f0e1a' }),
  ];
  const windows = [[0.18, 0.35], [0.62, 0.35]];
  windows.forEach(([fx, fy], i) => {
    const on = lit === i;
    parts.push(el('rect', { x: x + w * fx, y: base - h + h * fy, width: w * 0.2, height: h * 0.25, fill: on ? '#ffcf7a' : '#1c1b2c' }));
  });
  parts.push(el('rect', { x: x + w * 0.42, y: base - h * 0.42, width: w * 0.16, height: h * 0.42, fill: '#17162a' }));
  return parts.join('');
}

function waterTower({ x, base, h }) {
  const tank = h * 0.3;
  return [
    el('path', { d: `M${x - h * 0.12},${base} L${x - h * 0.08},${base - h * 0.7} M${x + h * 0.12},${base} L${x + h * 0.08},${base - h * 0.7} M${x - h * 0.1},${base - h * 0.35} L${x + h * 0.1},${base - h * 0.35}`, stroke: '#0f0e1a', 'stroke-width': h * 0.025 }),
    el('rect', { x: x - h * 0.15, y: base - h * 0.7 - tank, width: h * 0.3, height: tank, rx: h * 0.03, fill: '#0f0e1a' }),
    el('path', { d: `M${x - h * 0.17},${base - h * 0.7 - tank} L${x},${base - h} L${x + h * 0.17},${base - h * 0.7 - tank} Z`, fill: '#0f0e1a' }),
  ].join('');
}

function shambler({ x, base, size, fill }) {
  const s = size;
  return el('path', {
    d: `M${x},${base} L${x + s * 0.05},${base - s * 0.45} L${x - s * 0.02},${base - s * 0.82} Q${x + s * 0.04},${base - s * 1.02} ${x + s * 0.14},${base - s * 0.9} L${x + s * 0.42},${base - s * 0.72} L${x + s * 0.4},${base - s * 0.66} L${x + s * 0.14},${base - s * 0.7} L${x + s * 0.16},${base - s * 0.45} L${x + s * 0.22},${base} L${x + s * 0.14},${base} L${x + s * 0.08},${base - s * 0.3} L${x + s * 0.08},${base} Z`,
    fill,
  });
}

export function townScene(w, h, { seed }) {
  const rand = rng(seed);
  const sky = uid('tsky');
  const fogBlur = uid('fog');
  const base = h * 0.78;
  const defs = [
    linear(sky, [[0, '#0b0c16'], [0.5, '#1f1c3a'], [1, '#3f5654']]),
    blur(fogBlur, h * 0.03),
  ];
  const body = [el('rect', { width: w, height: h, fill: `url(#${sky})` })];
  body.push(stars(rand, { width: w, height: h * 0.5, count: Math.round((w * h) / 4000), maxR: 1 }));
  body.push(moon({ x: w * 0.8, y: h * 0.2, r: h * 0.07, color: '#e6edc0', glow: '#b7d98a', glowOpacity: 0.3 }));
  body.push(el('path', { d: ridge(rand, { x0: -10, x1: w + 10, y: base - h * 0.18, amp: h * 0.03, floor: base }), fill: '#1a2030', opacity: 0.8 }));
  body.push(waterTower({ x: w * 0.86, base, h: h * 0.5 }));
  const lots = [[0.02, 0.16, 0.2, -1], [0.2, 0.14, 0.16, 1], [0.37, 0.18, 0.22, -1], [0.58, 0.15, 0.18, 0], [0.75, 0.12, 0.15, -1]];
  for (const [fx, fw, fh, lit] of lots) body.push(house({ x: w * fx, base, w: w * fw, h: h * fh, lit }));
  // A power line sagging between poles.
  body.push(el('path', { d: `M0,${h * 0.34} Q${w * 0.25},${h * 0.4} ${w * 0.5},${h * 0.33} Q${w * 0.75},${h * 0.4} ${w},${h * 0.34}`, fill: 'none', stroke: '#07070d', 'stroke-width': 1.2 }));
  body.push(el('rect', { x: w * 0.5 - 2, y: h * 0.31, width: 4, height: base - h * 0.31, fill: '#07070d' }));
  body.push(el('rect', { x: 0, y: base, width: w, height: h - base, fill: '#0a0b12' }));
  body.push(el('rect', { x: -w * 0.1, y: base - h * 0.08, width: w * 1.2, height: h * 0.14, fill: '#9fd08a', opacity: 0.14, filter: `url(#${fogBlur})` }));
  const fence = [];
  for (let x = 0; x < w; x += h * 0.035) {
    fence.push(el('path', { d: `M${x},${h} L${x},${h * 0.86} L${x + h * 0.008},${h * 0.85} L${x + h * 0.016},${h * 0.86} L${x + h * 0.016},${h} Z`, fill: '#06060b' }));
  }
  fence.push(el('rect', { x: 0, y: h * 0.9, width: w, height: h * 0.012, fill: '#06060b' }));
  body.push(shambler({ x: w * 0.3, base: base + h * 0.04, size: h * 0.14, fill: '#06060b' }));
  body.push(shambler({ x: w * 0.42, base: base + h * 0.05, size: h * 0.12, fill: '#06060b' }));
  body.push(fence.join(''));
  return { defs: defs.join(''), body: body.join('') };
}
