// Art of the three built-in catalog listings (BepInEx, Jotunn, RE_Kenshi):
// abstract marks of our own on dark tiles, a banner and a few illustrations
// for the listings' write-ups, plus the provenance notes of each folder.
import { blur, el, linear, pts, radial, rng, svgDoc } from './svg.mjs';
import { lettering } from './lettering.mjs';
import { resetIds, uid } from './scenery.mjs';
import { northScene } from './valheim.mjs';

const SCRIPT = 'tools/make_art.mjs';

// A dark rounded tile with a soft coloured light in its upper half.
function tile(size, color, { radius = 0.18 } = {}) {
  const bg = uid('tilebg');
  const light = uid('tilelight');
  return {
    defs: linear(bg, [[0, '#1f1b30'], [1, '#121018']]) + radial(light, [[0, color, 0.35], [1, color, 0]], { cx: 0.5, cy: 0.32, r: 0.6 }),
    body:
      el('rect', { width: size, height: size, fill: '#111117' }) +
      el('rect', { width: size, height: size, rx: size * radius, fill: `url(#${bg})` }) +
      el('rect', { width: size, height: size, rx: size * radius, fill: `url(#${light})` }) +
      el('rect', { x: 1.5, y: 1.5, width: size - 3, height: size - 3, rx: size * radius - 1.5, fill: 'none', stroke: color, 'stroke-opacity': 0.28, 'stroke-width': 3 }),
  };
}

function hexagon(cx, cy, r) {
  return Array.from({ length: 6 }, (_, i) => {
    const a = (Math.PI / 3) * i - Math.PI / 2;
    return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
  });
}

// --- BepInEx: a plug seated in a hexagonal socket (a loader for plug-ins).
const BEP = '#5fe0b5';

function bepMark(size) {
  const c = size / 2;
  const u = size / 400;
  const face = uid('bepface');
  return {
    defs: linear(face, [[0, '#b8ffe6'], [1, BEP]]),
    body: [
      el('polygon', { points: pts(hexagon(c, c, 128 * u)), fill: 'none', stroke: `url(#${face})`, 'stroke-width': 22 * u, 'stroke-linejoin': 'round' }),
      el('rect', { x: c - 16 * u, y: c + 40 * u, width: 32 * u, height: 86 * u, rx: 6 * u, fill: `url(#${face})` }),
      el('rect', { x: c - 52 * u, y: c - 20 * u, width: 104 * u, height: 70 * u, rx: 18 * u, fill: `url(#${face})` }),
      el('rect', { x: c - 34 * u, y: c - 70 * u, width: 18 * u, height: 56 * u, rx: 9 * u, fill: `url(#${face})` }),
      el('rect', { x: c + 16 * u, y: c - 70 * u, width: 18 * u, height: 56 * u, rx: 9 * u, fill: `url(#${face})` }),
      el('circle', { cx: c, cy: c + 15 * u, r: 10 * u, fill: '#141220' }),
    ].join(''),
  };
}

function bepinexTile(size) {
  resetIds();
  const t = tile(size, BEP);
  const m = bepMark(size);
  return svgDoc(size, size, [el('defs', {}, t.defs + m.defs), t.body, m.body]);
}

// --- Jotunn: a giant's horned crown over a mountain, in white.
const ICE = '#8fd0ff';

function jotunnGlyph(fill) {
  // Drawn on a 512-unit square.
  const crown = pts([[96, 214], [150, 258], [196, 166], [256, 236], [316, 166], [362, 258], [416, 214], [392, 330], [120, 330]]);
  const peak = pts([[120, 352], [392, 352], [352, 420], [160, 420]]);
  return [
    el('path', { d: 'M96,214 C70,150 84,104 128,78 C116,120 124,160 150,196 Z', fill }),
    el('path', { d: 'M416,214 C442,150 428,104 384,78 C396,120 388,160 362,196 Z', fill }),
    el('polygon', { points: crown, fill, 'stroke-linejoin': 'round' }),
    el('polygon', { points: peak, fill }),
  ].join('');
}

function jotunnLogoSvg() {
  return svgDoc(512, 512, [
    el('defs', {}, el('mask', { id: 'cut' }, el('rect', { width: 512, height: 512, fill: '#fff' }) + el('path', { d: 'M256,262 L276,292 L256,322 L236,292 Z', fill: '#000' }))),
    el('g', { mask: 'url(#cut)' }, jotunnGlyph('#ffffff')),
  ]);
}

