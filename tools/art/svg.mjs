// Small SVG building blocks shared by every picture: a seeded random source
// (so each run draws the same art), element text and recurring scenery.

export function rng(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  next.range = (lo, hi) => lo + (hi - lo) * next();
  next.pick = (list) => list[Math.floor(next() * list.length)];
  return next;
}

const r2 = (v) => Math.round(v * 100) / 100;

export const pts = (list) => list.map(([x, y]) => `${r2(x)},${r2(y)}`).join(' ');

export function el(name, attrs = {}, children = '') {
  const text = Object.entries(attrs)
    .filter(([, v]) => v !== undefined && v !== null)
    .map(([k, v]) => ` ${k}="${typeof v === 'number' ? r2(v) : v}"`)
    .join('');
  const body = Array.isArray(children) ? children.join('') : children;
  return body ? `<${name}${text}>${body}</${name}>` : `<${name}${text}/>`;
}

export function svgDoc(width, height, body, { viewBox } = {}) {
  return el(
    'svg',
    {
      xmlns: 'http://www.w3.org/2000/svg',
      width,
      height,
      viewBox: viewBox ?? `0 0 ${width} ${height}`,
    },
    body,
  );
}

export function linear(id, stops, { x1 = 0, y1 = 0, x2 = 0, y2 = 1 } = {}) {
  return el(
    'linearGradient',
    { id, x1, y1, x2, y2 },
    stops.map(([offset, color, opacity = 1]) =>
      el('stop', { offset, 'stop-color': color, 'stop-opacity': opacity }),
    ),
  );
}

export function radial(id, stops, { cx = 0.5, cy = 0.5, r = 0.5, fx, fy } = {}) {
  return el(
    'radialGradient',
    { id, cx, cy, r, fx, fy },
    stops.map(([offset, color, opacity = 1]) =>
      el('stop', { offset, 'stop-color': color, 'stop-opacity': opacity }),
    ),
  );
}

export const blur = (id, amount) =>
  el('filter', { id, x: '-50%', y: '-50%', width: '200%', height: '200%' }, el('feGaussianBlur', { stdDeviation: amount }));

// A mountain range: midpoint displacement between fixed anchors, closed
// down to `floor`. Returns the path data.
export function ridge(rand, { x0, x1, y, amp, rough = 0.55, depth = 7, floor, anchors }) {
  let line = anchors ?? [
    [x0, y + rand.range(-amp, amp) * 0.5],
    [x1, y + rand.range(-amp, amp) * 0.5],
  ];
  let spread = amp;
  for (let d = 0; d < depth; d += 1) {
    const next = [line[0]];
    for (let i = 1; i < line.length; i += 1) {
      const [ax, ay] = line[i - 1];
      const [bx, by] = line[i];
      next.push([(ax + bx) / 2 + rand.range(-0.15, 0.15) * (bx - ax), (ay + by) / 2 + rand.range(-spread, spread)]);
      next.push([bx, by]);
    }
    line = next;
    spread *= rough;
  }
  const first = line[0];
  const last = line[line.length - 1];
  return `M${r2(first[0])},${r2(floor)} L${pts(line).replace(/ /g, ' L')} L${r2(last[0])},${r2(floor)} Z`;
}

// A smooth rolling line through evenly spaced heights (dunes, hills).
export function rolling(rand, { x0, x1, y, amp, count, floor }) {
  const step = (x1 - x0) / count;
  const points = Array.from({ length: count + 1 }, (_, i) => [x0 + i * step, y + rand.range(-amp, amp)]);
  let d = `M${r2(x0)},${r2(floor)} L${r2(points[0][0])},${r2(points[0][1])}`;
  for (let i = 1; i < points.length; i += 1) {
    const [px, py] = points[i - 1];
    const [x, yy] = points[i];
    d += ` C${r2(px + step / 2)},${r2(py)} ${r2(x - step / 2)},${r2(yy)} ${r2(x)},${r2(yy)}`;
  }
  return `${d} L${r2(x1)},${r2(floor)} Z`;
}

