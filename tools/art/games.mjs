// Game pictures: icons, capsules, heroes, logos and the wide tiles. Each is
// our own drawing and our own lettering of the game's name.
import { el, linear, svgDoc } from './svg.mjs';
import { lettering } from './lettering.mjs';
import { resetIds, uid } from './scenery.mjs';
import { northScene } from './valheim.mjs';
import { desertScene } from './kenshi.mjs';
import { frontierScene, townScene } from './other-games.mjs';

function picture(paths, width, height, format, draw, extra = {}) {
  resetIds();
  const { defs = '', body } = draw(width, height);
  return { paths, width, height, format, svg: svgDoc(width, height, [el('defs', {}, defs), body]), ...extra };
}

// A shade that darkens the lower part of a picture so lettering stays legible.
function shade(w, h, from, color = '#07060f', strength = 0.85) {
  const id = uid('shade');
  return {
    defs: linear(id, [[0, color, 0], [1, color, strength]]),
    body: el('rect', { y: h * from, width: w, height: h * (1 - from), fill: `url(#${id})` }),
  };
}

// Chiselled northern lettering: dark cut, frosted face, bright upper edge.
export function northLettering(text, { cx, y, size, tracking = 2.6 }) {
  const face = uid('face');
  const defs = linear(face, [[0, '#ffffff'], [0.5, '#d9d2ff'], [1, '#8f7bff']], { x1: 0, y1: y, x2: 0, y2: y + size });
  const grad = defs.replace('<linearGradient', '<linearGradient gradientUnits="userSpaceOnUse"');
  const { svg, width } = lettering(text, {
    cx,
    y,
    size,
    tracking,
    layers: [
      { stroke: '#05040b', width: 2.9, opacity: 0.55, dy: 0.35 },
      { stroke: '#0b0918', width: 2.5 },
      { stroke: `url(#${face})`, width: 1.55 },
      { stroke: '#ffffff', width: 0.3, opacity: 0.35, dy: -0.35 },
    ],
  });
  return { defs: grad, svg, width };
}

function rule(cx, y, halfGap, length, color) {
  const out = [];
  for (const dir of [-1, 1]) {
    const a = cx + dir * halfGap;
    const b = cx + dir * (halfGap + length);
    out.push(el('line', { x1: a, y1: y, x2: b, y2: y, stroke: color, 'stroke-width': 2, 'stroke-linecap': 'round' }));
    const d = cx + dir * (halfGap + length + 9);
    out.push(el('path', { d: `M${d - 6},${y} L${d},${y - 6} L${d + 6},${y} L${d},${y + 6} Z`, fill: color }));
  }
  return out.join('');
}

const VALHEIM = {
  capsule: (w, h) => {
    const scene = northScene(w, h, {
      seed: 11,
      horizon: 0.6,
      peaks: [
        { x: 0.5, top: 0.2, halfW: 0.55 },
        { x: 0.12, top: 0.38, halfW: 0.3, light: 1 },
        { x: 0.9, top: 0.34, halfW: 0.32 },
      ],
      moon: { x: 0.76, y: 0.12, r: 0.035 },
      ship: { x: 0.42, len: 0.3, y: 0.71 },
      shoreHeight: 0.2,
    });
    const s = shade(w, h, 0.7, '#07060f', 0.92);
    const word = northLettering('VALHEIM', { cx: w / 2, y: h * 0.84, size: h * 0.055, tracking: 2.4 });
    return {
      defs: scene.defs + s.defs + word.defs,
      body: scene.body + s.body + word.svg + rule(w / 2, h * 0.94, word.width * 0.08, word.width * 0.3, '#8f7bff'),
    };
  },
  hero: (w, h) =>
    northScene(w, h, {
      seed: 23,
      horizon: 0.66,
      peaks: [
        { x: 0.58, top: 0.12, halfW: 0.2 },
        { x: 0.38, top: 0.3, halfW: 0.16, light: 1 },
        { x: 0.8, top: 0.26, halfW: 0.16 },
        { x: 0.15, top: 0.36, halfW: 0.14 },
        { x: 0.95, top: 0.4, halfW: 0.1 },
      ],
      moon: { x: 0.7, y: 0.16, r: 0.04 },
      ship: { x: 0.64, len: 0.2, y: 0.8 },
      shoreHeight: 0.34,
      shoreLeft: 0.12,
      shoreRight: 0.1,
    }),
  wide: (w, h) => {
    const scene = northScene(w, h, {
      seed: 37,
      horizon: 0.64,
      peaks: [
        { x: 0.62, top: 0.16, halfW: 0.28 },
        { x: 0.3, top: 0.32, halfW: 0.22, light: 1 },
        { x: 0.95, top: 0.36, halfW: 0.18 },
      ],
      moon: { x: 0.22, y: 0.16, r: 0.045 },
      ship: { x: 0.84, len: 0.2, y: 0.74 },
      shoreHeight: 0.3,
      shoreRight: 0.06,
    });
    const s = shade(w, h, 0.55, '#07060f', 0.8);
    const word = northLettering('VALHEIM', { cx: w / 2, y: h * 0.72, size: h * 0.13, tracking: 2.4 });
    return { defs: scene.defs + s.defs + word.defs, body: scene.body + s.body + word.svg };
  },
  logo: (w, h) => {
    const word = northLettering('VALHEIM', { cx: w / 2, y: h * 0.22, size: h * 0.42, tracking: 2.2 });
    const glow = uid('glow');
    return {
      defs:
        word.defs +
        el('filter', { id: glow, x: '-20%', y: '-50%', width: '140%', height: '200%' }, el('feGaussianBlur', { stdDeviation: 14 })),
      body:
        el('ellipse', { cx: w / 2, cy: h * 0.43, rx: word.width * 0.5, ry: h * 0.26, fill: '#7557ff', opacity: 0.28, filter: `url(#${glow})` }) +
        word.svg +
        rule(w / 2, h * 0.86, word.width * 0.12, word.width * 0.26, '#a18cff'),
    };
  },
};


