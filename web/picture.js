// The panel's pictures: a number line for each rounding that picks between
// two neighbours, drawn from the numbers the program's steps give as data
// (never from their sentences). Every position is found from exact
// rationals in BigInt, so that the order of the marks, and which side of
// the midpoint a value lies on, is the exact one however close they are;
// where the marks beside the midpoint are too close to tell apart, a
// magnified inset shows the midpoint's surroundings, its ends marked with
// their values.

const svgSpace = "http://www.w3.org/2000/svg";

// A step's number as an exact fraction { n, d } (d > 0): m * 2^e /
// 10^decimals, negated where it is negative; `text`, the number in decimal
// as the program writes it, with "…" where its digits were cut; and its
// count of decimals and whether it was cut, as the step gives them.
export function exactNumber({ m, e, negative, decimals = 0, cut = false }) {
  let n = negative ? -m : m;
  let d = 10n ** BigInt(decimals);
  if (e >= 0) n <<= BigInt(e);
  else d <<= BigInt(-e);
  return { n, d, text: decimalText({ n, d }, decimals) + (cut ? "…" : ""), decimals, cut };
}

// n / d in decimal, exactly, for d = 2^a 5^b: n 10^k / d is whole for k =
// max(a, b), and its digits are the number's, the point k from the end;
// every decimal up to the last that is not 0, and at least `decimals`.
export function decimalText({ n, d }, decimals = 0) {
  let twos = 0;
  let fives = 0;
  let rest = d;
  for (; rest % 2n === 0n; rest /= 2n) ++twos;
  for (; rest % 5n === 0n; rest /= 5n) ++fives;
  const k = Math.max(twos, fives);
  const magnitude = ((n < 0n ? -n : n) * 10n ** BigInt(k)) / d;
  const digits = magnitude.toString().padStart(k + 1, "0");
  const after = digits.slice(digits.length - k).replace(/0+$/, "").padEnd(decimals, "0");
  return `${n < 0n ? "-" : ""}${digits.slice(0, digits.length - k)}${after ? "." : ""}${after}`;
}

// Where a number cut after its k decimals, t (an exact number), stands for
// a value v with t <= v < t + 10^-k: `near`, a close value, where it lies
// in that interval, else the interval's nearer end.
export function within(cutNumber, near) {
  const top = plus(cutNumber, { n: 1n, d: 10n ** BigInt(cutNumber.decimals) });
  return compare(near, cutNumber) < 0 ? cutNumber : compare(near, top) > 0 ? top : near;
}

function plus(x, y) {
  return { n: x.n * y.d + y.n * x.d, d: x.d * y.d };
}

function minus(x, y) {
  return { n: x.n * y.d - y.n * x.d, d: x.d * y.d };
}

export function compare(x, y) {
  const difference = x.n * y.d - y.n * x.d;
  return difference < 0n ? -1 : difference > 0n ? 1 : 0;
}

function absolute(x) {
  return x.n < 0n ? { n: -x.n, d: x.d } : x;
}

// (x - from) / (to - from) as a float, for a position along a line: the
// exact ratio first, then its first digits.
function fraction(x, from, to) {
  const part = minus(x, from);
  const whole = minus(to, from);
  const scaled = (part.n * whole.d * 1_000_000_000n) / (part.d * whole.n);
  return Number(scaled) / 1e9;
}

function element(name, attributes = {}, ...children) {
  const node = document.createElementNS(svgSpace, name);
  for (const [key, value] of Object.entries(attributes)) node.setAttribute(key, String(value));
  node.append(...children);
  return node;
}

function title(text) {
  return element("title", {}, text);
}

// The line's geometry, in the picture's own units.
const width = 400;
const left = 40;
const right = 360;
const tooClose = 8; // marks nearer the midpoint than this, but not on it, are magnified

// The nearest width of 1, 2 or 5 times a power of ten that is at least
// `at_least`, as a fraction.
function roundWidth(atLeast) {
  for (let power = -60; power < 30; ++power) {
    for (const lead of [1n, 2n, 5n]) {
      const w = power >= 0 ? { n: lead * 10n ** BigInt(power), d: 1n } : { n: lead, d: 10n ** BigInt(-power) };
      if (compare(w, atLeast) >= 0) return w;
    }
  }
  return atLeast;
}

