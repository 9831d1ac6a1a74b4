import type { CommandResult } from "../../bridge/errors";
import type { SessionResources } from "../play/meters";
import type { SessionStatus } from "./records";

/** One poll of the Valheim session: its status, and its meters when they could be read. */
export interface SessionReading {
  status: SessionStatus;
  resources: SessionResources | null;
}

/** The two answers of a poll as one reading; a failed status fails it, failed meters only leave them out. */
export function sessionReading(
  status: CommandResult<SessionStatus>,
  resources: CommandResult<SessionResources>,
): CommandResult<SessionReading> {
  if (!status.ok) return status;
  return { ok: true, value: { status: status.value, resources: resources.ok ? resources.value : null } };
}

/** A reading without meters keeps the last ones read, so that one failed read does not blank them. */
export const keepLastMeters = (kept: SessionReading | null, reading: SessionReading): SessionReading =>
  reading.resources === null ? { ...reading, resources: kept?.resources ?? null } : reading;