// Weathered amber lettering for the wasteland pictures.
function duskLettering(text, { cx, y, size, tracking = 3 }) {
  const face = uid('face');
  const grad = linear(face, [[0, '#fff1d6'], [0.55, '#ffc27a'], [1, '#d9744a']], { x1: 0, y1: y, x2: 0, y2: y + size })
    .replace('<linearGradient', '<linearGradient gradientUnits="userSpaceOnUse"');
  const { svg, width } = lettering(text, {
    cx,
    y,
    size,
    tracking,
    join: 'bevel',
    cap: 'butt',
    layers: [
      { stroke: '#0b0710', width: 3.1, opacity: 0.5, dy: 0.4 },
      { stroke: '#1a0f1e', width: 2.7 },
      { stroke: `url(#${face})`, width: 1.8 },
    ],
  });
  return { defs: grad, svg, width };
}

const KENSHI_WIDE = {
  seed: 71,
  horizon: 0.6,
  sun: { x: 0.3, y: 0.46, r: 0.13 },
  mesas: [
    { x: 0.02, width: 0.24, top: 0.4 },
    { x: 0.56, width: 0.3, top: 0.36 },
    { x: -0.1, width: 0.2, top: 0.48, near: true },
    { x: 0.78, width: 0.32, top: 0.44, near: true },
  ],
  ruin: { x: 0.48, height: 0.3 },
  walker: { x: 0.72, size: 0.14, y: 0.71 },
};

const KENSHI = {
  capsule: (w, h) => {
    const scene = desertScene(w, h, {
      seed: 61,
      horizon: 0.58,
      sun: { x: 0.5, y: 0.38, r: 0.1 },
      mesas: [
        { x: -0.05, width: 0.5, top: 0.36 },
        { x: 0.6, width: 0.5, top: 0.4 },
        { x: 0.7, width: 0.5, top: 0.47, near: true },
      ],
      ruin: { x: 0.3, height: 0.24 },
      walker: { x: 0.56, size: 0.11, y: 0.7 },
    });
    const s = shade(w, h, 0.72, '#0b0710', 0.9);
    const word = duskLettering('KENSHI', { cx: w / 2, y: h * 0.84, size: h * 0.058 });
    return { defs: scene.defs + s.defs + word.defs, body: scene.body + s.body + word.svg };
  },
  hero: (w, h) =>
    desertScene(w, h, {
      seed: 67,
      horizon: 0.62,
      sun: { x: 0.62, y: 0.5, r: 0.12 },
      mesas: [
        { x: 0.05, width: 0.2, top: 0.38 },
        { x: 0.34, width: 0.16, top: 0.46 },
        { x: 0.74, width: 0.22, top: 0.34 },
        { x: 0.86, width: 0.2, top: 0.46, near: true },
        { x: -0.04, width: 0.12, top: 0.5, near: true },
      ],
      ruin: { x: 0.56, height: 0.26 },
      walker: { x: 0.7, size: 0.12, y: 0.78 },
    }),
  wide: (w, h) => {
    const scene = desertScene(w, h, KENSHI_WIDE);
    const s = shade(w, h, 0.5, '#0b0710', 0.82);
    const word = duskLettering('KENSHI', { cx: w * 0.5, y: h * 0.74, size: h * 0.13 });
    return { defs: scene.defs + s.defs + word.defs, body: scene.body + s.body + word.svg };
  },
};

