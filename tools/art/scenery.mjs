// Larger scenery pieces: snow-capped peaks, a moon with its halo, mist,
// flames and the id source that keeps clip paths and filters apart.
import { el, pts } from './svg.mjs';

let counter = 0;
export const uid = (prefix) => `${prefix}${(counter += 1)}`;
export const resetIds = () => {
  counter = 0;
};

function jaggedLine(rand, from, to, steps, wobble) {
  const out = [from];
  for (let i = 1; i < steps; i += 1) {
    const t = i / steps;
    out.push([
      from[0] + (to[0] - from[0]) * t + rand.range(-wobble, wobble),
      from[1] + (to[1] - from[1]) * t + rand.range(-wobble, wobble) * 0.6,
    ]);
  }
  out.push(to);
  return out;
}

// A single peak with a lit and a shaded face and a snow cap. `light` is the
// side the light comes from (-1 left, 1 right).
export function peak(rand, { cx, base, top, halfW, rock, shade, snow, snowLine = 0.3, light = -1 }) {
  const apex = [cx + rand.range(-0.05, 0.05) * halfW, top];
  const left = jaggedLine(rand, apex, [cx - halfW, base], 9, halfW * 0.06);
  const right = jaggedLine(rand, apex, [cx + halfW, base], 9, halfW * 0.06);
  const outline = [...left.reverse(), ...right.slice(1)];
  const spineEnd = [cx + light * -0.1 * halfW + rand.range(-0.1, 0.1) * halfW, base];
  const spine = jaggedLine(rand, apex, spineEnd, 7, halfW * 0.05);
  const shadedSide = light < 0 ? right : left.slice().reverse();
  const shadePoly = [...spine, ...shadedSide.slice().reverse()];
  const clip = uid('peak');
  const snowY = top + (base - top) * snowLine;
  const snowEdge = [];
  for (let i = 0; i <= 14; i += 1) {
    const x = cx - halfW + (2 * halfW * i) / 14;
    const dip = i % 2 === 0 ? rand.range(0.06, 0.22) : rand.range(-0.06, 0.04);
    snowEdge.push([x, snowY + (base - top) * dip * (1 - Math.abs(x - cx) / halfW)]);
  }
  const snowPoly = [[cx - halfW, top - 10], [cx + halfW, top - 10], ...snowEdge.reverse()];
  return [
    el('clipPath', { id: clip }, el('polygon', { points: pts(outline) })),
    el('polygon', { points: pts(outline), fill: rock }),
    el('g', { 'clip-path': `url(#${clip})` }, [
      el('polygon', { points: pts(snowPoly), fill: snow }),
      el('polygon', { points: pts(shadePoly), fill: shade, opacity: 0.55 }),
    ]),
  ].join('');
}

export function moon({ x, y, r, color = '#ece8ff', glow = '#a18cff', glowScale = 5, glowOpacity = 0.35 }) {
  const id = uid('moonglow');
  return [
    el('radialGradient', { id }, [
      el('stop', { offset: 0, 'stop-color': glow, 'stop-opacity': glowOpacity }),
      el('stop', { offset: 1, 'stop-color': glow, 'stop-opacity': 0 }),
    ]),
    el('circle', { cx: x, cy: y, r: r * glowScale, fill: `url(#${id})` }),
    el('circle', { cx: x, cy: y, r, fill: color }),
  ].join('');
}

// A soft horizontal band of haze.
export function mist({ x, y, width, height, color = '#c9bfff', opacity = 0.25, blurPx }) {
  const id = uid('mist');
  return [
    el('filter', { id, x: '-20%', y: '-100%', width: '140%', height: '300%' }, el('feGaussianBlur', { stdDeviation: blurPx ?? height / 2 })),
    el('rect', { x, y, width, height, rx: height / 2, fill: color, opacity, filter: `url(#${id})` }),
  ].join('');
}

// Layered flames rising from (x, base), with a blurred glow behind them.
export function flames(rand, { x, base, width, height, count = 9 }) {
  const glow = uid('fireglow');
  const grad = uid('firegrad');
  const tongues = [];
  for (let i = 0; i < count; i += 1) {
    const cx = x + rand.range(-0.5, 0.5) * width;
    const h = height * rand.range(0.45, 1) * (1 - (Math.abs(cx - x) / width) * 0.9);
    const w = width * rand.range(0.12, 0.22);
    const lean = rand.range(-0.25, 0.25) * w;
    tongues.push(
      el('path', {
        d: `M${cx - w / 2},${base} C${cx - w / 2},${base - h * 0.45} ${cx + lean - w * 0.1},${base - h * 0.6} ${cx + lean * 2},${base - h} C${cx + lean + w * 0.25},${base - h * 0.55} ${cx + w / 2},${base - h * 0.4} ${cx + w / 2},${base} Z`,
        fill: `url(#${grad})`,
        opacity: rand.range(0.75, 1),
      }),
    );
  }
  return [
    el('filter', { id: glow, x: '-100%', y: '-100%', width: '300%', height: '300%' }, el('feGaussianBlur', { stdDeviation: width * 0.35 })),
    el('linearGradient', { id: grad, x1: 0, y1: 1, x2: 0, y2: 0 }, [
      el('stop', { offset: 0, 'stop-color': '#ff6a3d' }),
      el('stop', { offset: 0.45, 'stop-color': '#ffb255' }),
      el('stop', { offset: 1, 'stop-color': '#ffe9a8' }),
    ]),
    el('ellipse', { cx: x, cy: base - height * 0.45, rx: width * 0.9, ry: height * 0.75, fill: '#ff7a3d', opacity: 0.55, filter: `url(#${glow})` }),
    tongues.join(''),
  ].join('');
}
