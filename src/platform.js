// Marks the root element with the platform, which decides the viewport's box in the style sheet.

const PLATFORMS = [
  { needle: 'win', className: 'platform-win32', name: 'Windows' },
  { needle: 'mac', className: 'platform-darwin', name: 'macOS' },
  { needle: 'linux', className: 'platform-linux', name: 'Linux' },
];

export function detectPlatform() {
  const platform = String(navigator.platform || '').toLowerCase();
  const agent = String(navigator.userAgent || '').toLowerCase();
  const match = PLATFORMS.find(({ needle }) => platform.includes(needle) || agent.includes(needle));
  if (!match) {
    return;
  }
  document.documentElement.classList.add(match.className);
  console.log(`🖥️ 检测到平台: ${match.name}`);
}
