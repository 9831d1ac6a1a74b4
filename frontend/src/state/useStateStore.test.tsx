// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { StateStorage } from "./store";
import { useStateStore } from "./useStateStore";

function Probe({ storage }: { storage: StateStorage }) {
  const store = useStateStore(storage);
  if (!store.ready) return <p>loading</p>;
  return (
    <div>
      <p>{`game:${store.state.lastGameId ?? "none"} saving:${store.saving}`}</p>
      <button
        type="button"
        onClick={() => {
          void store.update((doc) => ({ ...doc, lastGameId: "kenshi" }));
          void store.update((doc) => ({ ...doc, lastGameId: `${doc.lastGameId}+valheim` }));
        }}
      >
        change
      </button>
    </div>
  );
}

describe("state store in a component", () => {
  it("renders loading, then the document, then both updates applied in order", async () => {
    const saved: string[] = [];
    let release: () => void = () => undefined;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const storage: StateStorage = {
      load: async () => null,
      location: async () => "/data/state-v1.json",
      save: async (text) => {
        await gate;
        saved.push(text);
      },
    };
    render(<Probe storage={storage} />);
    expect(screen.getByText("loading")).toBeTruthy();
    await screen.findByText("game:none saving:false");
    act(() => screen.getByRole("button").click());
    await screen.findByText("game:none saving:true");
    await act(async () => release());
    await screen.findByText("game:kenshi+valheim saving:false");
    expect(saved).toHaveLength(2);
  });
});