function plainLettering(text, { cx, y, size, tracking, top, bottom, outline }) {
  const face = uid('face');
  const grad = linear(face, [[0, top], [1, bottom]], { x1: 0, y1: y, x2: 0, y2: y + size })
    .replace('<linearGradient', '<linearGradient gradientUnits="userSpaceOnUse"');
  const { svg, width } = lettering(text, {
    cx,
    y,
    size,
    tracking,
    join: 'bevel',
    cap: 'square',
    layers: [
      { stroke: outline, width: 2.6 },
      { stroke: `url(#${face})`, width: 1.3 },
    ],
  });
  return { defs: grad, svg, width };
}

const OTHERS = {
  icarus: (w, h) => {
    const scene = frontierScene(w, h, { seed: 91 });
    const s = shade(w, h, 0.55, '#0b0710', 0.75);
    const word = plainLettering('ICARUS', { cx: w / 2, y: h * 0.76, size: h * 0.1, tracking: 4.5, top: '#ffffff', bottom: '#ffc08a', outline: '#150c1c' });
    return { defs: scene.defs + s.defs + word.defs, body: scene.body + s.body + word.svg };
  },
  zomboid: (w, h) => {
    const scene = townScene(w, h, { seed: 97 });
    const s = shade(w, h, 0.5, '#050509', 0.7);
    const small = plainLettering('PROJECT', { cx: w / 2, y: h * 0.62, size: h * 0.06, tracking: 4, top: '#e8eed8', bottom: '#b9c9a0', outline: '#07070c' });
    const word = plainLettering('ZOMBOID', { cx: w / 2, y: h * 0.72, size: h * 0.14, tracking: 2.2, top: '#f1f5e6', bottom: '#9fc08a', outline: '#07070c' });
    return { defs: scene.defs + s.defs + small.defs + word.defs, body: scene.body + s.body + small.svg + word.svg };
  },
};

