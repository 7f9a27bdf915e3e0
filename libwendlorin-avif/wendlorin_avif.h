/* The AVIF still encoder: turns one 8-bit RGBA picture into the bytes of a complete
 * AVIF still. The application opens the library at run time and looks these four
 * functions up by name; nothing else is exported. */
#ifndef WENDLORIN_AVIF_H
#define WENDLORIN_AVIF_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WENDLORIN_AVIF_EXPORT __attribute__((visibility("default")))

/* The interface number; a caller refuses a library that answers anything but 1. */
WENDLORIN_AVIF_EXPORT int32_t wendlorin_avif_abi(void);

/* "libavif <version> (<codecs>)": the same constant text on every call, valid while the
 * library is loaded; never freed by the caller. */
WENDLORIN_AVIF_EXPORT const char* wendlorin_avif_versions(void);

/* Encodes height rows of width RGBA pixels, row starts row_bytes apart. With alpha set
 * the colour is premultiplied by alpha and the still keeps an alpha plane; without it
 * alpha is ignored. A profile of profile_size bytes (none when null or 0) is stored as
 * the picture's colour space. Returns 0 with the bytes in *data_out and *size_out, to be
 * released with wendlorin_avif_free; -1 when the arguments are refused; else libavif's
 * result code. On failure a message goes to error (when not null and error_size > 0). */
WENDLORIN_AVIF_EXPORT int32_t wendlorin_avif_encode(const uint8_t* pixels, uint32_t width, uint32_t height,
                                                    uint32_t row_bytes, int32_t alpha, const uint8_t* profile,
                                                    size_t profile_size, int32_t quality, int32_t speed,
                                                    int32_t yuv444, uint8_t** data_out, size_t* size_out,
                                                    char* error, size_t error_size);

/* Releases bytes returned by wendlorin_avif_encode; null does nothing. */
WENDLORIN_AVIF_EXPORT void wendlorin_avif_free(void* data);

#ifdef __cplusplus
}
#endif

#endif
