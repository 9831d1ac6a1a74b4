// @vitest-environment jsdom
import { act, render, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Announcer, announce, useSettledAnnouncement } from "./Announcer";

describe("announcer", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("says a line again as a new node, so a screen reader repeats it", () => {
    const { container } = render(<Announcer />);
    const region = container.querySelector("[role=status]");
    act(() => announce("Saved a.cfg."));
    const first = region?.firstElementChild;
    act(() => announce("Saved a.cfg."));
    expect(region?.textContent).toBe("Saved a.cfg.");
    expect(region?.firstElementChild).not.toBe(first);
  });

  it("says only the line a change settles on, and nothing for null", () => {
    const { container } = render(<Announcer />);
    const { rerender } = renderHook(({ line }) => useSettledAnnouncement(line), {
      initialProps: { line: null as string | null },
    });
    act(() => announce(""));
    for (const line of ["9 matches across the whole file.", "1 match across the whole file."]) {
      rerender({ line });
      act(() => vi.advanceTimersByTime(100));
    }
    expect(container.textContent).toBe("");
    act(() => vi.runAllTimers());
    expect(container.textContent).toBe("1 match across the whole file.");
    rerender({ line: null });
    act(() => vi.runAllTimers());
    expect(container.textContent).toBe("1 match across the whole file.");
  });
});
