import { describe, expect, it } from "vitest";
import { barWidth, cpuText, memoryText, meterReadings } from "./meters";

describe("meter texts", () => {
  it.each([
    [9.96, "10.0%"],
    [10.4, "10%"],
    [0, "0%"],
    [undefined, "0%"],
    [Number.NaN, "0%"],
    [Number.POSITIVE_INFINITY, "0%"],
    [-3, "0%"],
    [0.04, "0.0%"],
    [250.6, "251%"],
  ])("CPU %s → %s", (value, text) => expect(cpuText(value)).toBe(text));

  it.each([
    [512, "1 KB"],
    [1, "1 KB"],
    [0, "0 MB"],
    [Number.NaN, "0 MB"],
    [1536 * 1024 - 1, "1.5 MB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [1073741824, "1.00 GB"],
    [2.5 * 1073741824, "2.50 GB"],
  ])("memory %s → %s", (value, text) => expect(memoryText(value)).toBe(text));
});

describe("bars", () => {
  it.each([
    [32 * 1073741824, 17179869184, 100],
    [8 * 1073741824, 17179869184, 50],
    [9, 8, 100],
    [Number.NaN, 8, 0],
    [-1, 8, 0],
  ])("%s of %s → %s", (value, scale, width) => expect(barWidth(value, scale)).toBe(width));

  it("reads zero everywhere while not running", () => {
    const readings = meterReadings({
      running: false,
      cpuPercent: 50,
      memoryBytes: 1e9,
      processCount: 3,
      processes: [],
    });
    expect(readings.map((r) => [r.text, r.width])).toEqual([
      ["0%", 0],
      ["0 MB", 0],
      ["0", 0],
    ]);
  });

  it("nine processes fill the bar and read 9; CPU above 100 fills its bar", () => {
    const readings = meterReadings({
      running: true,
      cpuPercent: 180,
      memoryBytes: 32 * 1073741824,
      processCount: 9,
      processes: [],
    });
    expect(readings.map((r) => [r.label, r.text, r.width])).toEqual([
      ["CPU", "180%", 100],
      ["Memory", "32.00 GB", 100],
      ["Processes", "9", 100],
    ]);
  });
});
