// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/fast_sine.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define TAVIK_FAST_SINE_X86 1
#include <immintrin.h>
#endif

// How the polynomial kernels stay exact.
//
// Reduction. n = nearest integer to p * 2/pi, r = (p - n * P1) - n * P1t, with P1 the first 33
// bits of pi/2 and P1t = pi/2 - P1 rounded. For p in [0, 64) n is at most 41, so n * P1 is exact
// (39 bits) and so is p - n * P1 (the two are within a factor of two of each other, or n = 0).
// n * P1t and the last subtraction round: |r - (p - n pi/2)| <= 8.8e-17, and |r| <= 0.7854.
//
// Polynomials on |r| <= 0.786, Taylor series cut after an odd number of terms; the series
// alternate with falling terms, so the first term left out bounds the cut:
//   sin r     = r + r^3 (-1/3! + r^2 (1/5! - ... - r^12/15!))    cut <= r^17/17! = 4.7e-17
//   1 - cos r = r^2 (1/2! + r^2 (-1/4! + ... - r^14/16!))        cut <= r^18/18! = 2.0e-18
// Rounding in Horner's scheme (every term at most 1/20 of the one before, so each step keeps
// its relative error near one rounding): sin r within 1.3e-16 plus the 8.8e-17 carried from r,
// 1 - cos r within 1.7e-16 plus 6.2e-17 carried from r. So the sine of the quadrant, sin r,
// -sin r, 1 - (1 - cos r) or (1 - cos r) - 1, is off by at most 2.6e-16.
//
// The scaled value v = (sin p + 1) * 127 is formed in one step per quadrant: 127 + 127 sin r,
// 254 - 127 (1 - cos r), 127 - 127 sin r, 127 (1 - cos r). Near the crest and the trough the
// small quantity 1 - cos r is scaled directly, so no cancellation loses it. Rounding this step
// adds at most 2.2e-14 (1.4e-14 when fused): |v - (sin p + 1) * 127| <= 127 * 2.6e-16 + 2.2e-14
// = 5.5e-14, inside kScaledSineErrorBound.
//
// The library's own sample is (s + 1) * 127 with s its sine; allowing s an error of four units in
// the last place (4.4e-16; the C library documents one), rounding s + 1 (1.1e-16) and the product
// (1.4e-14), it lies within 8.4e-14 of (sin p + 1) * 127. The two scaled values are thus less than
// 1.4e-13 apart. kSampleMargin is seven times that: wherever the polynomial's value is farther
// than the margin from every whole number, both values lie strictly between the same two whole
// numbers and truncate to the same sample. Everywhere else std::sin decides.

