// A signed 128-bit integer for the device's exact sums of products (a quantity of 10^-4 times a unit price
// of 10^-3 passes 64 bits long before a value is absurd). The compilers of 32-bit targets have no built-in
// 128-bit type, so every build uses this one: two's complement in two 64-bit halves, with the arithmetic
// of C (division truncates toward zero, the remainder takes the dividend's sign).
#pragma once

#include <cstdint>

namespace emulador {

class Inteiro128 {
public:
    constexpr Inteiro128(long long v = 0)
        : alto_(v < 0 ? ~std::uint64_t{0} : 0), baixo_(static_cast<std::uint64_t>(v)) {}

    // The value, when it fits (as C's conversion, the low 64 bits otherwise).
    explicit operator long long() const { return static_cast<long long>(baixo_); }

    friend Inteiro128 operator+(Inteiro128 a, Inteiro128 b) {
        const std::uint64_t baixo = a.baixo_ + b.baixo_;
        return {a.alto_ + b.alto_ + (baixo < a.baixo_ ? 1 : 0), baixo};
    }
    Inteiro128 &operator+=(Inteiro128 b) { return *this = *this + b; }
    friend Inteiro128 operator-(Inteiro128 a) { return Inteiro128{~a.alto_, ~a.baixo_} + 1; }
    friend Inteiro128 operator-(Inteiro128 a, Inteiro128 b) { return a + -b; }

    // Modulo 2^128, as the built-in types wrap.
    friend Inteiro128 operator*(Inteiro128 a, Inteiro128 b) {
        const Inteiro128 p = produto(a.baixo_, b.baixo_);
        return {p.alto_ + a.alto_ * b.baixo_ + a.baixo_ * b.alto_, p.baixo_};
    }

    friend Inteiro128 operator/(Inteiro128 a, Inteiro128 b) {
        Inteiro128 q, r;
        divide(a, b, q, r);
        return q;
    }
    friend Inteiro128 operator%(Inteiro128 a, Inteiro128 b) {
        Inteiro128 q, r;
        divide(a, b, q, r);
        return r;
    }

    friend bool operator==(Inteiro128 a, Inteiro128 b) { return a.alto_ == b.alto_ && a.baixo_ == b.baixo_; }
    friend bool operator<(Inteiro128 a, Inteiro128 b) {
        const auto aa = static_cast<std::int64_t>(a.alto_), ba = static_cast<std::int64_t>(b.alto_);
        return aa != ba ? aa < ba : a.baixo_ < b.baixo_;
    }
    friend bool operator>(Inteiro128 a, Inteiro128 b) { return b < a; }
    friend bool operator<=(Inteiro128 a, Inteiro128 b) { return !(b < a); }
    friend bool operator>=(Inteiro128 a, Inteiro128 b) { return !(a < b); }

private:
    constexpr Inteiro128(std::uint64_t alto, std::uint64_t baixo) : alto_(alto), baixo_(baixo) {}

    bool negativo() const { return static_cast<std::int64_t>(alto_) < 0; }

    // The full 128-bit product of two 64-bit halves, from four 32-bit partial products.
    static Inteiro128 produto(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
        const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const std::uint64_t meio = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
        return {p11 + (p01 >> 32) + (p10 >> 32) + (meio >> 32), (meio << 32) | (p00 & 0xFFFFFFFFu)};
    }

    // Long division of the magnitudes, one bit at a time; the signs are C's. A zero divisor gives zero
    // (callers never divide by zero).
    static void divide(Inteiro128 a, Inteiro128 b, Inteiro128 &q, Inteiro128 &r) {
        const bool na = a.negativo(), nb = b.negativo();
        const Inteiro128 n = na ? -a : a, d = nb ? -b : b;
        q = r = 0;
        if (d == 0)
            return;
        for (int bit = 127; bit >= 0; --bit) {
            r = {(r.alto_ << 1) | (r.baixo_ >> 63), r.baixo_ << 1};
            const std::uint64_t b1 = bit >= 64 ? (n.alto_ >> (bit - 64)) & 1 : (n.baixo_ >> bit) & 1;
            r.baixo_ |= b1;
            if (!menorSemSinal(r, d)) {
                r = r - d;
                if (bit >= 64)
                    q.alto_ |= std::uint64_t{1} << (bit - 64);
                else
                    q.baixo_ |= std::uint64_t{1} << bit;
            }
        }
        if (na != nb)
            q = -q;
        if (na)
            r = -r;
    }
    static bool menorSemSinal(Inteiro128 a, Inteiro128 b) {
        return a.alto_ != b.alto_ ? a.alto_ < b.alto_ : a.baixo_ < b.baixo_;
    }

    std::uint64_t alto_, baixo_;
};

} // namespace emulador
