// Our own lettering: angular capitals drawn as stroked polylines on a grid
// ten units high, and the rounded lower-case strokes of the product name.
import { el, pts } from './svg.mjs';

// Each glyph: advance width and a list of polylines ("z" closes one).
const CAPS = {
  A: [7, [[[0, 10], [3.5, 0], [7, 10]], [[1.4, 6.3], [5.6, 6.3]]]],
  B: [6, [[[0, 5], [4.2, 5], [5.6, 3.6], [5.6, 1.4], [4.2, 0], [0, 0], [0, 10], [4.6, 10], [6, 8.6], [6, 6.4], [4.6, 5]]]],
  C: [6, [[[6, 1.6], [4.4, 0], [1.6, 0], [0, 1.6], [0, 8.4], [1.6, 10], [4.4, 10], [6, 8.4]]]],
  D: [6, [[[0, 0], [4, 0], [6, 2], [6, 8], [4, 10], [0, 10], 'z']]],
  E: [5.6, [[[5.6, 0], [0, 0], [0, 10], [5.6, 10]], [[0, 5], [4.4, 5]]]],
  H: [6, [[[0, 0], [0, 10]], [[6, 0], [6, 10]], [[0, 5], [6, 5]]]],
  I: [0, [[[0, 0], [0, 10]]]],
  J: [5, [[[5, 0], [5, 8.4], [3.4, 10], [1.6, 10], [0, 8.4]]]],
  K: [6, [[[0, 0], [0, 10]], [[6, 0], [0.2, 5.6]], [[2.4, 3.6], [6, 10]]]],
  L: [5.4, [[[0, 0], [0, 10], [5.4, 10]]]],
  M: [8, [[[0, 10], [0, 0], [4, 6.2], [8, 0], [8, 10]]]],
  N: [6.4, [[[0, 10], [0, 0], [6.4, 10], [6.4, 0]]]],
  O: [6.4, [[[1.8, 0], [4.6, 0], [6.4, 1.8], [6.4, 8.2], [4.6, 10], [1.8, 10], [0, 8.2], [0, 1.8], 'z']]],
  P: [6, [[[0, 10], [0, 0], [4.4, 0], [6, 1.6], [6, 3.9], [4.4, 5.5], [0, 5.5]]]],
  R: [6, [[[0, 10], [0, 0], [4.4, 0], [6, 1.6], [6, 3.9], [4.4, 5.5], [0, 5.5]], [[3.2, 5.5], [6, 10]]]],
  S: [6, [[[6, 1.5], [4.5, 0], [1.5, 0], [0, 1.5], [0, 3.5], [1.5, 5], [4.5, 5], [6, 6.5], [6, 8.5], [4.5, 10], [1.5, 10], [0, 8.5]]]],
  T: [7, [[[0, 0], [7, 0]], [[3.5, 0], [3.5, 10]]]],
  U: [6.2, [[[0, 0], [0, 8.4], [1.6, 10], [4.6, 10], [6.2, 8.4], [6.2, 0]]]],
  V: [7, [[[0, 0], [3.5, 10], [7, 0]]]],
  Z: [6, [[[0, 0], [6, 0], [0, 10], [6, 10]]]],
  ' ': [3, []],
};

function polyPath(line, x0, y0, scale) {
  const closed = line[line.length - 1] === 'z';
  const points = (closed ? line.slice(0, -1) : line).map(([x, y]) => [x0 + x * scale, y0 + y * scale]);
  return `M${pts(points).replace(/ /g, ' L')}${closed ? ' Z' : ''}`;
}

// Path data and total width for `text` set with cap height `size`, starting
// at (x, y) = top-left, with `tracking` grid units between glyphs.
export function capsPath(text, { x = 0, y = 0, size = 100, tracking = 2.4 } = {}) {
  const scale = size / 10;
  let cursor = 0;
  const parts = [];
  [...text].forEach((ch, i) => {
    const [advance, lines] = CAPS[ch];
    for (const line of lines) parts.push(polyPath(line, x + cursor * scale, y, scale));
    cursor += advance + (i < text.length - 1 ? tracking : 0);
  });
  return { d: parts.join(' '), width: cursor * scale };
}

// Lettering centred on cx with its cap height from y to y + size, drawn in
// layers: each layer is a stroke over the same skeleton (outline, face,
// highlight ...), widest first.
export function lettering(text, { cx, y, size, tracking = 2.4, layers, join = 'miter', cap = 'square' }) {
  const { width } = capsPath(text, { size, tracking });
  const { d } = capsPath(text, { x: cx - width / 2, y, size, tracking });
  return {
    width,
    svg: layers
      .map((layer) =>
        el('path', {
          d,
          fill: 'none',
          stroke: layer.stroke,
          'stroke-width': layer.width * (size / 10),
          'stroke-linejoin': layer.join ?? join,
          'stroke-linecap': layer.cap ?? cap,
          'stroke-miterlimit': 3,
          opacity: layer.opacity,
          transform: layer.dy ? `translate(0 ${layer.dy * (size / 10)})` : undefined,
          filter: layer.filter,
        }),
      )
      .join(''),
  };
}

// The product name in lower case, monoline with round ends; x-height 36
// units, ascenders 56, descender-free. Returns path data and width.
export function productName({ x = 0, baseline = 80, stroke = 10, gap = 9 } = {}) {
  const xh = 36;
  const asc = 56;
  const r = xh / 2;
  const mid = baseline - r;
  const glyphs = {
    t: [18, (o) => `M${o + 6},${baseline - asc + 8} V${baseline - 10} Q${o + 6},${baseline} ${o + 16},${baseline} M${o - 2},${baseline - xh} H${o + 16}`],
    a: [2 * r, (o) => circle(o + r, mid, r) + ` M${o + 2 * r},${baseline - xh} V${baseline}`],
    l: [0, (o) => `M${o},${baseline - asc} V${baseline}`],
    o: [2 * r, (o) => circle(o + r, mid, r)],
    w: [44, (o) => `M${o},${baseline - xh} L${o + 11},${baseline} L${o + 22},${baseline - xh + 8} L${o + 33},${baseline} L${o + 44},${baseline - xh}`],
    b: [2 * r, (o) => `M${o},${baseline - asc} V${baseline}` + circle(o + r, mid, r)],
    x: [30, (o) => `M${o},${baseline - xh} L${o + 30},${baseline} M${o + 30},${baseline - xh} L${o},${baseline}`],
  };
  let cursor = x;
  const parts = [];
  const word = 'tallowbox';
  [...word].forEach((ch, i) => {
    const [width, draw] = glyphs[ch];
    parts.push(draw(cursor));
    cursor += width + (i < word.length - 1 ? gap + stroke : 0);
  });
  return { d: parts.join(' '), width: cursor - x, stroke };
}

function circle(cx, cy, r) {
  return ` M${cx - r},${cy} A${r},${r} 0 1 0 ${cx + r},${cy} A${r},${r} 0 1 0 ${cx - r},${cy} Z`;
}
