import { appCommands, type CommandTable } from "../bridge/commandTable";
import { GameRegistry } from "../context/games";
import { kenshiAdapter } from "./kenshi/adapter";
import { valheimAdapter } from "./valheim/adapter";

/** Every game the page knows, in the rail's order; a game is added here and in its own folder. */
export const gameRegistry = new GameRegistry([kenshiAdapter, valheimAdapter]);

/** Every command the page sends: the application's and each registered game's. */
export const commandTable: CommandTable = Object.assign(
  {},
  appCommands,
  ...gameRegistry.adapters().map((adapter) => adapter.commands),
);