namespace tavik {

namespace {

static_assert(kSampleMargin >= 7 * (kScaledSineErrorBound + 0.4e-13));

// The one expression that defines a tone sample.
[[gnu::noinline]] std::uint8_t libmSample(double phase) {
    return static_cast<std::uint8_t>((std::sin(phase) + 1.0) * 127.0);
}

std::size_t libmSamples(const double* phases, std::size_t count, std::uint8_t* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = libmSample(phases[i]);
    return count;
}

#if TAVIK_FAST_SINE_X86

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kPio2Hi = 0x1.921fb544p+0;        // 33 bits of pi/2
constexpr double kPio2Lo = 0x1.0b4611a626331p-34;  // pi/2 - kPio2Hi
constexpr double kRoundingShift = 0x1.8p52;        // adding it rounds to a whole number
constexpr double kS3 = -1.0 / 6.0;
constexpr double kS5 = 1.0 / 120.0;
constexpr double kS7 = -1.0 / 5040.0;
constexpr double kS9 = 1.0 / 362880.0;
constexpr double kS11 = -1.0 / 39916800.0;
constexpr double kS13 = 1.0 / 6227020800.0;
constexpr double kS15 = -1.0 / 1307674368000.0;
constexpr double kC2 = 1.0 / 2.0;
constexpr double kC4 = -1.0 / 24.0;
constexpr double kC6 = 1.0 / 720.0;
constexpr double kC8 = -1.0 / 40320.0;
constexpr double kC10 = 1.0 / 3628800.0;
constexpr double kC12 = -1.0 / 479001600.0;
constexpr double kC14 = 1.0 / 87178291200.0;
constexpr double kC16 = -1.0 / 20922789888000.0;

// Hands the samples whose lanes are not set in `trusted` to std::sin.
inline std::size_t repairLanes(unsigned trusted, unsigned lanes, const double* phases,
                               std::uint8_t* out) {
    std::size_t repaired = 0;
    for (unsigned lane = 0; lane < lanes; ++lane) {
        if ((trusted & (1U << lane)) == 0) {
            out[lane] = libmSample(phases[lane]);
            ++repaired;
        }
    }
    return repaired;
}

// Two lanes, SSE2 only, every operation rounded on its own.
inline __m128d baselineScaled(__m128d p, __m128d& inRange) {
    inRange = _mm_and_pd(_mm_cmpge_pd(p, _mm_set1_pd(0.0)),
                         _mm_cmplt_pd(p, _mm_set1_pd(kFastPhaseLimit)));
    p = _mm_and_pd(p, inRange);
    const __m128d shift = _mm_set1_pd(kRoundingShift);
    const __m128d t = _mm_add_pd(_mm_mul_pd(p, _mm_set1_pd(kTwoOverPi)), shift);
    const __m128d n = _mm_sub_pd(t, shift);
    __m128d r = _mm_sub_pd(p, _mm_mul_pd(n, _mm_set1_pd(kPio2Hi)));
    r = _mm_sub_pd(r, _mm_mul_pd(n, _mm_set1_pd(kPio2Lo)));
    const __m128d r2 = _mm_mul_pd(r, r);

    const auto step = [&](__m128d acc, double c) {
        return _mm_add_pd(_mm_mul_pd(acc, r2), _mm_set1_pd(c));
    };
    __m128d ps = _mm_set1_pd(kS15);
    ps = step(ps, kS13);
    ps = step(ps, kS11);
    ps = step(ps, kS9);
    ps = step(ps, kS7);
    ps = step(ps, kS5);
    ps = step(ps, kS3);
    const __m128d sine = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(r, r2), ps));
    __m128d pc = _mm_set1_pd(kC16);
    pc = step(pc, kC14);
    pc = step(pc, kC12);
    pc = step(pc, kC10);
    pc = step(pc, kC8);
    pc = step(pc, kC6);
    pc = step(pc, kC4);
    pc = step(pc, kC2);
    const __m128d oneMinusCos = _mm_mul_pd(r2, pc);

    // The quadrant is in the low bits of t: bit 0 chooses 1 - cos r, bits 0 xor 1 negate. Shifted
    // to the top, only the sign position of each shifted word is read.
    const __m128i q = _mm_castpd_si128(t);
    const auto laneMask = [](__m128i bitAtTop) {
        return _mm_castsi128_pd(
            _mm_shuffle_epi32(_mm_srai_epi32(bitAtTop, 31), _MM_SHUFFLE(3, 3, 1, 1)));
    };
    const __m128i bit0 = _mm_slli_epi64(q, 63);
    const __m128i bit1 = _mm_slli_epi64(q, 62);
    const __m128d odd = laneMask(bit0);
    const __m128d upper = laneMask(bit1);
    const __m128d value = _mm_or_pd(_mm_and_pd(odd, oneMinusCos), _mm_andnot_pd(odd, sine));
    const __m128d negate =
        _mm_and_pd(_mm_castsi128_pd(_mm_xor_si128(bit0, bit1)), _mm_set1_pd(-0.0));
    const __m128d scale = _mm_xor_pd(_mm_set1_pd(127.0), negate);
    const __m128d oddBase = _mm_andnot_pd(upper, _mm_set1_pd(254.0));
    const __m128d base =
        _mm_or_pd(_mm_and_pd(odd, oddBase), _mm_andnot_pd(odd, _mm_set1_pd(127.0)));
    return _mm_add_pd(_mm_mul_pd(scale, value), base);
}

