import { GameWorkspace } from "../games/workspace/GameWorkspace";
import { useFrame } from "./FrameContext";
import { AddGamePage, DownloadsPage, HomePage, PlayPage } from "./pages/PlaceholderPages";
import { SettingsPage } from "./pages/SettingsPage";

export function AreaView() {
  const { area, registry } = useFrame();
  switch (area.kind) {
    case "home":
      return <HomePage />;
    case "games":
      return <AddGamePage />;
    case "play":
      return <PlayPage />;
    case "downloads":
      return <DownloadsPage />;
    case "settings":
      return <SettingsPage />;
    case "game": {
      const game = registry.game(area.gameId);
      return game ? <GameWorkspace game={game} /> : <HomePage />;
    }
  }
}
