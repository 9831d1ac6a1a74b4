import { Fragment, useState } from "react";
import { DiscoverTab } from "../../catalog/browser/DiscoverTab";
import { useFrame } from "../../context/FrameContext";
import { visibleTab, type WorkspaceTab, workspaceTabs } from "../../context/navigation";
import type { RuntimeChoice } from "../../context/games";
import type { GameAdapter } from "../../context/games";
import { RuntimesTab } from "../runtimes/RuntimesTab";
import { LibraryHero } from "./LibraryHero";
import { OverviewTab } from "./OverviewTab";
import { ProfilesTab } from "./ProfilesTab";
import { WorkspaceProvider } from "./WorkspaceContext";

/** A game's area: the hero, the section tabs and the current tab. */
export function GameWorkspace({ adapter }: { adapter: GameAdapter }) {
  // Keyed by game: switching games discards the connector, the dismissals and the open form.
  const Own = adapter.WorkspaceProvider ?? Fragment;
  return (
    <WorkspaceProvider key={adapter.game.id} adapter={adapter}>
      <Own>
        <WorkspaceBody adapter={adapter} />
      </Own>
    </WorkspaceProvider>
  );
}

function WorkspaceBody({ adapter }: { adapter: GameAdapter }) {
  const { game, ModsView } = adapter;
  const { navigation, actions } = useFrame();
  const [form, setForm] = useState<RuntimeChoice | null>(null);
  const tab = visibleTab(adapter, navigation.tab);
  const profileOpen = tab === "Profiles" && navigation.openedProfileId !== null;
  const showTab = (name: WorkspaceTab) => {
    setForm(null);
    actions.setTab(name);
  };
  const newProfile = (runtime: RuntimeChoice) => {
    setForm(runtime);
    actions.setTab("Profiles");
  };
  return (
    <div className="game-workspace">
      {!profileOpen && form === null && (
        <>
          <LibraryHero game={game} />
          <nav className="tabs" aria-label="Game sections">
            {workspaceTabs(adapter).map((name) => (
              <button
                type="button"
                key={name}
                className={name === tab ? "tab selected" : "tab"}
                aria-current={name === tab ? "page" : undefined}
                onClick={() => showTab(name)}
              >
                {name}
              </button>
            ))}
          </nav>
        </>
      )}
      <section className="tab-panel" aria-label={tab}>
        {tab === "Overview" && <OverviewTab newProfile={newProfile} />}
        {tab === "Discover" && <DiscoverTab game={game} />}
        {tab === "Profiles" && <ProfilesTab form={form} setForm={setForm} />}
        {tab === "Mods" && ModsView && <ModsView />}
        {tab === "Runtimes" && <RuntimesTab />}
      </section>
    </div>
  );
}
