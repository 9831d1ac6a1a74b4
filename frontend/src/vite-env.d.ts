/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_TALLOWBOX_MAKER_ORIGIN?: string;
  readonly VITE_TALLOWBOX_DATABASE_ORIGIN?: string;
  readonly VITE_TALLOWBOX_DATABASE_KEY?: string;
  readonly VITE_TALLOWBOX_STORAGE_ORIGIN?: string;
  readonly VITE_TALLOWBOX_SPONSOR_ORIGIN?: string;
}