export function stars(rand, { width, height, count, color = '#ffffff', maxR = 1.6, minOpacity = 0.25 }) {
  return Array.from({ length: count }, () =>
    el('circle', {
      cx: rand.range(0, width),
      cy: rand.range(0, height),
      r: rand.range(0.3, 1) ** 2 * maxR + 0.25,
      fill: color,
      opacity: rand.range(minOpacity, 1),
    }),
  ).join('');
}

// A spruce seen from the side: stacked, slightly ragged tiers.
export function pine(x, base, height, fill, rand) {
  const tiers = 5;
  const width = height * 0.36;
  const trunk = height * 0.08;
  const shapes = [el('rect', { x: x - width * 0.06, y: base - trunk, width: width * 0.12, height: trunk + 1, fill })];
  const list = [];
  for (let i = 0; i < tiers; i += 1) {
    const t = i / tiers;
    const top = base - trunk - height * (0.25 + 0.75 * (1 - t)) + (i === 0 ? 0 : 0);
    const bottom = base - trunk - (height - trunk) * t * 0.92;
    const w = width * (1 - t * 0.72) * rand.range(0.9, 1.1);
    list.push([
      [x, top],
      [x + w * 0.5, bottom],
      [x + w * 0.15, bottom - height * 0.03],
      [x - w * 0.15, bottom - height * 0.03],
      [x - w * 0.5, bottom],
    ]);
  }
  for (const tier of list) shapes.push(el('polygon', { points: pts(tier), fill }));
  return shapes.join('');
}

// A row of pines along a (possibly sloping) ground line.
export function forest(rand, { x0, x1, base, minH, maxH, fill, density = 0.6, slope = () => 0 }) {
  const out = [];
  let x = x0;
  while (x < x1) {
    const h = rand.range(minH, maxH);
    out.push(pine(x, base + slope(x), h, fill, rand));
    x += h * rand.range(0.18, 0.45) / density;
  }
  return out.join('') + el('rect', { x: x0 - 50, y: base + Math.min(slope(x0), slope(x1)) - 2, width: x1 - x0 + 100, height: 4000, fill });
}