function jotunnMark(size, x, y, scale = size / 512) {
  const face = uid('jface');
  const cut = uid('jcut');
  return {
    defs:
      linear(face, [[0, '#ffffff'], [1, ICE]]) +
      el('mask', { id: cut, maskUnits: 'userSpaceOnUse', x: 0, y: 0, width: 512, height: 512 }, el('rect', { width: 512, height: 512, fill: '#fff' }) + el('path', { d: 'M256,262 L276,292 L256,322 L236,292 Z', fill: '#000' })),
    body: el('g', { transform: `translate(${x} ${y}) scale(${scale})` }, el('g', { mask: `url(#${cut})` }, jotunnGlyph(`url(#${face})`))),
  };
}

function jotunnTile(size) {
  resetIds();
  const t = tile(size, ICE);
  const inner = size * 0.78;
  const m = jotunnMark(inner, (size - inner) / 2, (size - inner) / 2 + size * 0.01);
  return svgDoc(size, size, [el('defs', {}, t.defs + m.defs), t.body, m.body]);
}

function jotunnBanner(w, h) {
  resetIds();
  const scene = northScene(w, h, {
    seed: 701,
    horizon: 0.74,
    peaks: [
      { x: 0.55, top: 0.2, halfW: 0.14 },
      { x: 0.76, top: 0.3, halfW: 0.12 },
      { x: 0.95, top: 0.36, halfW: 0.1 },
      { x: 0.35, top: 0.36, halfW: 0.12, light: 1 },
    ],
    moon: { x: 0.86, y: 0.16, r: 0.04 },
    ship: null,
    shores: false,
  });
  const shadeId = uid('bshade');
  const m = jotunnMark(h * 0.7, w * 0.05, h * 0.15, (h * 0.7) / 512);
  const face = uid('wordface');
  const word = lettering('JOTUNN', {
    cx: w * 0.46,
    y: h * 0.37,
    size: h * 0.26,
    tracking: 2.6,
    layers: [
      { stroke: '#07060f', width: 2.6 },
      { stroke: `url(#${face})`, width: 1.5 },
    ],
  });
  return svgDoc(w, h, [
    el('defs', {}, [
      scene.defs,
      m.defs,
      linear(shadeId, [[0, '#0b0a14', 0.92], [0.55, '#0b0a14', 0.55], [1, '#0b0a14', 0]], { x1: 0, y1: 0, x2: 1, y2: 0 }),
      linear(face, [[0, '#ffffff'], [1, ICE]], { x1: 0, y1: 0, x2: 0, y2: 1 }),
    ].join('')),
    scene.body,
    el('rect', { width: w, height: h, fill: `url(#${shadeId})` }),
    m.body,
    word.svg,
  ]);
}

