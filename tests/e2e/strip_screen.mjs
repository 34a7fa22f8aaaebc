// Reading the main window of the application from screenshots: where the tab strip's active tab
// is, whether a tab page fills the viewport, whether the settings dialog is up, and where the
// toolbar's controls are. Positions are in the window's logical pixels (GDK_SCALE 1 here).
import { execFileSync } from 'node:child_process';
import { clickAt, screenshot, waitFor, windowGeometry, xdotool } from './harness.mjs';

// Row through the toolbar's pills and round buttons, whatever the toolbar's height.
export const STRIP_Y = 20;

// A screenshot decoded to RGB bytes.
export class Shot {
  constructor(file) {
    this.file = file;
    const ppm = execFileSync('/usr/bin/convert', [file, '-depth', '8', 'ppm:-'], { maxBuffer: 64 << 20 });
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(ppm.subarray(0, 40).toString('latin1'));
    this.width = Number(header[1]);
    this.height = Number(header[2]);
    this.data = ppm.subarray(header[0].length);
  }

  rgb(x, y) {
    const i = (y * this.width + x) * 3;
    return [this.data[i], this.data[i + 1], this.data[i + 2]];
  }

  hex(x, y) {
    return `#${this.rgb(x, y).map((v) => v.toString(16).padStart(2, '0')).join('')}`;
  }

  // Whether every pixel of the rectangle has the colour.
  solid({ x, y, width, height }, colour) {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(colour.slice(i, i + 2), 16));
    for (let row = y; row < y + height; row += 1) {
      for (let i = (row * this.width + x) * 3, end = i + width * 3; i < end; i += 3) {
        if (this.data[i] !== r || this.data[i + 1] !== g || this.data[i + 2] !== b) return false;
      }
    }
    return true;
  }

  // The pixels of the rectangle, for comparing two screenshots.
  crop({ x, y, width, height }) {
    const rows = [];
    for (let row = y; row < y + height; row += 1) {
      const start = (row * this.width + x) * 3;
      rows.push(this.data.subarray(start, start + width * 3));
    }
    return Buffer.concat(rows);
  }
}

export function shoot(name, windowId) {
  return new Shot(screenshot(name, windowId));
}

// Takes screenshots until `accept` approves one; the last one is kept under `name`.
export async function waitForShot(name, windowId, accept, { timeout = 20000, what = name } = {}) {
  try {
    return await waitFor(
      () => {
        const shot = shoot(name, windowId);
        return accept(shot) ? shot : null;
      },
      { timeout, interval: 150, what },
    );
  } catch (error) {
    // The whole screen as the wait ended, kept apart from the window's last shot (a later run of
    // the same name overwrites that one), so that a failure can be looked at afterwards.
    try {
      error.message += ` (the screen then: ${screenshot(`${name}-failed-${process.pid}`)})`;
    } catch {
      // No screen to keep: the wait's own error says enough.
    }
    throw error;
  }
}

// The top edge of the tab page when a page of this colour covers everything below the toolbar
// (full width, down to the bottom edge), else null.
export function viewportFilledWith(shot, colour) {
  const middle = Math.floor(shot.width / 2);
  let top = 0;
  while (top < shot.height && shot.hex(middle, top) !== colour) top += 1;
  // The toolbar (about 40 px) stays visible above the page.
  if (top < 30 || top > 60) return null;
  return shot.solid({ x: 0, y: top, width: shot.width, height: shot.height - top }, colour) ? top : null;
}

// The active tab's pill in the strip (blue-to-violet gradient): its left and right edge.
export function activePill(shot, y = STRIP_Y) {
  let left = -1;
  let right = -1;
  for (let x = 0; x < shot.width; x += 1) {
    const [r, g, b] = shot.rgb(x, y);
    if (b >= 200 && r <= 140 && g <= 120) {
      if (left < 0) left = x;
      right = x;
    }
  }
  return left < 0 ? null : { left, right, width: right - left + 1 };
}

function greyish([r, g, b]) {
  return Math.abs(r - g) < 8 && Math.abs(g - b) < 8 && r < 0xa0;
}

// The settings dialog is up: its dimming overlay covers the whole window, toolbar included,
// and its card sits in the middle.
export function settingsOpen(shot) {
  const corners = [shot.rgb(5, 5), shot.rgb(5, shot.height - 5), shot.rgb(shot.width - 5, shot.height - 5)];
  const card = shot.rgb(Math.floor(shot.width / 2) - 200, Math.floor(shot.height / 2) + 45);
  return corners.every(greyish) && !greyish(card);
}

// Toolbar controls, measured from the window's size: the round buttons are 32 px with a 10 px
// gap at the toolbar's right end (12 px padding); the default tab is the strip's first pill.
export const controls = {
  add: (shot) => [shot.width - 28, STRIP_Y],
  gear: (shot) => [shot.width - 70, STRIP_Y],
  defaultTab: () => [50, STRIP_Y],
  // Inside the dialog card, centred in the window.
  reset: (shot) => [Math.floor(shot.width / 2) + 104, Math.floor(shot.height / 2) + 45],
  save: (shot) => [Math.floor(shot.width / 2) + 176, Math.floor(shot.height / 2) + 45],
  // Inside an active pill: the address field starts after the 14 px padding; the go button and
  // the close button (the engine's default buttons) end it.
  addressField: (pill) => [pill.left + 60, STRIP_Y],
  go: (pill) => [pill.right - 60, STRIP_Y],
  close: (pill) => [pill.right - 26, STRIP_Y],
};

// Clicks, then rests the pointer low in the viewport area, where no tooltip (the gear button
// has one) can cover what the next screenshot looks at.
export function click(windowId, [x, y]) {
  const rest = String(windowGeometry(windowId).height - 10);
  clickAt(windowId, [x, y]);
  xdotool('mousemove', '--window', windowId, '10', rest);
}