std::size_t baselineSamples(const double* phases, std::size_t count, std::uint8_t* out) {
    std::size_t repaired = 0;
    std::size_t i = 0;
    const __m128d low = _mm_set1_pd(kSampleMargin);
    const __m128d high = _mm_set1_pd(1.0 - kSampleMargin);
    for (; i + 2 <= count; i += 2) {
        __m128d inRange;
        const __m128d v = baselineScaled(_mm_loadu_pd(phases + i), inRange);
        const __m128i whole = _mm_cvttpd_epi32(v);
        const __m128d frac = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
        const __m128d trusted =
            _mm_and_pd(inRange, _mm_and_pd(_mm_cmpgt_pd(frac, low), _mm_cmplt_pd(frac, high)));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(whole, whole), whole);
        const auto pair = static_cast<std::uint16_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(out + i, &pair, 2);
        const auto mask = static_cast<unsigned>(_mm_movemask_pd(trusted));
        if (mask != 3U) repaired += repairLanes(mask, 2, phases + i, out + i);
    }
    if (i < count) repaired += libmSamples(phases + i, count - i, out + i);
    return repaired;
}

// Four lanes with fused multiply-add: the same steps, fewer roundings.
[[gnu::target("avx2,fma")]] inline __m256d avx2Scaled(__m256d p, __m256d& inRange) {
    const __m256d zero = _mm256_set1_pd(0.0);
    inRange = _mm256_and_pd(_mm256_cmp_pd(p, zero, _CMP_GE_OQ),
                            _mm256_cmp_pd(p, _mm256_set1_pd(kFastPhaseLimit), _CMP_LT_OQ));
    p = _mm256_and_pd(p, inRange);
    const __m256d shift = _mm256_set1_pd(kRoundingShift);
    const __m256d t = _mm256_fmadd_pd(p, _mm256_set1_pd(kTwoOverPi), shift);
    const __m256d n = _mm256_sub_pd(t, shift);
    __m256d r = _mm256_fnmadd_pd(n, _mm256_set1_pd(kPio2Hi), p);
    r = _mm256_fnmadd_pd(n, _mm256_set1_pd(kPio2Lo), r);
    const __m256d r2 = _mm256_mul_pd(r, r);

    __m256d ps = _mm256_set1_pd(kS15);
    ps = _mm256_fmadd_pd(ps, r2, _mm256_set1_pd(kS13));
    ps = _mm256_fmadd_pd(ps, r2, _mm256_set1_pd(kS11));
    ps = _mm256_fmadd_pd(ps, r2, _mm256_set1_pd(kS9));
    ps = _mm256_fmadd_pd(ps, r2, _mm256_set1_pd(kS7));
    ps = _mm256_fmadd_pd(ps, r2, _mm256_set1_pd(kS5));
    ps = _mm256_fmadd_pd(ps, r2, _mm256_set1_pd(kS3));
    const __m256d sine = _mm256_fmadd_pd(_mm256_mul_pd(r, r2), ps, r);
    __m256d pc = _mm256_set1_pd(kC16);
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC14));
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC12));
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC10));
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC8));
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC6));
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC4));
    pc = _mm256_fmadd_pd(pc, r2, _mm256_set1_pd(kC2));
    const __m256d oneMinusCos = _mm256_mul_pd(r2, pc);

    const __m256i q = _mm256_castpd_si256(t);
    const __m256d bit0 = _mm256_castsi256_pd(_mm256_slli_epi64(q, 63));
    const __m256d bit1 = _mm256_castsi256_pd(_mm256_slli_epi64(q, 62));
    const __m256d value = _mm256_blendv_pd(sine, oneMinusCos, bit0);
    const __m256d negate = _mm256_and_pd(_mm256_xor_pd(bit0, bit1), _mm256_set1_pd(-0.0));
    const __m256d scale = _mm256_xor_pd(_mm256_set1_pd(127.0), negate);
    const __m256d base = _mm256_blendv_pd(
        _mm256_set1_pd(127.0), _mm256_blendv_pd(_mm256_set1_pd(254.0), zero, bit1), bit0);
    return _mm256_fmadd_pd(scale, value, base);
}

