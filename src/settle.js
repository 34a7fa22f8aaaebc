// Small helpers for the page's asynchronous steps.

// Resolves after `promise` settles, dropping a failure: for operations whose failure the page
// deliberately ignores (hiding, showing, focusing or closing a web view, probes, reports).
export async function ignoreFailure(promise) {
  try {
    await promise;
  } catch {
    // dropped on purpose
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
