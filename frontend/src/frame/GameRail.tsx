import { Play, Plus, Settings } from "lucide-react";
import type { ReactNode } from "react";
import { GameArt } from "../games/GameArt";
import { useFrame } from "../context/FrameContext";
import { Tooltip } from "../ui/Tooltip";

interface RailButtonProps {
  label: string;
  active: boolean;
  kind: "plain" | "game" | "add";
  onPress(): void;
  children: ReactNode;
}

function RailButton({ label, active, kind, onPress, children }: RailButtonProps) {
  return (
    <Tooltip text={label}>
      <button
        type="button"
        className={`rail-button rail-${kind}${active ? " active" : ""}`}
        aria-label={label}
        aria-current={active ? "page" : undefined}
        onClick={onPress}
      >
        <span className="rail-indicator" aria-hidden="true" />
        {children}
      </button>
    </Tooltip>
  );
}

export function GameRail() {
  const { registry, area, actions } = useFrame();
  return (
    <aside className="game-rail" aria-label="Game navigation">
      <RailButton label="Play" kind="plain" active={area.kind === "play"} onPress={() => actions.showArea("play")}>
        <Play size={20} strokeWidth={1.8} />
      </RailButton>
      <div className="rail-divider" />
      {registry.games().map((game) => (
        <RailButton
          key={game.id}
          label={game.displayName}
          kind="game"
          active={area.kind === "game" && area.gameId === game.id}
          onPress={() => actions.openGame(game.id)}
        >
          <GameArt game={game} variant="capsule" className="rail-tile" />
        </RailButton>
      ))}
      <RailButton label="Add game" kind="add" active={area.kind === "games"} onPress={() => actions.showArea("games")}>
        <Plus size={22} strokeWidth={1.7} />
      </RailButton>
      <div className="rail-spacer" />
      <RailButton
        label="Settings"
        kind="plain"
        active={area.kind === "settings"}
        onPress={() => actions.showArea("settings")}
      >
        <Settings size={20} strokeWidth={1.8} />
      </RailButton>
    </aside>
  );
}