[[gnu::target("avx2,fma")]] std::size_t avx2Samples(const double* phases, std::size_t count,
                                                    std::uint8_t* out) {
    std::size_t repaired = 0;
    const __m256d low = _mm256_set1_pd(kSampleMargin);
    const __m256d high = _mm256_set1_pd(1.0 - kSampleMargin);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m256d inRange;
        const __m256d v = avx2Scaled(_mm256_loadu_pd(phases + i), inRange);
        const __m128i whole = _mm256_cvttpd_epi32(v);
        const __m256d frac = _mm256_sub_pd(v, _mm256_cvtepi32_pd(whole));
        const __m256d trusted =
            _mm256_and_pd(inRange, _mm256_and_pd(_mm256_cmp_pd(frac, low, _CMP_GT_OQ),
                                                 _mm256_cmp_pd(frac, high, _CMP_LT_OQ)));
        const __m128i words = _mm_packus_epi32(whole, whole);
        const auto quad =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        std::memcpy(out + i, &quad, 4);
        const auto mask = static_cast<unsigned>(_mm256_movemask_pd(trusted));
        if (mask != 15U) repaired += repairLanes(mask, 4, phases + i, out + i);
    }
    if (i < count) repaired += baselineSamples(phases + i, count - i, out + i);
    return repaired;
}

[[gnu::target("avx2,fma")]] double avx2ScaledOne(double phase) {
    __m256d inRange;
    return _mm256_cvtsd_f64(avx2Scaled(_mm256_set1_pd(phase), inRange));
}

bool hasAvx2Fma() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

#endif

SineKernel chooseKernel() {
#if TAVIK_FAST_SINE_X86
    return hasAvx2Fma() ? SineKernel::Avx2Fma : SineKernel::Baseline;
#else
    return SineKernel::Libm;
#endif
}

}  // namespace

SineKernel activeSineKernel() {
    static const SineKernel kernel = chooseKernel();
    return kernel;
}

bool sineKernelAvailable(SineKernel kernel) {
    switch (kernel) {
        case SineKernel::Libm:
#if TAVIK_FAST_SINE_X86
        case SineKernel::Baseline:
#endif
            return true;
#if TAVIK_FAST_SINE_X86
        case SineKernel::Avx2Fma:
            return hasAvx2Fma();
#else
        default:
            return false;
#endif
    }
    return false;
}

const char* sineKernelName(SineKernel kernel) {
    switch (kernel) {
        case SineKernel::Libm:
            return "libm";
        case SineKernel::Baseline:
            return "baseline";
        case SineKernel::Avx2Fma:
            return "avx2_fma";
    }
    return "?";
}

std::size_t toneSamplesWith(SineKernel kernel, const double* phases, std::size_t count,
                            std::uint8_t* out) {
    switch (kernel) {
#if TAVIK_FAST_SINE_X86
        case SineKernel::Baseline:
            return baselineSamples(phases, count, out);
        case SineKernel::Avx2Fma:
            return avx2Samples(phases, count, out);
#endif
        default:
            return libmSamples(phases, count, out);
    }
}

void toneSamples(const double* phases, std::size_t count, std::uint8_t* out) {
    static const SineKernel kernel = activeSineKernel();
    toneSamplesWith(kernel, phases, count, out);
}

double polynomialScaledSine(SineKernel kernel, double phase) {
    switch (kernel) {
#if TAVIK_FAST_SINE_X86
        case SineKernel::Baseline: {
            __m128d inRange;
            return _mm_cvtsd_f64(baselineScaled(_mm_set1_pd(phase), inRange));
        }
        case SineKernel::Avx2Fma:
            return avx2ScaledOne(phase);
#endif
        default:
            return (std::sin(phase) + 1.0) * 127.0;
    }
}

}  // namespace tavik