// A longship in profile facing right, hull bottom at y = 0, total length 1
// unit = `len` pixels; `sail` is a pair of colours for the striped sail and
// `rig` is 'sail' (set), 'furled' (rolled on its yard) or 'bare' (mast only).
export function longship({ x, y, len, hull, sail, shield = ['#c9bfff', '#7557ff'], rig = 'sail' }) {
  const s = len;
  const hullPath =
    `M${-0.5 * s},${-0.02 * s}` +
    ` C${-0.52 * s},${-0.12 * s} ${-0.56 * s},${-0.2 * s} ${-0.5 * s},${-0.3 * s}` +
    ` C${-0.47 * s},${-0.34 * s} ${-0.43 * s},${-0.31 * s} ${-0.45 * s},${-0.27 * s}` +
    ` C${-0.46 * s},${-0.22 * s} ${-0.45 * s},${-0.16 * s} ${-0.4 * s},${-0.11 * s}` +
    ` L${0.4 * s},${-0.11 * s}` +
    ` C${0.45 * s},${-0.16 * s} ${0.47 * s},${-0.24 * s} ${0.46 * s},${-0.3 * s}` +
    ` C${0.455 * s},${-0.35 * s} ${0.5 * s},${-0.38 * s} ${0.53 * s},${-0.35 * s}` +
    ` C${0.55 * s},${-0.33 * s} ${0.535 * s},${-0.3 * s} ${0.515 * s},${-0.31 * s}` +
    ` C${0.53 * s},${-0.2 * s} ${0.52 * s},${-0.08 * s} ${0.46 * s},${-0.02 * s}` +
    ` C${0.3 * s},${0.02 * s} ${-0.3 * s},${0.02 * s} ${-0.5 * s},${-0.02 * s} Z`;
  const parts = [el('path', { d: hullPath, fill: hull })];
  const shields = [];
  for (let i = 0; i < 9; i += 1) {
    const cx = (-0.32 + i * 0.08) * s;
    shields.push(el('circle', { cx, cy: -0.105 * s, r: 0.028 * s, fill: shield[i % 2] }));
    shields.push(el('circle', { cx, cy: -0.105 * s, r: 0.009 * s, fill: hull, opacity: 0.7 }));
  }
  parts.push(shields.join(''));
  parts.push(el('rect', { x: -0.012 * s, y: -0.62 * s, width: 0.024 * s, height: 0.52 * s, fill: hull }));
  if (rig === 'sail') {
    const top = -0.58 * s;
    const bottom = -0.2 * s;
    const half = 0.2 * s;
    const sailPath = `M${-half},${top} L${half},${top} C${half * 1.08},${(top + bottom) / 2} ${half * 1.08},${(top + bottom) / 2} ${half * 1.02},${bottom} L${-half * 1.02},${bottom} C${-half * 0.94},${(top + bottom) / 2} ${-half * 0.94},${(top + bottom) / 2} ${-half},${top} Z`;
    const stripes = [];
    for (let i = 0; i < 5; i += 1) {
      if (i % 2 === 1) {
        stripes.push(el('rect', { x: -half + (2 * half * i) / 5, y: top, width: (2 * half) / 5, height: bottom - top, fill: sail[1] }));
      }
    }
    parts.push(el('clipPath', { id: `sail${Math.round(x)}_${Math.round(y)}` }, el('path', { d: sailPath })));
    parts.push(el('path', { d: sailPath, fill: sail[0] }));
    parts.push(el('g', { 'clip-path': `url(#sail${Math.round(x)}_${Math.round(y)})` }, stripes.join('')));
    parts.push(el('rect', { x: -half * 1.1, y: top - 0.012 * s, width: half * 2.2, height: 0.018 * s, fill: hull }));
  } else if (rig === 'furled') {
    // Yard lowered and the sail stowed along the deck.
    parts.push(el('rect', { x: -0.3 * s, y: -0.2 * s, width: 0.56 * s, height: 0.04 * s, rx: 0.02 * s, fill: sail[0] }));
    parts.push(el('rect', { x: -0.3 * s, y: -0.172 * s, width: 0.56 * s, height: 0.012 * s, fill: sail[1], opacity: 0.8 }));
  }
  return el('g', { transform: `translate(${r2(x)} ${r2(y)})` }, parts.join(''));
}

// Vertical bands of soft light, the aurora of the northern scenes.
export function aurora(rand, { width, top, height, colors, bands = 5, blurId }) {
  const out = [];
  for (let i = 0; i < bands; i += 1) {
    const y0 = top + rand.range(0, height * 0.4);
    const amp = height * rand.range(0.15, 0.3);
    const phase = rand.range(0, Math.PI * 2);
    const thick = height * rand.range(0.18, 0.35);
    const color = colors[i % colors.length];
    const steps = 24;
    const upper = [];
    const lower = [];
    for (let k = 0; k <= steps; k += 1) {
      const x = -width * 0.1 + (width * 1.2 * k) / steps;
      const yy = y0 + Math.sin(phase + (k / steps) * Math.PI * rand.range(1.6, 1.8)) * amp;
      upper.push([x, yy]);
      lower.push([x, yy + thick]);
    }
    out.push(
      el('polygon', {
        points: pts([...upper, ...lower.reverse()]),
        fill: color,
        opacity: rand.range(0.25, 0.5),
        filter: `url(#${blurId})`,
      }),
    );
  }
  return out.join('');
}

// Reflection streaks on calm water.
export function ripples(rand, { x0, x1, y0, y1, color, count, maxW, opacity = 0.35 }) {
  return Array.from({ length: count }, () => {
    const y = rand.range(y0, y1);
    const w = rand.range(0.2, 1) * maxW * (0.4 + (0.6 * (y - y0)) / Math.max(1, y1 - y0));
    return el('rect', {
      x: rand.range(x0, x1) - w / 2,
      y,
      width: w,
      height: Math.max(1, (maxW / 60) * (0.5 + (y - y0) / Math.max(1, y1 - y0))),
      rx: 1,
      fill: color,
      opacity: rand.range(opacity * 0.4, opacity),
    });
  }).join('');
}
