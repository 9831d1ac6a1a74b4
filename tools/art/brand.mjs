// The product's brand: a violet game cartridge with a label recess at the
// top, a plus sign cut out of its face and five contacts along the bottom.
// The favicon is the same drawing snapped to whole pixels of a 16 grid; the
// symbol and wordmark use softened corners.
import { el, svgDoc } from './svg.mjs';
import { productName } from './lettering.mjs';

export const VIOLET = '#7557FF';
const INK = '#EEEDF3';

const r2 = (v) => Math.round(v * 1000) / 1000;

// Closed outline through `points` with each corner rounded by `radius`
// (a corner's own radius when it is given as a third value).
function roundedOutline(points, radius) {
  const n = points.length;
  let d = '';
  for (let i = 0; i < n; i += 1) {
    const [px, py] = points[(i + n - 1) % n];
    const [x, y, own] = points[i];
    const [nx, ny] = points[(i + 1) % n];
    const r = own ?? radius;
    const toPrev = Math.hypot(px - x, py - y);
    const toNext = Math.hypot(nx - x, ny - y);
    const a = [x + ((px - x) * r) / toPrev, y + ((py - y) * r) / toPrev];
    const b = [x + ((nx - x) * r) / toNext, y + ((ny - y) * r) / toNext];
    d += `${i === 0 ? 'M' : 'L'}${r2(a[0])},${r2(a[1])} Q${r2(x)},${r2(y)} ${r2(b[0])},${r2(b[1])} `;
  }
  return `${d}Z`;
}

const rect = (x, y, w, h, r = 0) =>
  roundedOutline([[x, y], [x + w, y], [x + w, y + h], [x, y + h]], r);

// Geometry on the 16 grid, centred on x = 7.5 so every edge of the pixel
// version falls on a whole pixel.
const BODY = [[2, 1], [11, 1], [13, 3], [13, 12], [2, 12]];
const CONTACT_X = [3, 5, 7, 9, 11];

function plusPath(arm, length) {
  const c = 7.5;
  const a = arm / 2;
  const l = length / 2;
  return roundedOutline(
    [
      [c - a, c - l], [c + a, c - l], [c + a, c - a], [c + l, c - a], [c + l, c + a], [c + a, c + a],
      [c + a, c + l], [c - a, c + l], [c - a, c + a], [c - l, c + a], [c - l, c - a], [c - a, c - a],
    ],
    Math.min(arm * 0.18, 0.2),
  );
}

// The symbol as SVG elements in 16-grid units; the soft version is centred
// on x = 8.
export function symbolShapes({ fill = VIOLET, soft = true } = {}) {
  if (!soft) {
    const body = `M2,1 H11 L13,3 V12 H2 Z M4,2 H11 V3 H4 Z M7,5 H8 V7 H10 V8 H8 V10 H7 V8 H5 V7 H7 Z`;
    const contacts = CONTACT_X.map((x) => `M${x},13 h1 v2 h-1 Z`).join(' ');
    // Left on whole pixels (half a pixel left of centre) so nothing blurs.
    return el('g', {}, [
      el('path', { fill, 'fill-rule': 'evenodd', d: body }),
      el('path', { fill, d: contacts }),
    ]);
  }
  const body = roundedOutline(BODY.map(([x, y], i) => [x, y, i === 1 || i === 2 ? 0.35 : 0.8]), 0.8);
  const slot = rect(4, 1.95, 7, 1.1, 0.55);
  const plus = plusPath(1.35, 5.5);
  const contacts = CONTACT_X.map((x) => rect(x - 0.02, 12.9, 1.04, 2.1, 0.28)).join(' ');
  return el('g', { transform: 'translate(0.5 0)' }, [
    el('path', { fill, 'fill-rule': 'evenodd', d: `${body} ${slot} ${plus}` }),
    el('path', { fill, d: contacts }),
  ]);
}

export function symbolSvg() {
  return svgDoc(640, 640, symbolShapes(), { viewBox: '0 0 16 16' });
}

export function faviconSvg() {
  return svgDoc(16, 16, symbolShapes({ soft: false }), { viewBox: '0 0 16 16' });
}

export function wordmarkSvg() {
  const symbolScale = 6;
  const name = productName({ stroke: 10, gap: 7 });
  const textScale = 0.92;
  const textX = 112;
  // Baseline of the name sits level with the cartridge's lower edge.
  const baseline = 8 + 12 * symbolScale - 1;
  return svgDoc(480, 112, [
    el('g', { transform: `translate(4 8) scale(${symbolScale})` }, symbolShapes()),
    el('path', {
      d: name.d,
      fill: 'none',
      stroke: INK,
      'stroke-width': name.stroke,
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
      transform: `translate(${textX} ${baseline - 80 * textScale}) scale(${textScale})`,
    }),
  ]);
}

export function brandFiles() {
  return [
    { paths: ['/brand/tallowbox-symbol.svg'], format: 'svg', text: `${symbolSvg()}\n` },
    { paths: ['/brand/favicon.svg'], format: 'svg', text: `${faviconSvg()}\n` },
    { paths: ['/brand/tallowbox-logo-horizontal.svg'], format: 'svg', text: `${wordmarkSvg()}\n` },
  ];
}