// One mark: a tick, or a dot for a value that is rounded, with its name
// beside it and its name and value in its title.
function mark(x, y, { key, name, value, dot, above, unlabelled }, row) {
  const group = element("g", { "data-mark": key, class: `mark ${key}` }, title(`${name} ${value.text}`));
  group.setAttribute("data-x", x.toFixed(3));
  if (dot) {
    group.append(element("circle", { cx: x, cy: y, r: 4.5 }));
  } else {
    group.append(element("line", { x1: x, y1: y - 9, x2: x, y2: y + 9 }));
  }
  if (unlabelled) return group;
  const labelY = above ? y - 14 - 14 * row : y + 24 + 14 * row;
  const anchor = x < left + 40 ? "start" : x > right - 40 ? "end" : "middle";
  group.append(element("text", { x, y: labelY, "text-anchor": anchor, "aria-hidden": "true" }, name));
  return group;
}

// A number line from `low` to `high` (the two neighbours) with their
// midpoint and the other marks, each { key, name, value, dot, at }: `at`,
// where given, is where the mark is drawn, for a value whose digits were
// cut; `name` the picture's accessible name, `described` the id of the
// text that tells it.
export function numberLine({ name, described, low, high, midpoint, marks: given }) {
  const marks = given.map((m) => ({ ...m, at: m.at ?? m.value }));
  const step = minus(high.value, low.value);
  const at = (value) => left + (right - left) * fraction(value, low.value, high.value);
  // The marks beside the midpoint that its scale cannot tell from it.
  const near = marks.filter(({ at: value }) => {
    const gap = absolute(minus(value, midpoint.value));
    return gap.n !== 0n && compare({ n: gap.n * BigInt(right - left), d: gap.d }, { n: BigInt(tooClose) * step.n, d: step.d }) < 0;
  });
  const height = near.length ? 220 : 100;
  const svg = element("svg", { viewBox: `0 0 ${width} ${height}`, role: "img", class: "number-line",
                                "aria-describedby": described });
  svg.append(title(name));
  const main = element("g", { class: "main" });
  const y = 64;
  main.append(element("line", { class: "axis", x1: left - 20, y1: y, x2: right + 20, y2: y }));
  main.append(mark(at(low.value), y, low, 0), mark(at(high.value), y, high, 0));
  main.append(mark(at(midpoint.value), y, { ...midpoint, above: true }, 0));
  // The other marks go in rows of their own, above it; those the inset
  // shows are named there.
  let row = 0;
  for (const m of marks) {
    const unlabelled = near.includes(m);
    main.append(mark(at(m.at), y, { ...m, above: true, unlabelled }, unlabelled ? 0 : ++row));
  }
  svg.append(main);
  if (near.length) {
    // The inset: the midpoint ± w, w the round width that holds the near
    // marks within seven tenths of it.
    const farthest = near.map(({ at: value }) => absolute(minus(value, midpoint.value)))
      .reduce((x, z) => (compare(x, z) >= 0 ? x : z));
    const w = roundWidth({ n: farthest.n * 10n, d: farthest.d * 7n });
    const from = minus(midpoint.value, w);
    const to = plus(midpoint.value, w);
    const fromText = decimalText(from);
    const toText = decimalText(to);
    const insetAt = (value) => left + (right - left) * fraction(value, from, to);
    const inset = element("g", { class: "inset" });
    const yInset = 170;
    const mx = at(midpoint.value);
    // Guides from the midpoint on the line above to the inset's ends.
    inset.append(element("line", { class: "guide", x1: mx, y1: y + 10, x2: left - 20, y2: yInset }),
                 element("line", { class: "guide", x1: mx, y1: y + 10, x2: right + 20, y2: yInset }));
    // The inset's line runs from its one end to the other, each end a
    // tick with its value below it, and the word that it is magnified.
    inset.append(element("line", { class: "axis", x1: left - 20, y1: yInset, x2: right + 20, y2: yInset }));
    for (const [x, text, anchor] of [[left, fromText, "start"], [right, toText, "end"]]) {
      inset.append(element("g", { class: "end" }, title(text),
                           element("line", { x1: x, y1: yInset - 5, x2: x, y2: yInset + 5 }),
                           element("text", { x, y: yInset + 24, "text-anchor": anchor }, text)));
    }
    inset.append(element("text", { x: (left + right) / 2, y: yInset + 44, "text-anchor": "middle", class: "scale" },
                         title(`magnified: ${fromText} to ${toText}`), "magnified"));
    // Its marks: the midpoint, and the others within it, named above it.
    const shown = [{ ...midpoint, at: midpoint.value }, ...marks]
      .filter(({ at: value }) => compare(value, from) >= 0 && compare(value, to) <= 0);
    shown.forEach((m, i) => inset.append(mark(insetAt(m.at), yInset, { ...m, above: true }, i)));
    svg.append(inset);
  }
  return svg;
}
