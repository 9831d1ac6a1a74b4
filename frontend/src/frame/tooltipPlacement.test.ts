import { describe, expect, it } from "vitest";
import { placeTooltip } from "./tooltipPlacement";

const viewport = { width: 800, height: 600 };
const tip = { width: 100, height: 20 };

describe("tooltip placement", () => {
  it.each([
    ["right of its anchor, centred", { left: 10, top: 100, width: 40, height: 40 }, "right", { left: 60, top: 110 }],
    ["to the left when the right edge is near", { left: 720, top: 100, width: 40, height: 40 }, "right", { left: 610, top: 110 }],
    ["never left of the margin", { left: 20, top: 100, width: 10, height: 10 }, "left", { left: 8, top: 95 }],
    ["above when the bottom edge is near", { left: 10, top: 570, width: 40, height: 20 }, "bottom", { left: 8, top: 540 }],
    ["below and centred", { left: 300, top: 10, width: 40, height: 30 }, "bottom", { left: 270, top: 50 }],
  ] as const)("%s", (_, anchor, side, expected) => expect(placeTooltip(anchor, tip, viewport, side)).toEqual(expected));
});
