#include "PlatformKit/Pictures/JPEG.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <stdexcept>
#include <vector>

namespace PlatformKit {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void leave(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }
void quiet(j_common_ptr, int) {}

// Runs the whole encode in a function free of objects with destructors, so the
// longjmp of an encoder failure skips nothing that must be undone.
bool compress(const PixelPicture& picture, int quality, unsigned char** out, unsigned long* size,
              unsigned char* row) {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leave;
    errors.base.emit_message = quiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const std::uint8_t* source = picture.row(static_cast<int>(info.next_scanline));
        for (int x = 0; x < picture.width; ++x) { // premultiplied BGRA: the colour over black
            row[3 * x] = source[4 * x + 2];
            row[3 * x + 1] = source[4 * x + 1];
            row[3 * x + 2] = source[4 * x];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::string encodeJPEG(const PixelPicture& picture, double quality) {
    if (picture.empty())
        throw std::invalid_argument("An empty picture has no JPEG form.");
    const int scaled = static_cast<int>(std::lround(std::clamp(std::isnan(quality) ? 0.0 : quality, 0.0, 1.0) * 100));
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.width) * 3);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool done = compress(picture, scaled, &out, &size, row.data());
    std::string bytes;
    if (done && out)
        bytes.assign(reinterpret_cast<const char*>(out), size);
    std::free(out);
    if (!done || bytes.empty())
        throw std::runtime_error("JPEG encoding failed.");
    return bytes;
}

} // namespace PlatformKit
