// The panel "How these values were reached": every step of a run's
// evaluation, from the program's own core (explainer in runtime.js), in
// plain numbers with the rounded places marked, and beside t2 what the two
// usual shortcuts give, worked out here in JavaScript's doubles, with why the
// program's value differs wherever it does. Every number shown is exact:
// the values are taken apart into whole numbers and written out by BigInt.

// v = m * 2^e, exactly, for m a BigInt.
class Exact {
  constructor(m, e) {
    this.m = m;
    this.e = e;
  }

  static ofSingle(bits) {
    const field = (bits >>> 23) & 0xff;
    const fraction = BigInt(bits & 0x7fffff);
    const m = field === 0 ? fraction : fraction | 0x800000n;
    return new Exact(bits >>> 31 ? -m : m, field === 0 ? -149 : field - 150);
  }

  static ofDouble(v) {
    const view = new DataView(new ArrayBuffer(8));
    view.setFloat64(0, v);
    const bits = view.getBigUint64(0);
    const field = Number((bits >> 52n) & 0x7ffn);
    const fraction = bits & 0xfffffffffffffn;
    const m = field === 0 ? fraction : fraction | (1n << 52n);
    return new Exact(bits >> 63n ? -m : m, field === 0 ? -1074 : field - 1075);
  }

  // The sign of this - other.
  compare(other) {
    const e = Math.min(this.e, other.e);
    const x = this.m << BigInt(this.e - e);
    const y = other.m << BigInt(other.e - e);
    return x < y ? -1 : x > y ? 1 : 0;
  }

  // Halfway between this and other.
  midpoint(other) {
    const e = Math.min(this.e, other.e);
    return new Exact((this.m << BigInt(this.e - e)) + (other.m << BigInt(other.e - e)), e - 1);
  }

  // Every digit, and no zero after the last one that counts.
  toString() {
    if (this.e >= 0) return (this.m << BigInt(this.e)).toString();
    const n = -this.e;
    const negative = this.m < 0n;
    const digits = ((negative ? -this.m : this.m) * 5n ** BigInt(n)).toString().padStart(n + 1, "0");
    const whole = digits.slice(0, -n);
    const fraction = digits.slice(-n).replace(/0+$/, "");
    return (negative ? "-" : "") + whole + (fraction ? "." + fraction : "");
  }
}

// How far n lies from a value, in words: "1 more than S", "128 less than D".
const apart = (n, what) => (n > 0n ? `${n} more than ${what}` : `${-n} less than ${what}`);

// What the two shortcuts give for t2, in doubles as most calculations take
// it: { root: the root of D in double rounded again to single, and the root
// of D in double; sum: the radicand summed in double, and its root rounded
// once, as the program would round it }.
export function shortcuts(steps, roundedRoot) {
  const d = Number(steps.roundedRadicand); // exact: D is a double
  const rootInDouble = Math.sqrt(d);
  const singleBits = (v) => {
    const view = new DataView(new ArrayBuffer(4));
    view.setFloat32(0, v);
    return view.getUint32(0);
  };
  const [a2, b2, c2] = [steps.a * steps.a, steps.b * steps.b, steps.c * steps.c];
  let sum = a2 * b2;
  sum += c2;
  sum += b2 * c2;
  sum += a2;
  sum += c2 * a2;
  sum += b2;
  return {
    root: { t2: singleBits(Math.fround(rootInDouble)), rootInDouble },
    sum: { t2: roundedRoot(BigInt(sum)), sum: BigInt(sum) },
  };
}

