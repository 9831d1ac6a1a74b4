import { describe, expect, it } from "vitest";
import { layerBounds, placePopover, placeTooltip, placeTooltipClear } from "./placement";

const viewport = { width: 800, height: 600 };
const bounds = layerBounds(viewport);
const tip = { width: 100, height: 20 };

describe("tooltip placement", () => {
  it.each([
    ["right of its anchor, centred", { left: 10, top: 100, width: 40, height: 40 }, "right", { left: 60, top: 110 }],
    [
      "to the left when the right edge is near",
      { left: 720, top: 100, width: 40, height: 40 },
      "right",
      { left: 610, top: 110 },
    ],
    ["never left of the margin", { left: 20, top: 100, width: 10, height: 10 }, "left", { left: 8, top: 95 }],
    [
      "above when the bottom edge is near",
      { left: 10, top: 570, width: 40, height: 20 },
      "bottom",
      { left: 8, top: 540 },
    ],
    ["below and centred", { left: 300, top: 10, width: 40, height: 30 }, "bottom", { left: 270, top: 50 }],
  ] as const)("%s", (_, anchor, side, expected) => expect(placeTooltip(anchor, tip, bounds, side)).toEqual(expected));

  it.each([
    ["keeps its side when nothing is open", [], { left: 60, top: 110 }],
    [
      "moves to another side to clear an open popover",
      [{ left: 55, top: 90, width: 200, height: 60 }],
      { left: 8, top: 150 },
    ],
    ["is not drawn when every side would cover one", [{ left: 0, top: 0, width: 800, height: 600 }], null],
  ] as const)("%s", (_, open, expected) =>
    expect(placeTooltipClear({ left: 10, top: 100, width: 40, height: 40 }, tip, bounds, "right", open)).toEqual(
      expected,
    ),
  );
});

describe("popover placement", () => {
  const menu = { width: 150, height: 120 };
  const footer = layerBounds(viewport, 560);
  it.each([
    [
      "below its anchor, right edges lined up",
      { left: 400, top: 100, width: 32, height: 32 },
      bounds,
      { left: 282, top: 141, maxHeight: 451 },
    ],
    [
      "above when the footer leaves no room below",
      { left: 400, top: 440, width: 32, height: 32 },
      footer,
      { left: 282, top: 311, maxHeight: 423 },
    ],
    [
      "shifted right to stay inside the window",
      { left: 20, top: 100, width: 32, height: 32 },
      bounds,
      { left: 8, top: 141, maxHeight: 451 },
    ],
    [
      "on the roomier side, scrolling, when it fits on neither",
      { left: 400, top: 60, width: 32, height: 32 },
      layerBounds({ width: 800, height: 200 }),
      { left: 282, top: 101, maxHeight: 91 },
    ],
  ] as const)("%s", (_, anchor, area, expected) => expect(placePopover(anchor, menu, area)).toEqual(expected));

  it("never reaches below the floor it was given", () => {
    for (let top = 20; top < 540; top += 7) {
      const place = placePopover({ left: 400, top, width: 32, height: 32 }, menu, footer);
      expect(place.top).toBeGreaterThanOrEqual(footer.top);
      expect(place.top + Math.min(menu.height, place.maxHeight)).toBeLessThanOrEqual(footer.bottom);
    }
  });
});
