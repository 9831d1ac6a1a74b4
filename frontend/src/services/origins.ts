// Origins of the web services outside the application. They are fixed when the page is built; a
// release build has no way for a page script to change them. Only the test build reads them from
// the settings the test host injects, so browser tests can point them at loopback stand-ins.

export interface OutsideOrigins {
  /** The maker's web site and web API. */
  maker: string;
  /** The hosted database's REST endpoint and its public key. */
  database: string;
  databaseKey: string;
  /** Release file storage. */
  storage: string;
  /** The sponsor (advertising) service. */
  sponsor: string;
}

const RELEASE_ORIGINS: OutsideOrigins = {
  maker: import.meta.env.VITE_TALLOWBOX_MAKER_ORIGIN ?? "https://tallowbox.gg",
  database: import.meta.env.VITE_TALLOWBOX_DATABASE_ORIGIN ?? "https://db.tallowbox.gg",
  databaseKey: import.meta.env.VITE_TALLOWBOX_DATABASE_KEY ?? "",
  storage: import.meta.env.VITE_TALLOWBOX_STORAGE_ORIGIN ?? "https://releases.tallowbox.gg",
  sponsor: import.meta.env.VITE_TALLOWBOX_SPONSOR_ORIGIN ?? "https://sponsor.tallowbox.gg",
};

interface TestSettings {
  pageSettings?: { origins?: Partial<OutsideOrigins> };
}

function testOrigins(): OutsideOrigins {
  const injected = (window as unknown as { __TALLOWBOX_TEST__?: TestSettings }).__TALLOWBOX_TEST__;
  return { ...RELEASE_ORIGINS, ...injected?.pageSettings?.origins };
}

export const origins: OutsideOrigins = __TALLOWBOX_E2E__ ? testOrigins() : RELEASE_ORIGINS;
