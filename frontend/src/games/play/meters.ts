import { z } from "zod/mini";

// A running game's processes and their use of the machine, as every game's session reports it.
const processSchema = z.object({
  processId: z.number(),
  name: z.string(),
  cpuPercent: z.number(),
  memoryBytes: z.number(),
});

export const sessionResourcesSchema = z.object({
  running: z.boolean(),
  cpuPercent: z.catch(z.number(), 0),
  memoryBytes: z.catch(z.number(), 0),
  processCount: z.catch(z.number(), 0),
  processes: z.catch(z.array(processSchema), []),
});

export type SessionResources = z.infer<typeof sessionResourcesSchema>;

const KIB = 1024;
const MIB = 1024 * KIB;
const GIB = 1024 * MIB;
const MEMORY_SCALE = 16 * GIB;
const PROCESS_SCALE = 8;

const positive = (value: number | undefined | null): value is number =>
  typeof value === "number" && Number.isFinite(value) && value > 0;

export function cpuText(percent: number | undefined | null): string {
  if (!positive(percent)) return "0%";
  return percent >= 10 ? `${Math.round(percent)}%` : `${percent.toFixed(1)}%`;
}

export function memoryText(bytes: number | undefined | null): string {
  if (!positive(bytes)) return "0 MB";
  if (bytes < MIB) return `${Math.max(1, Math.round(bytes / KIB))} KB`;
  if (bytes < GIB) return `${(bytes / MIB).toFixed(1)} MB`;
  return `${(bytes / GIB).toFixed(2)} GB`;
}

/** A bar's width in percent: the value against its scale, at most 100; 0 for nothing sensible. */
export function barWidth(value: number | undefined | null, scale: number): number {
  if (!positive(value)) return 0;
  return Math.min(100, Math.round((value / scale) * 100));
}

export interface MeterReading {
  label: "CPU" | "Memory" | "Processes";
  text: string;
  width: number;
}

export function meterReadings(resources: SessionResources | null): MeterReading[] {
  const live = resources?.running ? resources : null;
  return [
    { label: "CPU", text: cpuText(live?.cpuPercent), width: barWidth(Math.min(live?.cpuPercent ?? 0, 100), 100) },
    { label: "Memory", text: memoryText(live?.memoryBytes), width: barWidth(live?.memoryBytes, MEMORY_SCALE) },
    { label: "Processes", text: String(live?.processCount ?? 0), width: barWidth(live?.processCount, PROCESS_SCALE) },
  ];
}
