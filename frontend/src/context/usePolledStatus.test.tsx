// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CommandResult, PageError } from "../bridge/errors";
import { usePolledStatus } from "./usePolledStatus";

const INTERVAL_MS = 2000;
const ok = (value: number): CommandResult<number> => ({ ok: true, value });
const failed = (code: string): CommandResult<number> => ({ ok: false, error: { code, message: code } });

/** A read answering `answers` in turn (the last one again once they run out), counting its calls. */
function reader(...answers: CommandResult<number>[]) {
  const read = vi.fn(
    async () => answers[Math.min(read.mock.calls.length - 1, answers.length - 1)] as CommandResult<number>,
  );
  return read;
}

function polled(
  read: () => Promise<CommandResult<number>>,
  enabled = true,
  settle?: (kept: number | null, answer: number) => number,
) {
  const errors: PageError[] = [];
  const view = renderHook(({ on }) => usePolledStatus(on, INTERVAL_MS, read, (error) => errors.push(error), settle), {
    initialProps: { on: enabled },
  });
  return { view, errors };
}

const tick = () => act(async () => vi.advanceTimersByTimeAsync(INTERVAL_MS));
const settled = () => act(async () => vi.advanceTimersByTimeAsync(0));

describe("usePolledStatus", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("reads at once and again every interval, keeping the latest answer", async () => {
    const read = reader(ok(1), ok(2));
    const { view } = polled(read);
    await settled();
    expect(view.result.current.status).toBe(1);
    await tick();
    expect(read).toHaveBeenCalledTimes(2);
    expect(view.result.current.status).toBe(2);
  });

  it("keeps the last status on a failure and reports it, except NATIVE_REQUIRED", async () => {
    const { view, errors } = polled(reader(ok(1), failed("NATIVE_REQUIRED"), failed("IO_ERROR")));
    await settled();
    await tick();
    expect(errors).toEqual([]);
    await tick();
    expect(errors).toEqual([{ code: "IO_ERROR", message: "IO_ERROR" }]);
    expect(view.result.current.status).toBe(1);
  });

  it("folds each answer into the kept status through settle", async () => {
    const { view } = polled(reader(ok(1), ok(2), ok(3)), true, (kept, answer) => (kept ?? 0) + answer);
    await settled();
    await tick();
    await tick();
    expect(view.result.current.status).toBe(6);
  });

  it("stops reading when disabled or unmounted, and drops an answer that arrives after", async () => {
    let answer: (result: CommandResult<number>) => void = () => undefined;
    const read = vi.fn(() => new Promise<CommandResult<number>>((resolve) => (answer = resolve)));
    const { view, errors } = polled(read);
    view.rerender({ on: false });
    answer(failed("IO_ERROR"));
    await tick();
    view.result.current.refresh();
    expect(read).toHaveBeenCalledTimes(1);
    expect(errors).toEqual([]);
    expect(view.result.current.status).toBeNull();

    view.rerender({ on: true });
    expect(read).toHaveBeenCalledTimes(2);
    view.unmount();
    answer(ok(5));
    await tick();
    expect(read).toHaveBeenCalledTimes(2);
  });

  it("keeps the kept status itself while the answers hold the same data", async () => {
    const answers = [{ running: false }, { running: false }, { running: true }];
    const read = vi.fn(async () => ({ ok: true as const, value: answers[read.mock.calls.length - 1] }));
    const view = renderHook(() => usePolledStatus(true, INTERVAL_MS, read, () => undefined));
    await settled();
    const first = view.result.current.status;
    await tick();
    expect(view.result.current.status).toBe(first);
    await tick();
    expect(view.result.current.status).toEqual({ running: true });
  });

  it("reads once more at refresh while enabled", async () => {
    const read = reader(ok(1), ok(4));
    const { view } = polled(read);
    await settled();
    act(() => view.result.current.refresh());
    await settled();
    expect(read).toHaveBeenCalledTimes(2);
    expect(view.result.current.status).toBe(4);
  });
});
