import { GameWorkspace } from "../games/workspace/GameWorkspace";
import { useFrame } from "../context/FrameContext";
import { DownloadsPage } from "./pages/DownloadsPage";
import { LibraryPage } from "./pages/LibraryPage";
import { PlayPage } from "./pages/PlayPage";
import { SettingsPage } from "./pages/SettingsPage";

export function AreaView() {
  const { area, registry } = useFrame();
  switch (area.kind) {
    case "home":
      return <LibraryPage kind="home" />;
    case "games":
      return <LibraryPage kind="games" />;
    case "play":
      return <PlayPage />;
    case "downloads":
      return <DownloadsPage />;
    case "settings":
      return <SettingsPage />;
    case "game": {
      const adapter = registry.adapter(area.gameId);
      return adapter ? <GameWorkspace adapter={adapter} /> : <LibraryPage kind="home" />;
    }
  }
}
