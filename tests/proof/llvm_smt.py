"""The meaning of a function in clang's LLVM IR, as z3 bit-vector terms.

A function's text (as `clang -S -emit-llvm` writes it) is read into its
blocks, and the blocks are followed from the entry, each under the condition
on the arguments that reaches it. What the function returns is one term of
its arguments, and beside it two conditions:

- `poison`: where the value returned is poison (an `nsw`, `nuw` or `exact`
  flag broken, a shift by the width or more, a `ctlz`/`cttz` of zero when
  the call says that is poison);
- `undefined`: where the function's behaviour is undefined (a division by
  zero or a signed one that overflows, a branch on poison, a `noundef`
  return or argument of poison, a read of a table past its end).

A proof states that neither holds on its domain, then its property. Only
what the core's functions use is read; anything else is an error, never
skipped: a loop, a call other than the intrinsics below and the module's
own functions (whose result is any value at all, and whose arguments a proof
in steps can name). A load from other memory than a constant array (the caller's, a
table of structs) gives any value at all, a new one at each pass of a loop,
so no proof can rest on it, and stores are not followed: what they write
reaches no value returned, and a loop that stores and loads is refused.
"""

import re

import z3

class Unsupported(Exception):
    """The IR holds something this reader does not give a meaning to."""


def _width(type_text):
    m = re.fullmatch(r"i(\d+)", type_text.strip())
    if not m:
        raise Unsupported("not an integer type: " + type_text)
    return int(m.group(1))


# An aggregate's type: a struct {i64, i8} or an array [2 x i64] (as
# aarch64 returns a small struct), read alike as a list of its fields' types.
AGGREGATE = r"\{[^}]*\}|\[\d+ x i\d+\]"


def _fields(type_text):
    """The types of an aggregate's fields."""
    array = re.fullmatch(r"\[(\d+) x (i\d+)\]", type_text.strip())
    if array:
        return [array.group(2)] * int(array.group(1))
    return [t.strip() for t in type_text.strip().strip("{}").split(",")]


class Value:
    """A value as a term, or the fields of a struct; with its poison."""

    def __init__(self, term, poison=z3.BoolVal(False), fields=None):
        self.term = term
        self.poison = poison
        self.fields = fields


class Module:
    """The functions and the constant tables of one IR file."""

    def __init__(self, text):
        self.text = text
        self.tables = {}
        for m in re.finditer(r"^(@[\w.$]+) = .*?constant \[(\d+) x (i\d+)\] \[([^\]]*)\]", text, re.M):
            entries = [int(x.split()[1]) for x in m.group(4).split(",")]
            self.tables[m.group(1)] = (_width(m.group(3)), entries)
        # A struct whose one field is such an array (a table built while
        # compiling, kept in a struct of its own).
        for m in re.finditer(r'^(@[\w.$]+) = .*?constant (%"[^"]+"|%[\w.]+) \{ \[(\d+) x (i\d+)\] \[([^\]]*)\] \}',
                             text, re.M):
            entries = [int(x.split()[1]) for x in m.group(5).split(",")]
            self.tables[m.group(1)] = (_width(m.group(4)), entries)
        for m in re.finditer(r'^(@[\w.$]+) = .*?constant \[(\d+) x i8\] c"((?:[^"\\]|\\[0-9A-Fa-f]{2})*)"', text, re.M):
            raw = re.sub(r"\\([0-9A-Fa-f]{2})", lambda h: chr(int(h.group(1), 16)), m.group(3))
            self.tables[m.group(1)] = (8, [ord(c) for c in raw])

    def function(self, name):
        # The parameters to the line's last ")" before its "{": a type's
        # attribute may hold parentheses of its own (sret(...)).
        m = re.search(r"^define [^@\n]*@" + re.escape(name) + r"\(([^\n]*)\)[^()\n]*\{\n(.*?)^\}", self.text,
                      re.M | re.S)
        if not m:
            # Found by its source name where a target spells a 64-bit
            # parameter otherwise: std::uint64_t is an unsigned long on
            # x86-64 and aarch64 (m), an unsigned long long on 32-bit ARM
            # (y); std::int64_t l or x.
            same = [n for n in self.names() if _source_name(n) == _source_name(name)]
            if len(same) == 1 and same[0] != name:
                return self.function(same[0])
            raise Unsupported("no function " + name)
        return Function(self, name, m.group(1), m.group(2))

    def struct_fields(self, type_text):
        """The integer fields of a named struct type, nested structs
        flattened, padding arrays left out: [(path, width)]."""
        m = re.search(r"^" + re.escape(type_text) + r" = type \{ (.*) \}$", self.text, re.M)
        if not m:
            raise Unsupported("no struct type " + type_text)
        out = []
        for k, field in enumerate(_split_types(m.group(1))):
            if re.fullmatch(r"i\d+", field):
                out.append(((k,), _width(field)))
            elif field.startswith("%"):
                out += [((k,) + path, w) for path, w in self.struct_fields(field)]
        return out

    def names(self):
        return re.findall(r"^define [^@]*@([\w.$]+)\(", self.text, re.M)


