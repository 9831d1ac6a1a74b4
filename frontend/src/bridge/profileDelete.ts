import { makeCommandCaller } from "./commandSet";

const call = makeCommandCaller("Profile delete is available in the desktop application.");

export const profileDelete = {
  deleteWorkspace: call.command("delete_game_profile"),
};