// The 32-pixel icons are drawn for their size: few, bold shapes.
const ICONS = {
  valheim: () => {
    const sky = uid('isky');
    const glow = uid('iglow');
    return {
      defs: linear(sky, [[0, '#120e2c'], [1, '#3d3184']]) + el('filter', { id: glow }, el('feGaussianBlur', { stdDeviation: 1.6 })),
      body: [
        el('rect', { width: 32, height: 32, fill: `url(#${sky})` }),
        el('path', { d: 'M-2,9 Q10,3 18,8 T34,5', fill: 'none', stroke: '#58d6c2', 'stroke-width': 3, opacity: 0.6, filter: `url(#${glow})` }),
        el('circle', { cx: 25, cy: 6.5, r: 2.6, fill: '#ece8ff' }),
        el('polygon', { points: '18,26 25,15 32,26', fill: '#2a2266' }),
        el('polygon', { points: '2,26 14,6 27,26', fill: '#6152c0' }),
        el('polygon', { points: '14,6 27,26 17,26 15.5,16', fill: '#2f2670' }),
        el('polygon', { points: '14,6 17.9,12.5 16,11.4 14.4,13.4 12.3,11.6 10.1,13.2', fill: '#f1eeff' }),
        el('rect', { y: 25.5, width: 32, height: 6.5, fill: '#0d0a20' }),
        el('rect', { x: 9, y: 27.5, width: 10, height: 1, fill: '#8f7bff', opacity: 0.6 }),
        el('rect', { x: 13, y: 29.5, width: 8, height: 1, fill: '#8f7bff', opacity: 0.4 }),
      ].join(''),
    };
  },
  kenshi: () => {
    const sky = uid('isky');
    return {
      defs: linear(sky, [[0, '#2a1840'], [0.6, '#a0506a'], [1, '#f0a066']]),
      body: [
        el('rect', { width: 32, height: 32, fill: `url(#${sky})` }),
        el('circle', { cx: 16, cy: 17, r: 9, fill: '#ffe2b0' }),
        el('polygon', { points: '0,21 3,14 11,14 14,21', fill: '#5a2e56' }),
        el('polygon', { points: '20,21 23,16 29,16 32,19 32,21', fill: '#5a2e56' }),
        el('rect', { y: 21, width: 32, height: 11, fill: '#241530' }),
        el('path', { d: 'M0,24 Q16,20.5 32,24', fill: 'none', stroke: '#f2a46a', 'stroke-width': 1, opacity: 0.7 }),
        el('polygon', { points: '15,16.2 17,16.2 17.6,21.5 14.4,21.5', fill: '#150c1c' }),
        el('polygon', { points: '11.6,16.6 16,13.6 20.4,16.6 16,16.1', fill: '#150c1c' }),
      ].join(''),
    };
  },
  icarus: () => {
    const sky = uid('isky');
    return {
      defs: linear(sky, [[0, '#150f2a'], [1, '#b8586a']]),
      body: [
        el('rect', { width: 32, height: 32, fill: `url(#${sky})` }),
        el('ellipse', { cx: 16, cy: 13, rx: 14, ry: 3.6, fill: 'none', stroke: '#d9c2ff', 'stroke-width': 1.4, opacity: 0.55, transform: 'rotate(-14 16 13)' }),
        el('circle', { cx: 16, cy: 13, r: 7.5, fill: '#e0a890' }),
        el('rect', { x: 8.5, y: 11, width: 15, height: 1.6, fill: '#8a5a9a', opacity: 0.7 }),
        el('path', { d: 'M2,13 A14,3.6 0 0 0 30,13', fill: 'none', stroke: '#f2e8ff', 'stroke-width': 1.4, transform: 'rotate(-14 16 13)' }),
        el('polygon', { points: '0,32 0,25 6,22 11,25 17,23 24,26 32,22 32,32', fill: '#1a0f20' }),
      ].join(''),
    };
  },
  zomboid: () => {
    const sky = uid('isky');
    return {
      defs: linear(sky, [[0, '#0e0f1c'], [1, '#3f5654']]),
      body: [
        el('rect', { width: 32, height: 32, fill: `url(#${sky})` }),
        el('circle', { cx: 24, cy: 8, r: 4.5, fill: '#e6edc0' }),
        el('polygon', { points: '4,27 4,17 13,9 22,17 22,27', fill: '#07070d' }),
        el('rect', { x: 8, y: 18, width: 4, height: 4, fill: '#ffcf7a' }),
        el('rect', { x: 15, y: 20, width: 3.5, height: 7, fill: '#1c1b2c' }),
        el('rect', { y: 27, width: 32, height: 5, fill: '#07070d' }),
        el('rect', { y: 25, width: 32, height: 3, fill: '#9fd08a', opacity: 0.18 }),
      ].join(''),
    };
  },
};

export function gameFiles() {
  return [
    picture(['/games/valheim-icon.jpg'], 32, 32, 'jpg', ICONS.valheim, { quality: 95 }),
    picture(['/games/valheim-capsule.jpg'], 600, 900, 'jpg', VALHEIM.capsule),
    picture(['/games/valheim-hero.jpg'], 3840, 1240, 'jpg', VALHEIM.hero),
    picture(['/games/valheim-logo.png'], 640, 226, 'png', VALHEIM.logo, { alpha: true }),
    picture(['/games/valheim.png'], 640, 360, 'png', VALHEIM.wide),
    picture(['/games/kenshi-icon.jpg'], 32, 32, 'jpg', ICONS.kenshi, { quality: 95 }),
    picture(['/games/kenshi-capsule.jpg'], 300, 450, 'jpg', KENSHI.capsule),
    picture(['/games/kenshi-hero.jpg'], 1920, 620, 'jpg', KENSHI.hero),
    picture(['/games/kenshi-logo.png', '/games/kenshi.png'], 640, 360, 'png', KENSHI.wide),
    picture(['/games/icarus.png'], 640, 360, 'png', OTHERS.icarus),
    picture(['/games/icarus-icon.jpg'], 32, 32, 'jpg', ICONS.icarus, { quality: 95 }),
    picture(['/games/project-zomboid.png'], 640, 360, 'png', OTHERS.zomboid),
    picture(['/games/project-zomboid-icon.jpg'], 32, 32, 'jpg', ICONS.zomboid, { quality: 95 }),
  ];
}