class Function:
    def __init__(self, module, name, parameters, body):
        self.module = module
        self.name = name
        self.parameters = []
        # A struct returned through memory the caller gives (sret): its
        # parameter, whose stores make the value returned.
        self.sret = None
        for p in _split_types(parameters):
            words = p.split()
            if " sret(" in p:
                self.sret = (words[-1], re.search(r"sret\(([^)]*)\)", p).group(1))
                continue
            self.parameters.append((_argument_type(p), words[-1], "noundef" in words))
        self.blocks = {}
        self.order = []
        label = "entry"
        first = True
        for line in body.splitlines():
            line = line.split(";")[0].rstrip() if not line.lstrip().startswith(";") else ""
            if not line.strip():
                continue
            m = re.fullmatch(r"([\w.]+):.*", line)
            if m and not line.startswith(" "):
                label = m.group(1)
                first = False
                continue
            if first:
                # The entry block is named by the number of the arguments.
                label = str(len(self.parameters) + (self.sret is not None))
                first = False
            if label not in self.blocks:
                self.blocks[label] = []
                self.order.append(label)
            self.blocks[label].append(line.strip())

    def run(self, arguments, trips=0, inline=False):
        """(returned Value, poison of it, undefined) for argument terms. A
        block that branches to itself (a loop of one block) is followed
        through at most `trips` passes; one more is undefined, so that no
        proof holds of a loop the bound cuts short."""
        if len(arguments) != len(self.parameters):
            raise Unsupported("%s takes %d arguments" % (self.name, len(self.parameters)))
        # With `inline`, a call of a function of this module is its body run
        # on the call's arguments (a target may make a function one call of
        # another); without it, any value, for a proof in steps.
        self.inline = inline
        self.trips = trips
        env = {}
        undefined = []
        # Each division as (dividend, divisor, quotient), in the IR's order:
        # what a proof in steps names the values between them by.
        self.divisions = []
        # Each comparison as (predicate, left, right), in the IR's order.
        self.comparisons = []
        # Each intrinsic's call as (name, its first argument), in order.
        self.calls = []
        # Each call of a function of the module as (its name, its arguments'
        # terms, the Value it returns), in order.
        self.module_calls = []
        # Each binary operation as (its name, left, right, result), in order.
        self.binaries = []
        # Each flag of a binary operation (nuw, nsw, exact) as (its
        # operation's name, the flag, left, right, the condition under which
        # it breaks and makes the result poison), in order: what a proof in
        # steps that shows a flag kept names it by.
        self.flags = []
        # How many values of their own (a frozen poison, a load of memory
        # that is no constant table) have been made: each is a new term,
        # one for each pass of a loop too.
        self.made = 0
        for (type_text, name, noundef), term in zip(self.parameters, arguments):
            if type_text.startswith("i"):
                # A narrower term stands in a wider argument's low bits, as
                # aarch64 passes a 32-bit struct in 64: the rest is left to
                # the caller, so any bits at all.
                if term is not None and re.fullmatch(r"i\d+", type_text) and term.size() < _width(type_text):
                    high = z3.BitVec("%s@%s#high" % (name, self.name), _width(type_text) - term.size())
                    term = z3.Concat(high, term)
                env[name] = Value(term)
            elif re.fullmatch(r"\[1 x i\d+\]", type_text) and term is not None:
                # A struct of one field passed as an array of one (32-bit ARM).
                env[name] = Value(None, z3.BoolVal(False), [Value(term)])
            else:
                env[name] = Value(None)  # a pointer: only stored through
        # The memory of structs: the returned one's (sret) and those a call
        # of this module returns through, each field by its path.
        self.slots = {}
        if self.sret is not None:
            env[self.sret[0]] = Value(("slot", "sret", ()))
        reach = {self.order[0]: z3.BoolVal(True)}
        # Each edge's condition, for the phis of its target.
        incoming = {}
        returned = []
        seen = set()
        for label in self._topological():
            if label not in reach:
                continue
            seen.add(label)
            here = reach[label]
            if label in self._successors(label):
                self._loop(label, env, here, undefined, incoming, reach, seen, trips)
                continue
            for line in self.blocks[label]:
                result = self._step(line, env, here, undefined, incoming, label, reach, returned, seen)
                if result == "end":
                    break
        if not returned:
            raise Unsupported(self.name + " never returns")
        poison = z3.Or([z3.And(c, v.poison) for c, v in returned])
        # As built, before simplifying: a proof in steps that names some of
        # its conditions (a flag's, proved apart) finds them there.
        self.raw_poison = poison
        value = returned[-1][1]
        for c, v in reversed(returned[:-1]):
            value = _choose(c, v, value)
        return value, z3.simplify(poison), z3.Or(undefined) if undefined else z3.BoolVal(False)

    def _any(self, target, width):
        """A value of its own: any value at all, the same as no other."""
        self.made += 1
        return z3.BitVec("%s@%s#%d" % (target, self.name, self.made), width)

    def _successors(self, label):
        last = self.blocks[label][-1]
        return re.findall(r"label %([\w.]+)", last)

    # The blocks in an order where each comes after every block that
    # branches to it; a loop has none.
    def _topological(self):
        preds = {b: 0 for b in self.order}
        for b in self.order:
            for t in self._successors(b):
                if t != b:
                    preds[t] += 1
        ready = [self.order[0]]
        out = []
        while ready:
            b = ready.pop(0)
            out.append(b)
            for t in self._successors(b):
                if t == b:
                    continue
                preds[t] -= 1
                if preds[t] == 0:
                    ready.append(t)
        if len(out) != len(self.order) and any(preds[b] > 0 for b in self.order if b not in out and self._reachable(b)):
            raise Unsupported("a loop in " + self.name)
        return out

    def _reachable(self, label):
        todo, seen = [self.order[0]], set()
        while todo:
            b = todo.pop()
            if b == label:
                return True
            if b not in seen:
                seen.add(b)
                todo.extend(self._successors(b))
        return False

    # One instruction.
    def _step(self, line, env, here, undefined, incoming, label, reach, returned, seen):
        m = re.fullmatch(r"(%[\w.]+) = (.*)", line)
        target, text = (m.group(1), m.group(2)) if m else (None, line)
        text = re.sub(r"\s*,?\s*!\w[\w.]* !\d+", "", text)
        text = re.sub(r"\s*#\d+$", "", text)
        words = text.split()
        op = words[0]
        if op == "tail" or op == "musttail" or op == "notail":
            text = text.split(" ", 1)[1]
            words = text.split()
            op = words[0]

        def operand(type_text, name):
            return _operand(env, type_text, name, self.name)

        def set_(value):
            env[target] = value

        binary = re.fullmatch(r"(add|sub|mul|udiv|sdiv|urem|srem|shl|lshr|ashr|and|or|xor)((?: nuw| nsw| exact)*) (i\d+) ([^,]+), (.+)", text)
        if binary:
            kind, flags, type_text, a, b = binary.groups()
            w = _width(type_text)
            x, y = operand(type_text, a), operand(type_text, b)
            p = z3.Or(x.poison, y.poison)
            X, Y = x.term, y.term
            wide = lambda t, signed: (z3.SignExt if signed else z3.ZeroExt)(w, t)

            def broken(flag, condition):
                self.flags.append((kind, flag, X, Y, condition))
                return z3.Or(p, condition)

            if kind == "add":
                r = X + Y
                if "nuw" in flags:
                    p = broken("nuw", z3.ZeroExt(1, X) + z3.ZeroExt(1, Y) != z3.ZeroExt(1, r))
                if "nsw" in flags:
                    p = broken("nsw", z3.SignExt(1, X) + z3.SignExt(1, Y) != z3.SignExt(1, r))
            elif kind == "sub":
                r = X - Y
                if "nuw" in flags:
                    p = broken("nuw", z3.ULT(X, Y))
                if "nsw" in flags:
                    p = broken("nsw", z3.SignExt(1, X) - z3.SignExt(1, Y) != z3.SignExt(1, r))
            elif kind == "mul":
                r = X * Y
                if "nuw" in flags:
                    p = broken("nuw", wide(X, False) * wide(Y, False) != wide(r, False))
                if "nsw" in flags:
                    p = broken("nsw", wide(X, True) * wide(Y, True) != wide(r, True))
            elif kind in ("udiv", "urem", "sdiv", "srem"):
                undefined.append(z3.And(here, z3.Or(y.poison, Y == 0)))
                if kind[0] == "s":
                    undefined.append(z3.And(here, X == 1 << (w - 1), Y == (1 << w) - 1))
                r = {"udiv": z3.UDiv, "urem": z3.URem, "sdiv": lambda a, b: a / b, "srem": z3.SRem}[kind](X, Y)
                self.divisions.append((X, Y, r))
                if "exact" in flags:
                    rem = z3.URem(X, Y) if kind == "udiv" else z3.SRem(X, Y)
                    p = z3.Or(p, rem != 0)
            else:
                r = {"shl": lambda a, b: a << b, "lshr": z3.LShR, "ashr": lambda a, b: a >> b,
                     "and": lambda a, b: a & b, "or": lambda a, b: a | b, "xor": lambda a, b: a ^ b}[kind](X, Y)
                if kind in ("shl", "lshr", "ashr"):
                    p = z3.Or(p, z3.UGE(Y, w))
                    if kind == "shl" and "nuw" in flags:
                        p = z3.Or(p, z3.LShR(r, Y) != X)
                    if kind == "shl" and "nsw" in flags:
                        p = z3.Or(p, r >> Y != X)
                    if kind != "shl" and "exact" in flags:
                        p = z3.Or(p, r << Y != X)
            self.binaries.append((kind, X, Y, r))
            set_(Value(r, p))
            return None

        m = re.fullmatch(r"icmp (\w+) (i\d+) ([^,]+), (.+)", text)
        if m:
            cond, type_text, a, b = m.groups()
            x, y = operand(type_text, a), operand(type_text, b)
            X, Y = x.term, y.term
            self.comparisons.append((cond, X, Y))
            c = {"eq": X == Y, "ne": X != Y, "ugt": z3.UGT(X, Y), "uge": z3.UGE(X, Y), "ult": z3.ULT(X, Y),
                 "ule": z3.ULE(X, Y), "sgt": X > Y, "sge": X >= Y, "slt": X < Y, "sle": X <= Y}[cond]
            set_(Value(z3.If(c, z3.BitVecVal(1, 1), z3.BitVecVal(0, 1)), z3.Or(x.poison, y.poison)))
            return None

        m = re.fullmatch(r"(zext|sext|trunc)(?: nuw| nsw)* (i\d+) (\S+) to (i\d+)", text)
        if m:
            kind, from_type, a, to_type = m.groups()
            x = operand(from_type, a)
            f, t = _width(from_type), _width(to_type)
            r = {"zext": lambda: z3.ZeroExt(t - f, x.term), "sext": lambda: z3.SignExt(t - f, x.term),
                 "trunc": lambda: z3.Extract(t - 1, 0, x.term)}[kind]()
            set_(Value(r, x.poison))
            return None

        m = re.fullmatch(r"select i1 (\S+), (i\d+) ([^,]+), (i\d+) (.+)", text)
        if m:
            c, type_text, a, _, b = m.groups()
            cv, x, y = operand("i1", c), operand(type_text, a), operand(type_text, b)
            chosen = cv.term == 1
            set_(Value(z3.If(chosen, x.term, y.term), z3.Or(cv.poison, z3.If(chosen, x.poison, y.poison))))
            return None

        m = re.fullmatch(r"freeze (i\d+) (\S+)", text)
        if m:
            # A frozen poison is any value at all: a term of its own there.
            x = operand(m.group(1), m.group(2))
            set_(Value(z3.If(x.poison, self._any(target, _width(m.group(1))), x.term)))
            return None

        if re.fullmatch(r"call void @llvm\.lifetime\.(?:start|end)\.p0i8\(.*\)", text):
            return None
        m = re.fullmatch(r"call void @([\w.$]+)\((%\"[^\"]+\"|%[\w.]+)\* (?:nonnull )?sret\([^)]*\)(?: align \d+)? (%[\w.]+)(.*)\)", text)
        if m and m.group(1) in self.module.names():
            # A call of a function of this module that returns a struct
            # through memory: each field any value at all, as below.
            callee, type_text, slot, rest = m.groups()
            arguments = [operand(_argument_type(a), a.split()[-1]) for a in _arguments(rest.lstrip(", "))]
            undefined.append(z3.And(here, z3.Or([a.poison for a in arguments] or [z3.BoolVal(False)])))
            _, base, path = env[slot].term
            fields = []
            for field_path, w in self.module.struct_fields(type_text):
                fields.append(Value(self._any(target or slot, w)))
                self.slots[(base, path + field_path)] = fields[-1]
            result = Value(None, z3.BoolVal(False), fields)
            self.module_calls.append((callee, [a.term for a in arguments], result))
            return None

        m = re.fullmatch(r"call (?:noundef )?(?:(?:signext|zeroext) )?(i\d+|" + AGGREGATE + r") @([\w.$]+)\((.*)\)", text)
        if m and m.group(2) in self.module.names():
            # A call of a function of this module: what it returns is any
            # value at all (each of its fields one of its own), so that
            # nothing proved can rest on it but what a proof of the callee
            # says of it; the call is kept, with its arguments, for such a
            # proof in steps to name.
            type_text, callee, args = m.groups()
            parts = _arguments(args)
            if self.inline:
                given = []
                for a in parts:
                    if _argument_type(a).endswith("*"):
                        given.append(None)  # an address: only stored through
                        continue
                    v = operand(_argument_type(a), a.split()[-1])
                    # A struct of one field passed as an array of one: its field.
                    given.append(v.fields[0].term if v.fields is not None and len(v.fields) == 1 else v.term)
                value, poison, inner_undefined = self.module.function(callee).run(given, self.trips, inline=True)
                undefined.append(z3.And(here, inner_undefined))
                set_(Value(value.term, z3.Or(value.poison, poison), value.fields))
                return None
            arguments = [operand(_argument_type(a), a.split()[-1]) for a in parts]
            # A struct of one field passed as an array of one: its field.
            arguments = [a.fields[0] if a.fields is not None and len(a.fields) == 1 else a for a in arguments]
            undefined.append(z3.And(here, z3.Or([a.poison for a in arguments] or [z3.BoolVal(False)])))
            if not type_text.startswith("i"):
                result = Value(None, z3.BoolVal(False), [Value(self._any(target, _width(t))) for t in _fields(type_text)])
            else:
                result = Value(self._any(target, _width(type_text)))
            self.module_calls.append((callee, [a.term for a in arguments], result))
            set_(result)
            return None

        m = re.fullmatch(r"call (?:noundef )?(?:range\([^)]*\) )?(i\d+) @llvm\.(ctlz|cttz|umin|umax|smin|smax|abs|ctpop|fshl|fshr)\.i\d+\((.*)\)", text)
        if m:
            type_text, kind, args = m.groups()
            w = _width(type_text)
            parts = [a.strip() for a in args.split(",")]
            vals = [operand(p.split()[0], p.split()[-1]) for p in parts]
            x = vals[0]
            p = z3.Or([v.poison for v in vals])
            self.calls.append((kind, x.term))
            if kind in ("ctlz", "cttz"):
                r = zeros(x.term, leading=kind == "ctlz")
                if parts[1].endswith("true"):
                    p = z3.Or(p, x.term == 0)
            elif kind == "ctpop":
                r = sum(z3.ZeroExt(w - 1, z3.Extract(i, i, x.term)) for i in range(w))
            elif kind in ("fshl", "fshr"):
                # The two words as one of twice the width, shifted by the
                # third argument modulo the width: the high word for fshl,
                # the low one for fshr. A constant shift is written as the
                # two shifts it is, (a << s) | (b >> (w - s)).
                a, b, c = (v.term for v in vals)
                if z3.is_bv_value(c) and c.as_long() % w != 0:
                    left = c.as_long() % w if kind == "fshl" else w - c.as_long() % w
                    r = (a << left) | z3.LShR(b, w - left)
                elif z3.is_bv_value(c):
                    r = a if kind == "fshl" else b
                else:
                    both = z3.Concat(a, b)
                    amount = z3.ZeroExt(w, z3.URem(c, w))
                    r = (z3.Extract(2 * w - 1, w, both << amount) if kind == "fshl"
                         else z3.Extract(w - 1, 0, z3.LShR(both, amount)))
            elif kind == "abs":
                r = z3.If(x.term < 0, -x.term, x.term)
                if parts[1].endswith("true"):
                    p = z3.Or(p, x.term == 1 << (w - 1))
            else:
                y = vals[1].term
                r = {"umin": z3.If(z3.ULT(x.term, y), x.term, y), "umax": z3.If(z3.UGT(x.term, y), x.term, y),
                     "smin": z3.If(x.term < y, x.term, y), "smax": z3.If(x.term > y, x.term, y)}[kind]
            set_(Value(r, p))
            return None

        # An entry of a constant table: an array's, or that of the array that
        # is a struct's one field. Past its end is undefined.
        # (Its indices are i32 where pointers are 32-bit.)
        m = (re.fullmatch(r"getelementptr inbounds \[\d+ x i\d+\], \[\d+ x i\d+\]\* (@[\w.$]+), i(?:64|32) 0, "
                          r"(i64|i32) (\S+)", text)
             or re.fullmatch(r'getelementptr inbounds (?:%"[^"]+"|%[\w.]+), (?:%"[^"]+"|%[\w.]+)\* (@[\w.$]+), i(?:64|32) 0, '
                             r"i32 0, (i64|i32) (\S+)", text))
        if m and m.group(1) in self.module.tables:
            table, index_type, index = m.groups()
            i = operand(index_type, index)
            undefined.append(z3.And(here, z3.Or(i.poison, z3.UGE(i.term, len(self.module.tables[table][1])))))
            set_(Value(("table", table, i.term), i.poison))
            return None

        m = re.fullmatch(r"getelementptr (?:inbounds )?(%\"[^\"]+\"|%[\w.]+), (?:%\"[^\"]+\"|%[\w.]+)\* (%[\w.]+), i32 0((?:, i32 \d+)*)", text)
        if m and m.group(2) in env and isinstance(env[m.group(2)].term, tuple) and env[m.group(2)].term[0] == "slot":
            # A field of a struct in memory this function follows.
            _, base, path = env[m.group(2)].term
            set_(Value(("slot", base, path + tuple(int(i) for i in re.findall(r"i32 (\d+)", m.group(3))))))
            return None

        m = re.fullmatch(r"getelementptr (?:inbounds )?(.+)", text)
        if m:
            # An address into memory the caller gave: only its poison is kept.
            set_(Value(None))
            return None

        m = re.fullmatch(r"bitcast (?:i\d+\*|ptr|%[^ ]*\*) \S+ to (?:i\d+\*|ptr|%[^ ]*\*)", text)
        if m:
            # An address seen as one of another type: of memory only stored
            # to or read as any value, even where it was a table's entry,
            # whose width the new type may not have.
            set_(Value(None))
            return None

        m = re.fullmatch(r"load (i\d+), (?:i\d+\*|ptr) (\S+)(?:, align \d+)?", text)
        if m and isinstance(getattr(env.get(m.group(2)), "term", None), tuple) and env[m.group(2)].term[0] == "slot":
            _, base, path = env[m.group(2)].term
            if (base, path) not in self.slots:
                raise Unsupported("a load of a field not stored, in %s: %s" % (self.name, line))
            set_(self.slots[(base, path)])
            return None
        if m:
            type_text, address = m.groups()
            a = env.get(address)
            if a is None or not isinstance(a.term, tuple):
                # Memory other than a constant table (a table of structs, the
                # caller's): any value at all, so that nothing proved can
                # rest on what it holds.
                set_(Value(self._any(target, _width(type_text))))
                return None
            _, table, index = a.term
            width, entries = self.module.tables[table]
            r = z3.BitVecVal(entries[-1], width)
            for k in range(len(entries) - 2, -1, -1):
                r = z3.If(index == k, z3.BitVecVal(entries[k], width), r)
            set_(Value(r, a.poison))
            return None

        m = re.fullmatch(r"store (i\d+) (\S+), (?:i\d+\*|ptr) (%[\w.]+)(?:, align \d+)?", text)
        if m and isinstance(getattr(env.get(m.group(3)), "term", None), tuple) and env[m.group(3)].term[0] == "slot":
            # A field of the struct returned, or of one a call returns
            # through: kept where the store is reached.
            _, base, path = env[m.group(3)].term
            v = operand(m.group(1), m.group(2))
            before = self.slots.get((base, path))
            self.slots[(base, path)] = (_choose(here, v, before) if before is not None
                                        else Value(v.term, z3.Or(v.poison, z3.Not(here))))
            return None

        if op == "store":
            return None

        m = re.fullmatch(r"alloca (%\"[^\"]+\"|%[\w.]+), align \d+", text)
        if m:
            # A struct of this function's own, which a call returns through.
            set_(Value(("slot", target, ())))
            return None

        m = re.fullmatch(r"phi (i8\*|ptr|%[^ ]*\*) (.*)", text)
        if m:
            # An address, of memory only stored to or read as any value.
            set_(Value(None))
            return None

        m = re.fullmatch(r"phi (i\d+) (.*)", text)
        if m:
            type_text, pairs = m.groups()
            options = re.findall(r"\[ ([^,]+), %([\w.]+) \]", pairs)
            value = None
            for name, source in options:
                key = (source, label)
                if key not in incoming:
                    continue
                v = operand(type_text, name)
                cond = incoming[key]
                value = v if value is None else _choose(cond, v, value)
            set_(value)
            return None

        m = re.fullmatch(r"insertvalue (" + AGGREGATE + r") (\S+), (i\d+) ([^,]+), (\d+)", text)
        if m:
            types, base, type_text, item, index = m.groups()
            count = len(_fields(types))
            fields = list(env[base].fields) if base in env else [Value(z3.BitVecVal(0, 1), z3.BoolVal(True))] * count
            fields[int(index)] = operand(type_text, item)
            set_(Value(None, z3.BoolVal(False), fields))
            return None

        m = re.fullmatch(r"extractvalue (?:" + AGGREGATE + r") (\S+), (\d+)", text)
        if m:
            set_(env[m.group(1)].fields[int(m.group(2))])
            return None

        m = re.fullmatch(r"br label %([\w.]+)", text)
        if m:
            self._edge(label, m.group(1), here, incoming, reach, seen)
            return "end"

        m = re.fullmatch(r"br i1 (\S+), label %([\w.]+), label %([\w.]+)", text)
        if m:
            c = operand("i1", m.group(1))
            undefined.append(z3.And(here, c.poison))
            self._edge(label, m.group(2), z3.And(here, c.term == 1), incoming, reach, seen)
            self._edge(label, m.group(3), z3.And(here, c.term == 0), incoming, reach, seen)
            return "end"

        m = re.fullmatch(r"switch (i\d+) (\S+), label %([\w.]+) \[(.*)\]", text)
        if m:
            type_text, name, default, cases = m.groups()
            x = operand(type_text, name)
            undefined.append(z3.And(here, x.poison))
            rest = here
            for value, dest in re.findall(r"i\d+ (-?\d+), label %([\w.]+)", cases):
                hit = x.term == int(value) % (1 << _width(type_text))
                self._edge(label, dest, z3.And(here, hit), incoming, reach, seen)
                rest = z3.And(rest, z3.Not(hit))
            self._edge(label, default, rest, incoming, reach, seen)
            return "end"

        m = re.fullmatch(r"ret (?:noundef )?(" + AGGREGATE + r"|i\d+) (.+)", text)
        if m:
            type_text, name = m.groups()
            v = env[name.strip()] if not type_text.startswith("i") else operand(type_text, name)
            if v.fields is not None:
                v = Value(None, z3.Or([f.poison for f in v.fields]), v.fields)
            returned.append((here, v))
            return "end"

        if text.startswith("ret void") and self.sret is not None:
            fields = []
            for path, w in self.module.struct_fields(self.sret[1]):
                if ("sret", path) not in self.slots:
                    raise Unsupported("%s returns a field it does not store" % self.name)
                fields.append(self.slots[("sret", path)])
            returned.append((here, Value(None, z3.Or([f.poison for f in fields]), fields)))
            return "end"

        if text.startswith("ret void") or text.startswith("unreachable"):
            if text.startswith("unreachable"):
                undefined.append(here)
            return "end"

        raise Unsupported("an instruction this reader does not know, in %s: %s" % (self.name, line))

    # A block that branches to itself, pass by pass: each pass's phis take
    # the values the last pass left (the first, those from outside), and
    # each pass leaves under a condition of its own. What the block defines
    # is then, after it, the value of the pass that left: exactly one does.
    def _loop(self, label, env, here, undefined, incoming, reach, seen, trips):
        lines = self.blocks[label]
        m = re.fullmatch(r"br i1 (\S+), label %([\w.]+), label %([\w.]+)", re.sub(r",\s*!\S+ !\d+", "", lines[-1]))
        if not m or trips <= 0 or label not in m.groups()[1:] or m.group(2) == m.group(3):
            raise Unsupported("a loop in %s, at %s" % (self.name, label))
        # Stores are not followed: a loop whose pass may read what an
        # earlier one wrote has no meaning here.
        if any(line.startswith("store ") for line in lines) and any(" = load " in line for line in lines):
            raise Unsupported("a loop that stores and loads in %s, at %s" % (self.name, label))
        names = [m_.group(1) for m_ in (re.match(r"(%[\w.]+) = ", line) for line in lines[:-1]) if m_]
        phis = [line for line in lines if re.match(r"%[\w.]+ = phi ", line)]
        passes = []  # (the condition that this pass leaves, the values it leaves)
        stay = here
        for k in range(trips):
            last = dict(env)
            for line in phis:
                target, type_text, pairs = re.fullmatch(r"(%[\w.]+) = phi (i\d+) (.*)", line).groups()
                options = re.findall(r"\[ ([^,]+), %([\w.]+) \]", pairs)
                value = None
                for name, source in options:
                    if (source == label) != (k > 0) or (k == 0 and (source, label) not in incoming):
                        continue
                    v = _operand(last, type_text, name, self.name)
                    value = v if value is None else _choose(incoming[(source, label)], v, value)
                env[target] = value
            for line in lines[len(phis):-1]:
                self._step(line, env, stay, undefined, incoming, label, reach, [], seen)
            c = _operand(env, "i1", m.group(1), self.name)
            undefined.append(z3.And(stay, c.poison))
            again = c.term == (1 if m.group(2) == label else 0)
            passes.append((z3.And(stay, z3.Not(again)), {n: env[n] for n in names}))
            stay = z3.And(stay, again)
        # Past the bound: undefined, so that a proof must show it is never so.
        undefined.append(stay)
        for n in names:
            value = passes[-1][1][n]
            for leave, values in reversed(passes[:-1]):
                value = _choose(leave, values[n], value)
            env[n] = value
        out = m.group(3) if m.group(2) == label else m.group(2)
        self._edge(label, out, z3.Or([leave for leave, _ in passes]), incoming, reach, seen)

    def _edge(self, source, target, condition, incoming, reach, seen):
        if target in seen:
            raise Unsupported("a loop in %s, at %s" % (self.name, target))
        key = (source, target)
        incoming[key] = z3.Or(incoming[key], condition) if key in incoming else condition
        reach[target] = z3.Or(reach[target], condition) if target in reach else condition


