import { describe, expect, it } from "vitest";
import { unreadMembers } from "../../e2e/support/contractReads.mjs";

describe("the game contract", () => {
  it("has no member that nothing reads", { timeout: 60_000 }, () =>
    expect(unreadMembers("src/context/games.ts", "GameAdapter", 30)).toEqual([]),
  );
});
