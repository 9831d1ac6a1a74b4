import { DiscoverTab } from "../../catalog/browser/DiscoverTab";
import { useFrame } from "../../frame/FrameContext";
import { visibleTab, type WorkspaceTab, workspaceTabs } from "../../frame/navigation";
import { EmptyState } from "../../frame/pages/PageHeading";
import type { GameDefinition } from "../registry";
import { LibraryHero } from "./LibraryHero";

const TAB_PLACEHOLDERS: Record<Exclude<WorkspaceTab, "Discover">, { title: string; text: string }> = {
  Overview: { title: "Installation and recent profiles", text: "The connected installation and your recent profiles will show here." },
  Profiles: { title: "Profile library", text: "Your profiles for this game will be listed here." },
  Mods: { title: "Shared mods", text: "Mod folders in the game's shared mods folder will be listed here." },
  Runtimes: { title: "Runtimes", text: "The base game and its mod frameworks will be listed here." },
};

/** A game's area: the hero, the section tabs and the current tab. */
export function GameWorkspace({ game }: { game: GameDefinition }) {
  const { navigation, actions } = useFrame();
  const tab = visibleTab(game.id, navigation.tab);
  const profileOpen = tab === "Profiles" && navigation.openedProfileId !== null;
  return (
    <div className="game-workspace">
      {!profileOpen && (
        <>
          <LibraryHero game={game} />
          <nav className="tabs" aria-label="Game sections">
            {workspaceTabs(game.id).map((name) => (
              <button
                type="button"
                key={name}
                className={name === tab ? "tab selected" : "tab"}
                aria-current={name === tab ? "page" : undefined}
                onClick={() => actions.setTab(name)}
              >
                {name}
              </button>
            ))}
          </nav>
        </>
      )}
      <section className="tab-panel" aria-label={tab}>
        {tab === "Discover" ? (
          <DiscoverTab game={game} />
        ) : (
          <>
            <h2 className="section-heading">{tab}</h2>
            <EmptyState title={TAB_PLACEHOLDERS[tab].title} text={TAB_PLACEHOLDERS[tab].text} />
          </>
        )}
      </section>
    </div>
  );
}
