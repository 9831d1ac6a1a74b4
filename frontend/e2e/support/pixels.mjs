// What the page draws, read back from a screenshot: the checks that only the drawn page answers (a
// focus ring that a container clips, a selection that forced colours would paint away). The page
// runs at a device scale of 1, so a pixel of the picture is a CSS pixel.

/**
 * The pixels of the page around `box` (a bounding box), `margin` pixels beyond each edge:
 * { left, top, width, height, at(x, y) } where `at` answers [r, g, b] at a page point.
 */
export async function pixelsAround(page, box, margin) {
  const left = Math.max(0, Math.floor(box.x - margin));
  const top = Math.max(0, Math.floor(box.y - margin));
  const width = Math.ceil(box.x + box.width + margin) - left;
  const height = Math.ceil(box.y + box.height + margin) - top;
  // Drawn as it stays: transitions that are running (a selection fading in) end first.
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().iterations !== Number.POSITIVE_INFINITY)
        .map((animation) => animation.finished.catch(() => undefined)),
    ),
  );
  const png = await page.screenshot({ clip: { x: left, y: top, width, height } });
  const rgba = await page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: bitmap.width, base64: btoa(text) };
  }, png.toString("base64"));
  const data = Buffer.from(rgba.base64, "base64");
  const at = (x, y) => {
    const i = ((Math.floor(y) - top) * rgba.width + (Math.floor(x) - left)) * 4;
    return [data[i], data[i + 1], data[i + 2]];
  };
  return { left, top, width, height, at };
}

/** "rgb(1, 2, 3)" or "rgba(...)" as [1, 2, 3]. */
export const rgbOf = (css) =>
  css
    .match(/\d+(\.\d+)?/g)
    .slice(0, 3)
    .map(Number);

export const sameColour = (a, b, tolerance = 40) => a.every((channel, i) => Math.abs(channel - b[i]) <= tolerance);

/** The WCAG contrast ratio of two colours. */
export function contrast(a, b) {
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((channel) => {
      const c = channel / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (high + 0.05) / (low + 0.05);
}

/**
 * The page points of the band `from` < d <= `to` pixels outside `box` along its four straight
 * edges (rounded corners left out): where an outline of that offset and width is drawn.
 */
export function bandAround(box, from, to) {
  const points = [];
  const right = box.x + box.width;
  const bottom = box.y + box.height;
  for (let y = Math.floor(box.y - to); y < Math.ceil(bottom + to); y++) {
    for (let x = Math.floor(box.x - to); x < Math.ceil(right + to); x++) {
      const dx = Math.max(box.x - (x + 0.5), x + 0.5 - right, 0);
      const dy = Math.max(box.y - (y + 0.5), y + 0.5 - bottom, 0);
      if (dx > 0 && dy > 0) continue;
      const d = Math.max(dx, dy);
      if (d > from && d < to) points.push([x, y]);
    }
  }
  return points;
}
