#include "PlatformKit/Pictures/ImageDecoding.h"

#include <avif/avif.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <lcms2.h>
#include <memory>
#include <png.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace PlatformKit {

namespace {

// Straight (not premultiplied) red, green, blue and alpha bytes, rows packed.
struct StraightPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    std::string iccProfile;
};

[[noreturn]] void refuse(const char* reason) { throw ImageDecodingError(reason); }

void checkSize(std::uint64_t width, std::uint64_t height) {
    if (width < 1 || height < 1)
        refuse("The picture has no pixels.");
    if (width > 32767 || height > 32767 || width * height > maximumPicturePixels)
        refuse("The picture is too large.");
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) |
           std::uint32_t(bytes[3]);
}

// The colour profile of a PNG's iCCP chunk (name, NUL, method 0, zlib stream), or empty.
std::string pngColorProfile(std::string_view bytes) {
    constexpr std::size_t maximumProfile = 16 * 1024 * 1024;
    std::size_t offset = 8;
    while (offset + 12 <= bytes.size()) {
        const auto* chunk = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
        const std::uint32_t length = bigEndian32(chunk);
        const std::string_view type(bytes.data() + offset + 4, 4);
        if (length > bytes.size() - offset - 12)
            return {};
        if (type == "IDAT" || type == "IEND")
            return {};
        if (type == "iCCP") {
            const std::string_view data(bytes.data() + offset + 8, length);
            const auto nameEnd = data.find('\0');
            if (nameEnd == std::string_view::npos || nameEnd + 2 > data.size() || data[nameEnd + 1] != 0)
                return {};
            const std::string_view compressed = data.substr(nameEnd + 2);
            z_stream stream{};
            if (inflateInit(&stream) != Z_OK)
                return {};
            std::string profile;
            char buffer[16384];
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
            stream.avail_in = static_cast<uInt>(compressed.size());
            int status = Z_OK;
            while (status == Z_OK && profile.size() <= maximumProfile) {
                stream.next_out = reinterpret_cast<Bytef*>(buffer);
                stream.avail_out = sizeof buffer;
                status = inflate(&stream, Z_NO_FLUSH);
                profile.append(buffer, sizeof buffer - stream.avail_out);
                if (status == Z_BUF_ERROR && stream.avail_in == 0)
                    break;
            }
            inflateEnd(&stream);
            return status == Z_STREAM_END && profile.size() <= maximumProfile ? profile : std::string();
        }
        offset += 12 + std::size_t(length);
    }
    return {};
}

StraightPicture decodePNGFile(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        refuse("The PNG file is damaged.");
    StraightPicture out;
    out.width = image.width;
    out.height = image.height;
    try {
        checkSize(image.width, image.height);
    } catch (...) {
        png_image_free(&image);
        throw;
    }
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(std::size_t(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        refuse("The PNG file is damaged.");
    }
    out.iccProfile = pngColorProfile(bytes);
    return out;
}

// libjpeg reports fatal errors through a jump back to the decoding function.
struct JPEGFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JPEGFailure*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}
void jpegNoMessage(j_common_ptr) {}

// Everything the decoder touches lives here, made before the jump point and not moved
// after it, so a jump back leaves nothing in an unknown state.
struct JPEGDecoding {
    jpeg_decompress_struct info{};
    JPEGFailure failure{};
    StraightPicture picture;
    std::vector<std::uint8_t> row;
    bool created = false;
};

