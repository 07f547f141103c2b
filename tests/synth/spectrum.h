// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measuring recordings: a radix-2 FFT, an averaged power spectrum and the envelope of a tone of
// known pitch, for the tests of shaped keying and band conditions.
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace tavik::test {

// In-place FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> wl(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Averaged power spectrum of real samples (Hann-windowed segments of `size`, half overlapping),
// bins 0..size/2, scaled so that the sum over the bins is the mean power of the samples.
inline std::vector<double> powerSpectrum(std::span<const float> x, std::size_t size) {
    std::vector<double> window(size);
    double windowPower = 0.0;
    for (std::size_t i = 0; i < size; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                         static_cast<double>(size));
        windowPower += window[i] * window[i];
    }
    std::vector<double> sum(size / 2 + 1, 0.0);
    std::vector<std::complex<double>> a(size);
    std::size_t segments = 0;
    for (std::size_t start = 0; start + size <= x.size(); start += size / 2, ++segments) {
        for (std::size_t i = 0; i < size; ++i) a[i] = x[start + i] * window[i];
        fft(a);
        for (std::size_t k = 0; k <= size / 2; ++k) {
            const double p = std::norm(a[k]) / windowPower;
            sum[k] += (k == 0 || k == size / 2) ? p : 2 * p;
        }
    }
    for (double& v : sum) v /= static_cast<double>(segments * size);
    return sum;
}

// The amplitude of a tone of `period` samples (a whole number), by mixing it to 0 Hz and
// averaging over one period; late by half a period, which leaves every width unchanged.
inline std::vector<double> toneEnvelope(std::span<const float> x, std::size_t period) {
    std::vector<double> env(x.size(), 0.0);
    double sumI = 0.0, sumQ = 0.0;
    std::vector<double> i0(x.size()), q0(x.size());
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double angle =
            2 * std::numbers::pi * static_cast<double>(n % period) / static_cast<double>(period);
        i0[n] = x[n] * std::cos(angle);
        q0[n] = x[n] * std::sin(angle);
        sumI += i0[n];
        sumQ += q0[n];
        if (n >= period) {
            sumI -= i0[n - period];
            sumQ -= q0[n - period];
        }
        env[n] = 2.0 * std::hypot(sumI, sumQ) / static_cast<double>(period);
    }
    return env;
}

inline double decibels(double ratio) {
    return 10.0 * std::log10(ratio);
}

}  // namespace tavik::test
