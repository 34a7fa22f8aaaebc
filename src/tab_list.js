// Lookups on the tab list, and the redraw that follows a change to it. The strip that draws the
// list sits above the modules that change the list, so it hands its drawing in here.
import { state } from './state.js';

let drawStrip = () => {};

export function setTabStrip(draw) {
  drawStrip = draw;
}

// Rebuilds the strip from the list.
export function renderTabs() {
  drawStrip();
}

export function findTab(id) {
  return state.openTabs.find((tab) => tab.id === id);
}

export function activeTab() {
  return state.activeTabId === null ? undefined : findTab(state.activeTabId);
}
