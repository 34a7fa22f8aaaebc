// The settings dialog's open state, asked by the modules that show tab web views.
import { state } from './state.js';

// Set while the dialog waits for the tab web views to be hidden, before it is shown.
let opening = false;

export function setSettingsOpening(on) {
  opening = on;
}

export function isSettingsOpen() {
  return state.els.settingsModal.classList.contains('open');
}

// Tab web views would cover the dialog and take the keys meant for its input: none may be shown
// or focused from the moment the dialog starts opening until it is closed.
export function settingsHoldViews() {
  return opening || isSettingsOpen();
}