// A game console overlay as an illustration: a panel with coloured lines of
// "text" (bars), a prompt and a suggestion list, over a blurred night scene.
function jotunnConsole(w, h) {
  resetIds();
  const rand = rng(801);
  const scene = northScene(w, h, {
    seed: 802,
    horizon: 0.62,
    peaks: [{ x: 0.3, top: 0.2, halfW: 0.3 }, { x: 0.75, top: 0.28, halfW: 0.26 }],
    moon: { x: 0.86, y: 0.14, r: 0.05 },
    ship: { x: 0.62, len: 0.3, y: 0.74 },
  });
  const soft = uid('soft');
  const px = w * 0.06;
  const py = h * 0.08;
  const pw = w * 0.62;
  const ph = h * 0.84;
  const lines = [];
  const colors = ['#cfc8ff', '#8fd0ff', '#9fe8c2', '#f0c890', '#8c87a8'];
  for (let i = 0; i < 12; i += 1) {
    const y = py + 52 + i * 28;
    let x = px + 22;
    const words = 2 + Math.floor(rand() * 5);
    for (let k = 0; k < words; k += 1) {
      const ww = rand.range(24, 90);
      if (x + ww > px + pw - 24) break;
      lines.push(el('rect', { x, y, width: ww, height: 9, rx: 4.5, fill: k === 0 ? colors[i % colors.length] : '#8c87a8', opacity: k === 0 ? 0.95 : 0.6 }));
      x += ww + 10;
    }
  }
  const promptY = py + ph - 44;
  return svgDoc(w, h, [
    el('defs', {}, scene.defs + blur(soft, 3)),
    el('rect', { width: w, height: h, fill: '#0c0b14' }),
    el('g', { filter: `url(#${soft})`, transform: `translate(${w / 2} ${h / 2}) scale(1.03) translate(${-w / 2} ${-h / 2})` }, scene.body),
    el('rect', { x: px, y: py, width: pw, height: ph, rx: 10, fill: '#0c0b14', opacity: 0.88, stroke: '#7557ff', 'stroke-opacity': 0.5, 'stroke-width': 1.5 }),
    el('rect', { x: px, y: py, width: pw, height: 34, rx: 10, fill: '#1b1930' }),
    el('rect', { x: px, y: py + 24, width: pw, height: 10, fill: '#1b1930' }),
    [0, 1, 2].map((i) => el('circle', { cx: px + 20 + i * 18, cy: py + 17, r: 5.5, fill: ['#7557ff', '#8fd0ff', '#5fe0b5'][i] })).join(''),
    lines.join(''),
    el('rect', { x: px + 14, y: promptY, width: pw - 28, height: 30, rx: 6, fill: '#17152a', stroke: '#8065ff', 'stroke-width': 1.5 }),
    el('path', { d: `M${px + 26},${promptY + 9} L${px + 34},${promptY + 15} L${px + 26},${promptY + 21}`, fill: 'none', stroke: '#a18cff', 'stroke-width': 2.5, 'stroke-linecap': 'round' }),
    el('rect', { x: px + 44, y: promptY + 10, width: 120, height: 10, rx: 5, fill: '#eeedf3' }),
    el('rect', { x: px + 170, y: promptY + 7, width: 3, height: 16, fill: '#a18cff' }),
    el('rect', { x: px + 40, y: promptY - 96, width: 220, height: 86, rx: 6, fill: '#1d1a33', stroke: '#3a3560', 'stroke-width': 1 }),
    [0, 1, 2].map((i) => el('rect', { x: px + 54, y: promptY - 84 + i * 26, width: [150, 118, 170][i], height: 9, rx: 4.5, fill: i === 0 ? '#a18cff' : '#8c87a8', opacity: i === 0 ? 1 : 0.7 })).join(''),
  ]);
}

// Plug-ins around a shared core: three module cards linked to a hub.
function jotunnPlugins(w, h) {
  resetIds();
  const bg = uid('pbg');
  const glow = uid('pglow');
  const hub = { x: w / 2, y: h / 2 };
  const cards = [[w * 0.16, h * 0.3], [w * 0.16, h * 0.7], [w * 0.84, h * 0.3], [w * 0.84, h * 0.7]];
  const accents = ['#8fd0ff', '#5fe0b5', '#f0c890', '#b9a8ff'];
  const m = jotunnMark(110, hub.x - 55, hub.y - 58, 110 / 512);
  return svgDoc(w, h, [
    el('defs', {}, linear(bg, [[0, '#17152a'], [1, '#0e0d16']]) + blur(glow, 18) + m.defs),
    el('rect', { width: w, height: h, fill: `url(#${bg})` }),
    cards.map(([x, y]) => el('path', { d: `M${hub.x},${hub.y} C${(hub.x + x) / 2},${hub.y} ${(hub.x + x) / 2},${y} ${x},${y}`, fill: 'none', stroke: '#8065ff', 'stroke-width': 2.5, 'stroke-dasharray': '6 6', opacity: 0.8 })).join(''),
    el('circle', { cx: hub.x, cy: hub.y, r: 70, fill: '#7557ff', opacity: 0.35, filter: `url(#${glow})` }),
    el('circle', { cx: hub.x, cy: hub.y, r: 68, fill: '#1b1833', stroke: '#8065ff', 'stroke-width': 3 }),
    m.body,
    cards.map(([x, y], i) => [
      el('rect', { x: x - 86, y: y - 34, width: 172, height: 68, rx: 12, fill: '#1d1b2c', stroke: accents[i], 'stroke-opacity': 0.6, 'stroke-width': 2 }),
      el('rect', { x: x - 72, y: y - 20, width: 40, height: 40, rx: 9, fill: accents[i], opacity: 0.9 }),
      el('rect', { x: x - 22, y: y - 13, width: 84, height: 9, rx: 4.5, fill: '#eeedf3' }),
      el('rect', { x: x - 22, y: y + 5, width: 56, height: 8, rx: 4, fill: '#8c87a8' }),
    ].join('')).join(''),
  ]);
}

