#pragma once
// The shortest decimal text of a double, written straight into a character
// array. The digits are the shortest that read back as the same double (the
// Schubfach method); the layout is plain for magnitudes from 1e-3 up to below
// 1e7 and "d.dddE<exp>" otherwise, always with a digit after the point, so
// 0.1 is "0.1", 123 is "123.0", 1e7 is "1.0E7" and the smallest subnormal
// "4.9E-324".

namespace vexon {

class DoubleToDecimalChar {
 public:
  /// The longest text toDecimal() can write.
  static constexpr int kMaxChars = 24;

  /// What toDecimal() found; only for kFinite were digits written.
  enum Kind { kFinite = 0, kPlusZero = 1, kMinusZero = 2, kPlusInfinity = 3, kMinusInfinity = 4, kNaN = 5 };

  /// Writes at `target`, which must have room for kMaxChars characters.
  explicit DoubleToDecimalChar(char* target) : target_(target) {}

  /// Writes the text of a finite non-zero `v` and returns kFinite; for the
  /// other inputs returns their kind (a "-" may already stand for -0).
  int toDecimal(double v);
  /// The number of characters written.
  int length() const { return index_ + 1; }

 private:
  int toDecimal(int q, long long c, int dk);
  int toChars(long long f, int e);
  void toChars1(int h, int m, int l, int e);
  void toChars2(int h, int m, int l, int e);
  void toChars3(int h, int m, int l, int e);
  void lowDigits(int l);
  void append8Digits(int m);
  void removeTrailingZeroes();
  void exponent(int e);
  void append(char c) { target_[++index_] = c; }
  void appendDigit(int d) { append(static_cast<char>('0' + d)); }

  char* target_;
  int index_ = -1;
};

}  // namespace vexon
