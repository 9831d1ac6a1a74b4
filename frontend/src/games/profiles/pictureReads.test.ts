import { describe, expect, it } from "vitest";
import { queuePictureRead } from "./pictureReads";

/** A read that answers `name` when its test says so. */
function pending(name: string, started: string[]) {
  let answer: (value: string) => void = () => undefined;
  const read = () => {
    started.push(name);
    return new Promise<string>((resolve) => (answer = resolve));
  };
  return { read, answer: () => answer(name) };
}

const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("picture reads", () => {
  it("runs three at a time in the order asked, drops cancelled ones and their answers", async () => {
    const started: string[] = [];
    const done: string[] = [];
    const reads = ["a", "b", "c", "d", "e", "f"].map((name) => pending(name, started));
    const cancels = reads.map((r) => queuePictureRead(r.read, (answer) => done.push(answer)));
    expect(started).toEqual(["a", "b", "c"]);

    cancels[3]?.(); // d: not started, never starts
    cancels[1]?.(); // b: started, its answer is dropped
    reads[1]?.answer();
    await settled();
    expect(started).toEqual(["a", "b", "c", "e"]);
    expect(done).toEqual([]);

    for (const r of [reads[0], reads[2], reads[4]]) r?.answer();
    await settled();
    expect(started).toEqual(["a", "b", "c", "e", "f"]);
    reads[5]?.answer();
    await settled();
    expect(done).toEqual(["a", "c", "e", "f"]);
  });
});