// --- RE_Kenshi: a wanderer's wide hat inside a cog (an engine extender).
const AMBER = '#ffb066';

function cogPath(cx, cy, outer, inner, teeth) {
  const list = [];
  for (let i = 0; i < teeth * 2; i += 1) {
    const a0 = (Math.PI * i) / teeth - Math.PI / 2;
    const a1 = (Math.PI * (i + 1)) / teeth - Math.PI / 2;
    const r = i % 2 === 0 ? outer : inner;
    const inset = (Math.PI / teeth) * 0.14;
    list.push([cx + r * Math.cos(a0 + inset), cy + r * Math.sin(a0 + inset)]);
    list.push([cx + r * Math.cos(a1 - inset), cy + r * Math.sin(a1 - inset)]);
  }
  return `M${pts(list).replace(/ /g, ' L')} Z`;
}

function kenshiMark(size, cx = size / 2, cy = size / 2) {
  const u = size / 400;
  const face = uid('kface');
  return {
    defs: linear(face, [[0, '#ffe2b8'], [1, AMBER]]),
    body: [
      el('path', { d: `${cogPath(cx, cy, 140 * u, 116 * u, 10)} M${cx + 84 * u},${cy} A${84 * u},${84 * u} 0 1 0 ${cx - 84 * u},${cy} A${84 * u},${84 * u} 0 1 0 ${cx + 84 * u},${cy} Z`, fill: `url(#${face})`, 'fill-rule': 'evenodd' }),
      el('path', { d: `M${cx - 50 * u},${cy + 12 * u} L${cx - 4 * u},${cy - 42 * u} Q${cx},${cy - 46 * u} ${cx + 4 * u},${cy - 42 * u} L${cx + 50 * u},${cy + 12 * u} Z`, fill: `url(#${face})` }),
      el('path', { d: `M${cx - 72 * u},${cy + 20 * u} Q${cx},${cy + 2 * u} ${cx + 72 * u},${cy + 20 * u} Q${cx + 70 * u},${cy + 30 * u} ${cx + 60 * u},${cy + 30 * u} Q${cx},${cy + 16 * u} ${cx - 60 * u},${cy + 30 * u} Q${cx - 70 * u},${cy + 30 * u} ${cx - 72 * u},${cy + 20 * u} Z`, fill: `url(#${face})` }),
    ].join(''),
  };
}

function kenshiTile(size) {
  resetIds();
  const t = tile(size, AMBER);
  const m = kenshiMark(size * 0.9, size / 2, size / 2);
  return svgDoc(size, size, [el('defs', {}, t.defs + m.defs), t.body, m.body]);
}

// Three steps of setting up the loader: a game folder, the extender, play.
function kenshiTutorial(w, h) {
  resetIds();
  const bg = uid('tbg');
  const glow = uid('tglow');
  const m = kenshiMark(120, w / 2, h * 0.44);
  const card = (x, accent) =>
    el('rect', { x: x - 70, y: h * 0.44 - 70, width: 140, height: 140, rx: 20, fill: '#1d1a28', stroke: accent, 'stroke-opacity': 0.55, 'stroke-width': 2 });
  const folder = (x, y) =>
    el('path', { d: `M${x - 44},${y - 26} L${x - 12},${y - 26} L${x - 2},${y - 14} L${x + 44},${y - 14} L${x + 44},${y + 30} L${x - 44},${y + 30} Z`, fill: '#c9bfff' });
  const play = (x, y) => el('path', { d: `M${x - 22},${y - 32} L${x + 34},${y} L${x - 22},${y + 32} Z`, fill: '#5fe0b5', 'stroke-linejoin': 'round', stroke: '#5fe0b5', 'stroke-width': 8 });
  const arrow = (x) =>
    el('path', { d: `M${x - 16},${h * 0.44} L${x + 12},${h * 0.44} M${x + 2},${h * 0.44 - 10} L${x + 14},${h * 0.44} L${x + 2},${h * 0.44 + 10}`, fill: 'none', stroke: '#8065ff', 'stroke-width': 5, 'stroke-linecap': 'round', 'stroke-linejoin': 'round' });
  const pips = (x, n) =>
    Array.from({ length: n }, (_, i) => el('circle', { cx: x + (i - (n - 1) / 2) * 24, cy: h * 0.78, r: 8, fill: '#a18cff' })).join('');
  const xs = [w * 0.18, w / 2, w * 0.82];
  return svgDoc(w, h, [
    el('defs', {}, linear(bg, [[0, '#1c1628'], [1, '#0f0d15']]) + radial(glow, [[0, AMBER, 0.2], [1, AMBER, 0]], { cy: 0.44, r: 0.5 }) + m.defs),
    el('rect', { width: w, height: h, fill: `url(#${bg})` }),
    el('rect', { width: w, height: h, fill: `url(#${glow})` }),
    card(xs[0], '#c9bfff'),
    card(xs[1], AMBER),
    card(xs[2], '#5fe0b5'),
    folder(xs[0], h * 0.44),
    el('g', { transform: `translate(${xs[1]} ${h * 0.44}) scale(0.95) translate(${-xs[1]} ${-h * 0.44})` }, m.body),
    play(xs[2], h * 0.44),
    arrow((xs[0] + xs[1]) / 2),
    arrow((xs[1] + xs[2]) / 2),
    pips(xs[0], 1),
    pips(xs[1], 2),
    pips(xs[2], 3),
  ]);
}

