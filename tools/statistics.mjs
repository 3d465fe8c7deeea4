// The few statistics the benchmarks print, in one place so that every figure they
// call a median or a p99 is worked out the same way.

/** The finite values, sorted. @param {number[]} values */
const sortedFinite = (values) => values.filter(Number.isFinite).sort((a, b) => a - b);

/**
 * The middle of the finite values, the mean of the two middle ones for an even count;
 * NaN for none.
 * @param {number[]} values
 */
export function median(values) {
  const sorted = sortedFinite(values);
  const middle = sorted.length / 2;
  if (!sorted.length) return NaN;
  return Number.isInteger(middle)
    ? (sorted[middle - 1] + sorted[middle]) / 2
    : sorted[Math.floor(middle)];
}

/**
 * The smallest finite value that at least `share` of them do not exceed (the nearest
 * rank: 0.99 of a hundred values is the 99th); NaN for none.
 * @param {number[]} values
 * @param {number} share between 0 and 1
 */
export function quantile(values, share) {
  const sorted = sortedFinite(values);
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(share * sorted.length) - 1))];
}
