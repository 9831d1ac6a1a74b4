import { z } from "zod/mini";

/**
 * How the state file may hold a record, as the native reader takes it: an object, or an array of
 * the values in key order (null standing for none). An optional text that is null means none and
 * is dropped; a nullable key that is left out means null. The page then holds one form only.
 */
export interface NoneForms {
  /** Optional keys held as absent: null in the file means none. */
  nullMeansAbsent?: readonly string[];
  /** Keys held as null: an absent key means none. */
  absentMeansNull?: readonly string[];
  /** The document's root is an object only. */
  objectOnly?: boolean;
}

export function storedForm(keys: readonly string[], none: NoneForms): (value: unknown) => unknown {
  return (value) => {
    const object =
      !none.objectOnly && Array.isArray(value) && value.length === keys.length
        ? Object.fromEntries(keys.map((key, index) => [key, value[index]]))
        : value;
    if (typeof object !== "object" || object === null || Array.isArray(object)) return object;
    const held: Record<string, unknown> = { ...object };
    for (const key of none.nullMeansAbsent ?? []) if (held[key] === null) delete held[key];
    for (const key of none.absentMeansNull ?? []) if (!Object.hasOwn(held, key)) held[key] = null;
    return held;
  };
}

/** A record that refuses keys it does not list, read from either stored form. */
export function storedRecord<S extends z.core.$ZodShape>(shape: S, none: NoneForms = {}) {
  return z.pipe(z.transform(storedForm(Object.keys(shape), none)), z.strictObject(shape));
}
