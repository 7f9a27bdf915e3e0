#pragma once
// The pixel kernels of the picture analysis: one row of the bicubic luma scaler in each
// direction, and the bounding box of the pixels that differ between two frames. They follow
// the integer arithmetic of ffmpeg's software scaler and bbox filter, and are pure functions
// callable from C.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Range codes of the horizontal pass: 0 none, 1 limited to full range as ffmpeg up to 6
// converts it, 2 as ffmpeg 9 converts it. Any other code is none.
enum { SM_RANGE_NONE = 0, SM_RANGE_LEGACY_TO_JPEG = 1, SM_RANGE_FFMPEG9 = 2 };

// Scales one row of 8-bit source samples into dstWidth 15-bit intermediate samples:
// dst[i] = Σ src[positions[i] + j] × coefficients[i × filterSize + j] >> 7, capped at 32767,
// then converted to full range when asked.
void sm_hscale_row(const uint8_t* src, int16_t* dst, int32_t dstWidth, const int16_t* coefficients,
                   const int32_t* positions, int32_t filterSize, int32_t rangeCode);

// Blends filterSize intermediate rows with the output row's coefficients into 8-bit pixels.
void sm_vscale_row(const int16_t* const* rows, const int16_t* coefficients, int32_t filterSize, uint8_t* dst,
                   int32_t dstWidth);

// The box of pixels where |a − b| > threshold. Returns 1 and writes the inclusive corners
// when there is one; returns 0 and leaves the outs alone otherwise.
int32_t sm_difference_bbox(const uint8_t* a, const uint8_t* b, int32_t width, int32_t height, int32_t threshold,
                           int32_t* x1, int32_t* x2, int32_t* y1, int32_t* y2);

#ifdef __cplusplus
}
#endif
