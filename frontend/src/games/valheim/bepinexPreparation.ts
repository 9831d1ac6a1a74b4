import type { CommandResult } from "../../bridge/errors";
import * as valheim from "./commands";

// One preparation per profile at a time, visible to every view: the creation form starts one as the
// new profile opens, and the profile's view waits for it before it asks whether BepInEx is there.

const running = new Map<string, Promise<CommandResult<unknown>>>();

export function prepareBepinex(profileId: string): Promise<CommandResult<unknown>> {
  const pending = running.get(profileId);
  if (pending) return pending;
  const started = valheim.prepareProfile({ profileId }).finally(() => running.delete(profileId));
  running.set(profileId, started);
  return started;
}

export const runningPreparation = (profileId: string): Promise<CommandResult<unknown>> | undefined =>
  running.get(profileId);
