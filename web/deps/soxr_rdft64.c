/* SPDX-License-Identifier: LGPL-2.1-or-later */
/* libsoxr's table of fft4g functions (fft4g64.c) with the signatures through which its callers
 * call them (rdft_t.h). WebAssembly traps on a call through a pointer of another signature,
 * which native code lets pass; the functions and the numbers are fft4g's own. */
#include <stdlib.h>
#include "filter.h"

#include "fft4g.c"
#include "soxr-config.h"

typedef void (*fn_t)(void);
static void *no_setup(int length) { (void)length; return 0; }
static void delete_setup(void *setup) { (void)setup; }
static void forward(int length, void *setup, void *h, void *scratch) {
  lsx_safe_rdft(length, 1, h); (void)setup; (void)scratch;
}
static void backward(int length, void *setup, void *h, void *scratch) {
  lsx_safe_rdft(length, -1, h); (void)setup; (void)scratch;
}
static void convolve(int n, void *not_used, void *a, void const *b) {
  lsx_ordered_convolve(n, not_used, (double *)a, (const double *)b);
}
static void convolve_portion(int n, void *a, void const *b) {
  lsx_ordered_partial_convolve(n, (double *)a, (const double *)b);
}
static int multiplier(void) { return 2; }
static void reorder_back(int length, void *setup, void *h, void *scratch) {
  (void)length; (void)setup; (void)h; (void)scratch;
}
static int flags(void) { return 0; }

fn_t _soxr_rdft64_cb[] = {
  (fn_t)no_setup, (fn_t)no_setup, (fn_t)delete_setup, (fn_t)forward, (fn_t)forward,
  (fn_t)backward, (fn_t)backward, (fn_t)convolve, (fn_t)convolve_portion, (fn_t)multiplier,
  (fn_t)reorder_back, (fn_t)malloc, (fn_t)calloc, (fn_t)free, (fn_t)flags,
};