bool runJPEG(JPEGDecoding& d, std::string_view bytes) {
    d.info.err = jpeg_std_error(&d.failure.manager);
    d.failure.manager.error_exit = jpegFailed;
    d.failure.manager.emit_message = jpegQuiet;
    d.failure.manager.output_message = jpegNoMessage;
    if (setjmp(d.failure.jump))
        return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_mem_src(&d.info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK)
        return false;
    if (d.info.image_width < 1 || d.info.image_height < 1 || d.info.image_width > 32767 ||
        d.info.image_height > 32767 ||
        std::uint64_t(d.info.image_width) * d.info.image_height > maximumPicturePixels)
        return false;
    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (!cmyk) {
        JOCTET* profile = nullptr;
        unsigned int length = 0;
        if (jpeg_read_icc_profile(&d.info, &profile, &length) && profile) {
            d.picture.iccProfile.assign(reinterpret_cast<const char*>(profile), length);
            std::free(profile);
        }
    }
    jpeg_start_decompress(&d.info);
    d.picture.width = d.info.output_width;
    d.picture.height = d.info.output_height;
    d.picture.rgba.resize(std::size_t(d.picture.width) * d.picture.height * 4);
    d.row.resize(std::size_t(d.picture.width) * 4);
    const bool inverted = d.info.saw_Adobe_marker;
    while (d.info.output_scanline < d.info.output_height) {
        const std::size_t y = d.info.output_scanline;
        JSAMPROW target = cmyk ? d.row.data() : d.picture.rgba.data() + y * d.picture.width * 4;
        if (jpeg_read_scanlines(&d.info, &target, 1) != 1)
            return false;
        if (cmyk) {
            // Adobe's CMYK files store the inks inverted.
            std::uint8_t* out = d.picture.rgba.data() + y * d.picture.width * 4;
            for (std::size_t x = 0; x < d.picture.width; ++x) {
                const std::uint8_t* ink = d.row.data() + x * 4;
                const unsigned k = inverted ? ink[3] : 255u - ink[3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned v = inverted ? ink[c] : 255u - ink[c];
                    out[x * 4 + c] = static_cast<std::uint8_t>((v * k + 127) / 255);
                }
                out[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

StraightPicture decodeJPEGFile(std::string_view bytes) {
    auto decoding = std::make_unique<JPEGDecoding>();
    const bool done = runJPEG(*decoding, bytes);
    if (decoding->created)
        jpeg_destroy_decompress(&decoding->info);
    if (!done)
        refuse("The JPEG file is damaged or too large.");
    return std::move(decoding->picture);
}

StraightPicture decodeAVIFFile(std::string_view bytes) {
    std::unique_ptr<avifDecoder, void (*)(avifDecoder*)> decoder(avifDecoderCreate(), avifDecoderDestroy);
    if (!decoder)
        refuse("The AVIF decoder could not be made.");
    decoder->imageSizeLimit = static_cast<std::uint32_t>(maximumPicturePixels);
    decoder->imageDimensionLimit = 32767;
    if (avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()) !=
            AVIF_RESULT_OK ||
        avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
        refuse("The AVIF file is damaged.");
    checkSize(decoder->image->width, decoder->image->height);
    if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        refuse("The AVIF file is damaged.");
    avifImage* image = decoder->image;
    checkSize(image->width, image->height);
    StraightPicture out;
    out.width = image->width;
    out.height = image->height;
    out.rgba.resize(std::size_t(out.width) * out.height * 4);
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    rgb.depth = 8;
    rgb.pixels = out.rgba.data();
    rgb.rowBytes = out.width * 4;
    if (avifImageYUVToRGB(image, &rgb) != AVIF_RESULT_OK)
        refuse("The AVIF file is damaged.");
    if (image->icc.size > 0)
        out.iccProfile.assign(reinterpret_cast<const char*>(image->icc.data), image->icc.size);
    return out;
}

// Converts the pixels from an RGB colour profile to sRGB; a profile that cannot be read
// or is not an RGB one leaves the pixels as they are.
void convertToSRGB(StraightPicture& picture) {
    if (picture.iccProfile.empty())
        return;
    cmsHPROFILE source = cmsOpenProfileFromMem(picture.iccProfile.data(),
                                               static_cast<cmsUInt32Number>(picture.iccProfile.size()));
    if (!source)
        return;
    if (cmsGetColorSpace(source) == cmsSigRgbData) {
        cmsHPROFILE sRGB = cmsCreate_sRGBProfile();
        cmsHTRANSFORM transform = cmsCreateTransform(source, TYPE_RGBA_8, sRGB, TYPE_RGBA_8, INTENT_PERCEPTUAL,
                                                     cmsFLAGS_COPY_ALPHA);
        if (transform) {
            const std::size_t rowBytes = std::size_t(picture.width) * 4;
            for (std::uint32_t y = 0; y < picture.height; ++y) {
                std::uint8_t* row = picture.rgba.data() + y * rowBytes;
                cmsDoTransform(transform, row, row, picture.width);
            }
            cmsDeleteTransform(transform);
        }
        cmsCloseProfile(sRGB);
    }
    cmsCloseProfile(source);
}

PixelPicture premultiplied(const StraightPicture& straight) {
    PixelPicture picture(static_cast<int>(straight.width), static_cast<int>(straight.height));
    for (std::uint32_t y = 0; y < straight.height; ++y) {
        const std::uint8_t* in = straight.rgba.data() + std::size_t(y) * straight.width * 4;
        std::uint8_t* out = picture.row(static_cast<int>(y));
        for (std::uint32_t x = 0; x < straight.width; ++x, in += 4, out += 4) {
            const unsigned a = in[3];
            out[0] = static_cast<std::uint8_t>((in[2] * a + 127) / 255);
            out[1] = static_cast<std::uint8_t>((in[1] * a + 127) / 255);
            out[2] = static_cast<std::uint8_t>((in[0] * a + 127) / 255);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return picture;
}

} // namespace

PixelPicture decodeImage(std::string_view bytes) {
    StraightPicture straight;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        straight = decodePNGFile(bytes);
    else if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3) == 0)
        straight = decodeJPEGFile(bytes);
    else if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp")
        straight = decodeAVIFFile(bytes);
    else
        refuse("Not a PNG, JPEG or AVIF picture.");
    convertToSRGB(straight);
    return premultiplied(straight);
}

} // namespace PlatformKit
