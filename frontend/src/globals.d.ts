declare const __TALLOWBOX_E2E__: boolean;