// The panel's lines: each { text, rounded } with `rounded` naming the
// rounding that the line shows, if any, for the panel to mark.
export function panelLines(steps, cut) {
  const single = (bits) => Exact.ofSingle(bits).toString();
  const out = [];
  const say = (text, rounded = null) => out.push({ text, rounded });
  const { a, b, c } = steps;
  say(`Read: a = ${a}, b = ${b}, c = ${c}` +
      (steps.count < 3 ? ` (${steps.count} of 3 values read; the missing ones count as 0)` : "") +
      ". Every value below is exact; the program prints each result to six decimals.");

  if (BigInt(steps.wrappedSum) === steps.pairSum) {
    say(`t1: (b+c)·a + (c+a)·b + (b+a)·c = ${steps.pairSum}, which fits in 16 bits: t1 = ${steps.wrappedSum}.`);
  } else {
    say(`t1: (b+c)·a + (c+a)·b + (b+a)·c = ${steps.pairSum}, kept to 16 bits as the program's integers are, ` +
        `wraps to t1 = ${steps.wrappedSum}.`, "wrapped to 16 bits");
  }

  say(`S = a²b² + c² + b²c² + a² + c²a² + b² = ${steps.radicand}, exactly (in 64-bit integers).`);
  if (steps.roundingMoved === 0n) {
    say(`D = S in double precision = ${steps.roundedRadicand}: S needs no more than 53 significant bits, ` +
        `so nothing is rounded.`);
  } else {
    say(`D = S rounded to double precision, to its nearest value with 53 significant bits (ties to ` +
        `even) = ${steps.roundedRadicand}, which is ${apart(steps.roundingMoved, "S")}.`, "rounded to double");
  }

  const below = single(steps.rootBelow);
  const above = single(steps.rootAbove);
  // Halfway between the two values around the root (the root itself when exact).
  const midpoint = Exact.ofSingle(steps.rootBelow).midpoint(Exact.ofSingle(steps.rootAbove));
  const t2 = single(steps.t2);
  if (steps.rootPlace === "exact") {
    say(`√D = ${below} exactly, a single-precision value: t2 = ${t2}.`);
  } else {
    const mid = midpoint.toString();
    const where = {
      "below the midpoint": `below their midpoint ${mid}, so it rounds down`,
      "the midpoint": `exactly on their midpoint ${mid}: a tie, which goes to the even value`,
      "above the midpoint": `above their midpoint ${mid}, so it rounds up`,
    }[steps.rootPlace];
    say(`√D lies between the single-precision values ${below} and ${above}, ${where}: t2 = ${t2}.`,
        "rounded once to single");
  }

  const difference = new Exact(steps.difference, -23);
  if (difference.compare(Exact.ofSingle(steps.t)) === 0) {
    say(`t = t1 − t2 = ${difference}, exactly a single-precision value: t = ${single(steps.t)}.`);
  } else {
    say(`t1 − t2 = ${difference} exactly, rounded once to single precision: t = ${single(steps.t)}.`,
        "rounded once to single");
  }

  // The shortcuts, beside t2.
  const viaDouble = single(cut.root.t2);
  if (cut.root.t2 === steps.t2) {
    say(`Shortcut: the root taken in double precision and rounded again to single gives ${viaDouble}, ` +
        `the same t2.`);
  } else {
    const root = Exact.ofDouble(cut.root.rootInDouble);
    const side = root.compare(midpoint) === 0
      ? `exactly the midpoint ${midpoint}, though the exact root lies ${steps.rootPlace}: the second rounding ` +
        `sees a tie and goes to the even value`
      : `across the midpoint ${midpoint} from the exact root, so the second rounding goes the other way`;
    say(`Shortcut: the root taken in double precision and rounded again to single gives ${viaDouble}, not ` +
        `${t2}. Rounded to double, √D is ${root}, ${side}. The program rounds the exact root once.`,
        "rounded twice");
  }
  const viaSum = single(cut.sum.t2);
  const drift = cut.sum.sum - steps.radicand;
  if (drift === 0n) {
    say(`Shortcut: the radicand summed in double precision is S itself here, ` +
        `and gives the same t2.`);
  } else if (cut.sum.t2 === steps.t2) {
    say(`Shortcut: the radicand summed in double precision is ${cut.sum.sum}, ${apart(drift, "S")}, ` +
        `and its root gives ${viaSum}, the same t2.`, "rounded at every step");
  } else {
    say(`Shortcut: the radicand summed in double precision is ${cut.sum.sum}. That is ${apart(drift, "S")} ` +
        `and ${apart(cut.sum.sum - steps.roundedRadicand, "D")}, and its root gives ${viaSum}, not ${t2}. ` +
        `Each product and partial sum past 2^53 keeps only 53 significant bits there, so the sum drifts; the ` +
        `program sums in 64-bit integers, exactly, and rounds once, to D.`, "rounded at every step");
  }
  return out;
}