function attribution(name, entries) {
  const lines = [
    `${name} listing art provenance (tallowbox Early Access seed)`,
    '',
    ...entries.flatMap(([file, where]) => [
      `${file}`,
      `  Shown: ${where}.`,
      `  Source: original art drawn for tallowbox by the project's script ${SCRIPT};`,
      '  not taken from the upstream project or any other source.',
      '',
    ]),
    'No desktop application screenshots and no mod-platform branding are used.',
    `The pictures are regenerated with: node ${SCRIPT}`,
    '',
  ];
  return lines.join('\n');
}

const raster = (paths, width, height, svg) => ({ paths, width, height, format: 'png', svg });

export function listingFiles() {
  const bep = bepinexTile(400);
  return [
    { paths: ['/assets/listings/bepinex/logo.svg'], format: 'svg', text: `${bep}\n` },
    raster(['/assets/listings/bepinex/icon.png', '/assets/listings/bepinex/gallery-logo.png'], 400, 400, bep),
    {
      paths: ['/assets/listings/bepinex/ATTRIBUTION.txt'],
      format: 'txt',
      text: attribution('BepInEx', [
        ['icon.png', 'listing icon'],
        ['gallery-logo.png (the same picture as icon.png)', 'gallery strip'],
        ['logo.svg (the vector drawing of the same mark)', 'listing icon where a vector picture is used'],
      ]),
    },
    { paths: ['/assets/listings/jotunn/logo.svg'], format: 'svg', text: `${jotunnLogoSvg()}\n` },
    raster(['/assets/listings/jotunn/icon.png'], 400, 400, jotunnTile(400)),
    raster(['/assets/listings/jotunn/gallery-logo.png'], 512, 512, jotunnTile(512)),
    raster(['/assets/listings/jotunn/gallery-banner.png'], 1440, 396, jotunnBanner(1440, 396)),
    raster(['/assets/listings/jotunn/gallery-console.png'], 959, 515, jotunnConsole(959, 515)),
    raster(['/assets/listings/jotunn/gallery-plugins.png'], 730, 277, jotunnPlugins(730, 277)),
    {
      paths: ['/assets/listings/jotunn/ATTRIBUTION.txt'],
      format: 'txt',
      text: attribution('Jotunn', [
        ['icon.png', 'listing icon'],
        ['gallery-logo.png', 'gallery strip'],
        ['gallery-banner.png', 'gallery strip'],
        ['gallery-console.png', 'inline in the About write-up'],
        ['gallery-plugins.png', 'inline in the About write-up'],
        ['logo.svg (white glyph of the listing)', 'listing glyph on coloured backgrounds'],
      ]),
    },
    raster(['/assets/listings/re-kenshi/icon.png'], 400, 400, kenshiTile(400)),
    raster(['/assets/listings/re-kenshi/gallery-mark.png'], 512, 512, kenshiTile(512)),
    raster(['/assets/listings/re-kenshi/gallery-tutorial.png'], 600, 400, kenshiTutorial(600, 400)),
    {
      paths: ['/assets/listings/re-kenshi/ATTRIBUTION.txt'],
      format: 'txt',
      text: attribution('RE_Kenshi', [
        ['icon.png', 'listing icon'],
        ['gallery-mark.png', 'gallery strip'],
        ['gallery-tutorial.png', 'inline in the About write-up'],
      ]),
    },
  ];
}