def _split_types(text):
    """A list of types or arguments split at the commas outside brackets."""
    out, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch in "[{(":
            depth += 1
        elif ch in "]})":
            depth -= 1
        elif ch == "," and depth == 0:
            out.append(text[start:i].strip())
            start = i + 1
    if text[start:].strip():
        out.append(text[start:].strip())
    return out


def _arguments(text):
    """A call's arguments, each its type, attributes and name: the text
    split at its commas (not those inside an aggregate's type)."""
    return _split_types(text)


def _argument_type(text):
    """The type of an argument or parameter, the first of its words, or an
    aggregate's whole type."""
    m = re.match(r"(\[\d+ x i\d+\]|\{[^}]*\}|%\"[^\"]+\"\*?|\S+)", text.strip())
    return m.group(1)


def _source_name(mangled):
    """A function's mangled name with its 64-bit parameters spelt alike."""
    m = re.fullmatch(r"(_ZN(?:\d+\w+?)+E)(.*)", mangled)
    if not m:
        return mangled
    return m.group(1) + m.group(2).replace("y", "m").replace("x", "l")


def _operand(env, type_text, name, where):
    name = name.strip()
    if name in ("true", "false"):
        return Value(z3.BitVecVal(1 if name == "true" else 0, 1))
    if re.fullmatch(r"-?\d+", name):
        return Value(z3.BitVecVal(int(name) % (1 << _width(type_text)), _width(type_text)))
    if name == "poison" or name == "undef":
        return Value(z3.BitVecVal(0, _width(type_text)), z3.BoolVal(True))
    if name not in env:
        raise Unsupported("%s used before it is set in %s" % (name, where))
    return env[name]


def _choose(condition, a, b):
    if a.fields is not None:
        return Value(None, z3.If(condition, a.poison, b.poison),
                     [_choose(condition, x, y) for x, y in zip(a.fields, b.fields)])
    return Value(z3.If(condition, a.term, b.term), z3.If(condition, a.poison, b.poison))


def zeros(x, leading=True):
    """The count of leading (or trailing) zeros of a bit-vector term, of its
    own width: the width itself for 0."""
    w = x.size()
    r = z3.BitVecVal(w, w)
    # From the far end in, so that the nearest set bit chooses last.
    for i in (range(w) if leading else reversed(range(w))):
        r = z3.If(z3.Extract(i, i, x) == 1, z3.BitVecVal(w - 1 - i if leading else i, w), r)
    return r
