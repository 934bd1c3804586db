/*
 * Finds the shortest decimal for a double and lays it out as text. The public toDecimal splits the
 * bits into a significand and a binary exponent; small whole numbers go straight to toChars, the
 * rest through the private toDecimal, which scales the value and its rounding bounds by a tabled
 * power of ten and picks a decimal between them. toChars then stretches the digits to 17 and
 * chooses one of three layouts. All output goes through index_, which the public toDecimal resets
 * for finite input.
 */
#include "vexon/double_to_decimal_char.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace vexon {
namespace {

using std::int64_t;
using std::uint32_t;
using std::uint64_t;

constexpr int kQMin = -1074;          // exponent of the subnormals
constexpr int64_t kCMin = 1LL << 52;  // significand of a power of two
constexpr int64_t kCTiny = 3;         // below this a subnormal gets an extra digit
constexpr int kKMin = -324;
constexpr int kKMax = 292;
constexpr uint64_t kMask63 = (1ULL << 63) - 1;
constexpr uint32_t kMask28 = (1U << 28) - 1;

constexpr std::array<int64_t, 18> kPow10 = [] {
  std::array<int64_t, 18> powers{};
  int64_t p = 1;
  // Holds 10^0 to 10^17; the last pass leaves p at 10^18, which still fits in 64 bits.
  for (auto& entry : powers) {
    entry = p;
    p *= 10;
  }
  return powers;
}();

// Fixed-point logarithms; exact over the exponent ranges used here.
int flog10pow2(int q) { return static_cast<int>((q * 661971961083LL) >> 41); }
int flog10threeQuartersPow2(int q) { return static_cast<int>((q * 661971961083LL - 274743187321LL) >> 41); }
int flog2pow10(int e) { return static_cast<int>((e * 913124641741LL) >> 38); }

// Gives the upper 64 bits of the 128-bit product, built from four 32-bit half products. mid adds
// three values below 2^32, so it cannot overflow, and its upper half is the carry.
uint64_t multiplyHigh(uint64_t a, uint64_t b) {
  const uint64_t aLo = a & 0xffffffffU, aHi = a >> 32;
  const uint64_t bLo = b & 0xffffffffU, bHi = b >> 32;
  const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
  const uint64_t mid = (ll >> 32) + (lh & 0xffffffffU) + (hl & 0xffffffffU);
  return hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
}

// Just enough unbounded arithmetic to build the power-of-ten table once.
class BigNat {
 public:
  explicit BigNat(uint32_t value) : words_{value} {}
  static BigNat powerOfTwo(int n) {
    BigNat x(1);
    x.shiftLeft(n);
    return x;
  }
  void multiplySmall(uint32_t m) {
    uint64_t carry = 0;
    for (auto& w : words_) {
      const uint64_t product = uint64_t{w} * m + carry;
      w = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_.push_back(static_cast<uint32_t>(carry));
  }
  void divideSmall(uint32_t d) {
    uint64_t remainder = 0;
    for (auto w = words_.rbegin(); w != words_.rend(); ++w) {
      // The remainder is below d, so the quotient of this step fits in one 32-bit word.
      const uint64_t current = (remainder << 32) | *w;
      *w = static_cast<uint32_t>(current / d);
      remainder = current % d;
    }
    trim();
  }
  void shiftLeft(int n) {
    words_.insert(words_.begin(), static_cast<std::size_t>(n / 32), 0);
    // Shifting a 32-bit word by 32 is undefined, so whole-word shifts must skip this part.
    if (n % 32 != 0) {
      uint32_t carry = 0;
      for (auto& w : words_) {
        const uint32_t next = w >> (32 - n % 32);
        w = (w << (n % 32)) | carry;
        carry = next;
      }
      if (carry != 0) words_.push_back(carry);
    }
  }
  void shiftRight(int n) {
    const auto drop = static_cast<std::size_t>(n / 32);
    words_.erase(words_.begin(), words_.begin() + static_cast<std::ptrdiff_t>(std::min(drop, words_.size())));
    if (n % 32 != 0) {
      for (std::size_t i = 0; i < words_.size(); ++i) {
        const uint32_t high = i + 1 < words_.size() ? words_[i + 1] << (32 - n % 32) : 0;
        words_[i] = (words_[i] >> (n % 32)) | high;
      }
    }
    trim();
  }
  void addOne() {
    // A word that wraps to 0 passes the carry to the next; any other result ends the addition.
    for (auto& w : words_) {
      if (++w != 0) return;
    }
    words_.push_back(1);
  }
  /// The `count` (at most 64) bits starting at bit `from`.
  uint64_t bits(int from, int count) const {
    uint64_t result = 0;
    for (int i = count - 1; i >= 0; --i) {
      const auto bit = static_cast<std::size_t>(from + i);
      const uint32_t word = bit / 32 < words_.size() ? words_[bit / 32] : 0;
      result = (result << 1) | ((word >> (bit % 32)) & 1);
    }
    return result;
  }

 private:
  void trim() {
    while (words_.size() > 1 && words_.back() == 0) words_.pop_back();
  }
  // Least significant word first, so carries run forward and division runs backward.
  std::vector<uint32_t> words_;
};

struct G {
  uint64_t g1;  // bits 63..125
  uint64_t g0;  // bits 0..62
};

// For every decimal exponent k, g = floor(10^-k * 2^(125 - floor(-k log2 10))) + 1,
// a 126-bit approximation from above of a scaled power of ten.
const std::array<G, kKMax - kKMin + 1>& gTable() {
  // Built on the first call and only read afterwards.
  static const auto table = [] {
    std::array<G, kKMax - kKMin + 1> entries{};
    for (int k = kKMin; k <= kKMax; ++k) {
      // For k = 0 the shift is 125, so x is 2^125 and, after addOne, g1 is 2^62 and g0 is 1.
      const int shift = 125 - flog2pow10(-k);
      BigNat x(1);
      if (k <= 0) {
        for (int i = 0; i < -k; ++i) x.multiplySmall(10);
        if (shift >= 0) {
          x.shiftLeft(shift);
        } else {
          x.shiftRight(-shift);
        }
      } else {
        x = BigNat::powerOfTwo(shift);
        // Dividing by ten k times, rounding down each time, gives the same result as one
        // rounded-down division by 10^k.
        for (int i = 0; i < k; ++i) x.divideSmall(10);
      }
      x.addOne();
      entries[static_cast<std::size_t>(k - kKMin)] = {x.bits(63, 63), x.bits(0, 63)};
    }
    return entries;
  }();
  return table;
}

// The top bits of g * cp, rounded to odd so that later comparisons stay exact.
int64_t rop(uint64_t g1, uint64_t g0, uint64_t cp) {
  const uint64_t x1 = multiplyHigh(g0, cp);
  const uint64_t y0 = g1 * cp;
  const uint64_t y1 = multiplyHigh(g1, cp);
  // g1 counts units of 2^63 but x1 counts units of 2^64, so y0 is halved before the two are added.
  const uint64_t z = (y0 >> 1) + x1;
  const uint64_t vbp = y1 + (z >> 63);
  // The added term is 1 exactly when one of the low 63 bits of z is set: 0 + kMask63 stays below
  // 2^63, while 1 + kMask63 reaches it. A discarded remainder thus survives as an odd last bit.
  return static_cast<int64_t>(vbp | (((z & kMask63) + kMask63) >> 63));
}

// The first of eight digits of an 8-digit group, as a 28-bit fixed-point fraction.
uint32_t digitsFraction(int a) {
  // Multiplying the result by 10 pushes the next digit above bit 28. For 50000000 the fraction is
  // 134217729; times 10, it yields the digit 5 and leaves 10, which yields seven zeros.
  const uint64_t scaled = static_cast<uint64_t>(a + 1) << 28;
  return static_cast<uint32_t>(multiplyHigh(scaled, 193428131138340668ULL) >> 20) - 1;
}

}  // namespace

int DoubleToDecimalChar::toDecimal(double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  const auto t = static_cast<int64_t>(bits & ((1ULL << 52) - 1));
  const int bq = static_cast<int>((bits >> 52) & 0x7FF);
  const bool negative = (bits >> 63) != 0;
  if (bq < 2047) {
    index_ = -1;
    if (negative) append('-');
    if (bq != 0) {
      // The value is c / 2^mq. For 123.0, bq is 1029 and mq is 46; c >> 46 is 123 with no bits
      // lost, so the digits are already exact and need no search.
      const int mq = 1075 - bq;
      const int64_t c = kCMin | t;
      if (0 < mq && mq < 53) {
        const int64_t f = c >> mq;
        if ((f << mq) == c) return toChars(f, 0);
      }
      return toDecimal(-mq, c, 0);
    }
    // For the smallest subnormal, c becomes 10 and the search finds 49 at scale 10^-324; dk of -1
    // undoes the factor ten, giving 4.9E-324.
    if (t != 0) return t < kCTiny ? toDecimal(kQMin, 10 * t, -1) : toDecimal(kQMin, t, 0);
    return negative ? kMinusZero : kPlusZero;
  }
  if (t != 0) return kNaN;
  return negative ? kMinusInfinity : kPlusInfinity;
}

int DoubleToDecimalChar::toDecimal(int q, long long c, int dk) {
  // An odd c excludes the exact bounds of the interval, because a tie there rounds to the
  // neighbour with an even significand.
  const int out = static_cast<int>(c & 1);
  const int64_t cb = c << 2;
  const int64_t cbr = cb + 2;
  int64_t cbl;
  int k;
  // cb, cbl and cbr are the value and its rounding bounds in quarters of 2^q. Just below a power
  // of two the doubles lie twice as close, so the lower bound there is 1 quarter away instead of
  // 2. The smallest exponent has no such closer neighbour.
  if (c != kCMin || q == kQMin) {
    cbl = cb - 2;
    k = flog10pow2(q);
  } else {
    cbl = cb - 1;
    k = flog10threeQuartersPow2(q);
  }
  // This shift cancels the scaling of the table entry, so that rop returns four times the value
  // divided by 10^k.
  const int h = q + flog2pow10(-k) + 2;
  const G& g = gTable()[static_cast<std::size_t>(k - kKMin)];
  const int64_t vb = rop(g.g1, g.g0, static_cast<uint64_t>(cb) << h);
  const int64_t vbl = rop(g.g1, g.g0, static_cast<uint64_t>(cbl) << h);
  const int64_t vbr = rop(g.g1, g.g0, static_cast<uint64_t>(cbr) << h);

  const int64_t s = vb >> 2;
  // A multiple of ten means a shorter text, so it is tried first: s = 1234 offers 1230 and 1240.
  // For 0.1, s is 10^16 at k = -17; only that lower candidate lies inside, and it is taken.
  if (s >= 100) {
    // s' = floor(s / 10): is one of its neighbours at scale 10^(k+1) inside?
    const int64_t sp10 = 10 * static_cast<int64_t>(multiplyHigh(static_cast<uint64_t>(s), 1844674407370955168ULL));
    const int64_t tp10 = sp10 + 10;
    const bool upin = vbl + out <= sp10 << 2;
    const bool wpin = (tp10 << 2) + out <= vbr;
    if (upin != wpin) return toChars(upin ? sp10 : tp10, k);
  }
  const int64_t t = s + 1;
  const bool uin = vbl + out <= s << 2;
  const bool win = (t << 2) + out <= vbr;
  if (uin != win) return toChars(uin ? s : t, k + dk);
  // The sign tells on which side of the midpoint between s and t the value lies; an exact tie
  // takes the even one.
  const int64_t cmp = vb - ((s + t) << 1);
  return toChars(cmp < 0 || (cmp == 0 && (s & 1) == 0) ? s : t, k + dk);
}

int DoubleToDecimalChar::toChars(long long f, int e) {
  // Normalise to exactly 17 digits, 0.d1...d17 x 10^e.
  int len = flog10pow2(64 - std::countl_zero(static_cast<uint64_t>(f)));
  // The estimate from the bit length can be one too low. For 123 it is 2, and 123 >= 100 corrects
  // it to 3. f must be positive with at most 17 digits, or the table index below goes out of
  // range.
  if (f >= kPow10[static_cast<std::size_t>(len)]) len += 1;
  f *= kPow10[static_cast<std::size_t>(17 - len)];
  e += len;

  // Splits the 17 digits into one for h and eight each for m and l. With 123, f is
  // 12300000000000000, so h is 1, m is 23000000 and l is 0.
  const auto hm = static_cast<int64_t>(multiplyHigh(static_cast<uint64_t>(f), 193428131138340668ULL) >> 20);
  const auto l = static_cast<int>(f - 100000000LL * hm);
  const auto h = static_cast<int>((static_cast<uint64_t>(hm) * 1441151881ULL) >> 57);
  const auto m = static_cast<int>(hm - 100000000LL * h);

  if (0 < e && e <= 7) {
    toChars1(h, m, l, e);
  } else if (-3 < e && e <= 0) {
    toChars2(h, m, l, e);
  } else {
    toChars3(h, m, l, e);
  }
  return kFinite;
}

// Plain, the point after the first e digits.
void DoubleToDecimalChar::toChars1(int h, int m, int l, int e) {
  appendDigit(h);
  uint32_t y = digitsFraction(m);
  int i = 1;
  for (; i < e; ++i) {
    const uint32_t t = 10 * y;
    appendDigit(static_cast<int>(t >> 28));
    y = t & kMask28;
  }
  append('.');
  // h and m hold nine digits together, so with e at most 7 at least two of them follow the point.
  for (; i <= 8; ++i) {
    const uint32_t t = 10 * y;
    appendDigit(static_cast<int>(t >> 28));
    y = t & kMask28;
  }
  lowDigits(l);
}

// Plain with leading zeros: "0." and -e zeros before the digits.
void DoubleToDecimalChar::toChars2(int h, int m, int l, int e) {
  append('0');
  append('.');
  // For 0.00123 e is -2, which adds two zeros after "0.".
  for (; e < 0; ++e) append('0');
  appendDigit(h);
  append8Digits(m);
  lowDigits(l);
}

// Scientific: "d.ddd" then "E" and the exponent.
void DoubleToDecimalChar::toChars3(int h, int m, int l, int e) {
  appendDigit(h);
  append('.');
  append8Digits(m);
  lowDigits(l);
  // The layout puts one digit before the point where toChars counted none, hence one less.
  exponent(e - 1);
}

void DoubleToDecimalChar::lowDigits(int l) {
  // Skipping a zero l is harmless, as its digits would only be removed again.
  if (l != 0) append8Digits(l);
  removeTrailingZeroes();
}

void DoubleToDecimalChar::append8Digits(int m) {
  uint32_t y = digitsFraction(m);
  for (int i = 0; i < 8; ++i) {
    const uint32_t t = 10 * y;
    appendDigit(static_cast<int>(t >> 28));
    y = t & kMask28;
  }
}

// Drops trailing zeros but keeps one digit after the point.
void DoubleToDecimalChar::removeTrailingZeroes() {
  while (target_[index_] == '0') --index_;
  // The zero just dropped is still in the array, so stepping forward keeps it: "123.000000" ends
  // as "123.0".
  if (target_[index_] == '.') ++index_;
}

void DoubleToDecimalChar::exponent(int e) {
  append('E');
  if (e < 0) {
    append('-');
    e = -e;
  }
  if (e < 10) {
    appendDigit(e);
    return;
  }
  if (e >= 100) {
    // Multiply and shift replace division by 100 here and by 10 below: 324 gives 3, then 2 and 4.
    // After the hundreds, 308 leaves 8, whose tens digit 0 must still be written.
    const int d = (e * 1311) >> 17;
    appendDigit(d);
    e -= 100 * d;
  }
  const int d = (e * 103) >> 10;
  appendDigit(d);
  appendDigit(e - 10 * d);
}

}  // namespace vexon
