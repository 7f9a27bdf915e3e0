/* The four exported functions of the AVIF still encoder, over libavif with libaom's
 * AV1 encoder. Every call keeps its state to itself; the version text is the only
 * state shared between calls. */
#include "libwendlorin-avif/wendlorin_avif.h"

#include <avif/avif.h>
#include <pthread.h>
#include <stdio.h>

enum {
    interfaceNumber = 1,
    refusedResult = -1,
    versionTextSize = 320,
    codecVersionsSize = 256, /* what avifCodecVersions writes at most, terminator included */
    encoderThreads = 4,
};

static char versionText[versionTextSize];
static pthread_once_t versionTextOnce = PTHREAD_ONCE_INIT;

/* Joins three pieces into the caller's buffer, cut to fit and always terminated. Writes
 * nothing when there is no buffer. */
static void writeMessage(char* error, size_t errorSize, const char* first, const char* second,
                         const char* third) {
    if (error == NULL || errorSize == 0)
        return;
    snprintf(error, errorSize, "%s%s%s", first, second, third);
}

/* "<label>: <libavif's text for result>", or the label alone when libavif has no text. */
static int32_t fail(avifResult result, const char* label, char* error, size_t errorSize) {
    const char* text = avifResultToString(result);
    if (text != NULL && text[0] != '\0')
        writeMessage(error, errorSize, label, ": ", text);
    else
        writeMessage(error, errorSize, label, "", "");
    return (int32_t)result;
}

#if AVIF_VERSION < 1000000
/* libavif before 1.0 takes a quantizer range instead of a quality. Later releases turn a
 * quality into one quantizer: the quality clamped to 0..100 and mapped linearly onto
 * 63..0, or, for their default quality -1, the middle of the quantizer range. Setting
 * both ends of the range to that quantizer encodes as those releases do. */
enum { defaultQuality = -1, worstQuantizer = 63 };

static int quantizerForQuality(int32_t quality, int minQuantizer, int maxQuantizer) {
    if (quality == defaultQuality) {
        int quantizer = (minQuantizer + maxQuantizer) / 2;
        return quantizer < 0 ? 0 : (quantizer > worstQuantizer ? worstQuantizer : quantizer);
    }
    int clamped = quality < 0 ? 0 : (quality > 100 ? 100 : (int)quality);
    return ((100 - clamped) * worstQuantizer + 50) / 100;
}

static void setQuality(avifEncoder* encoder, int32_t quality) {
    int colour = quantizerForQuality(quality, encoder->minQuantizer, encoder->maxQuantizer);
    int alpha = quantizerForQuality(quality, encoder->minQuantizerAlpha, encoder->maxQuantizerAlpha);
    encoder->minQuantizer = colour;
    encoder->maxQuantizer = colour;
    encoder->minQuantizerAlpha = alpha;
    encoder->maxQuantizerAlpha = alpha;
}
#else
static void setQuality(avifEncoder* encoder, int32_t quality) {
    encoder->quality = quality;
    encoder->qualityAlpha = quality;
}
#endif

/* Range, code points and profile of the picture. */
static int32_t describeColour(avifImage* image, const uint8_t* profile, size_t profileSize, char* error,
                              size_t errorSize) {
    image->yuvRange = AVIF_RANGE_FULL;
    image->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    if (profile == NULL || profileSize == 0) {
        image->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
        image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
        return AVIF_RESULT_OK;
    }
    /* The profile describes the colour; the code points leave it to the profile. */
    image->colorPrimaries = AVIF_COLOR_PRIMARIES_UNSPECIFIED;
    image->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_UNSPECIFIED;
#if AVIF_VERSION >= 1000000
    avifResult result = avifImageSetProfileICC(image, profile, profileSize);
    if (result != AVIF_RESULT_OK)
        return fail(result, "ICC profile", error, errorSize);
#else
    /* Before 1.0 the copy cannot fail short of libavif's own abort on exhausted memory. */
    (void)error;
    (void)errorSize;
    avifImageSetProfileICC(image, profile, profileSize);
#endif
    return AVIF_RESULT_OK;
}

/* Converts the RGBA rows into the picture's YUV planes (and alpha plane when alpha is
 * used). libavif divides premultiplied colour back out, since the picture itself is not
 * marked premultiplied. */
static int32_t convertPixels(avifImage* image, const uint8_t* pixels, uint32_t rowBytes, int32_t alpha,
                             char* error, size_t errorSize) {
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, image);
    rgb.depth = 8;
    rgb.format = AVIF_RGB_FORMAT_RGBA;
    /* libavif only reads the source rows when converting. */
    rgb.pixels = (uint8_t*)pixels;
    rgb.rowBytes = rowBytes;
    rgb.ignoreAlpha = alpha ? AVIF_FALSE : AVIF_TRUE;
    rgb.alphaPremultiplied = alpha ? AVIF_TRUE : AVIF_FALSE;
    avifResult result = avifImageRGBToYUV(image, &rgb);
    if (result != AVIF_RESULT_OK)
        return fail(result, "RGB to YUV", error, errorSize);
    return AVIF_RESULT_OK;
}

static void buildVersionText(void) {
    char codecs[codecVersionsSize] = {0};
    avifCodecVersions(codecs);
    snprintf(versionText, sizeof versionText, "libavif %s (%s)", avifVersion(), codecs);
}

int32_t wendlorin_avif_abi(void) {
    return interfaceNumber;
}

const char* wendlorin_avif_versions(void) {
    /* Two first calls at once: one builds the text, the other waits until it is whole. */
    pthread_once(&versionTextOnce, buildVersionText);
    return versionText;
}

void wendlorin_avif_free(void* data) {
    if (data != NULL)
        avifFree(data);
}

int32_t wendlorin_avif_encode(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t row_bytes,
                              int32_t alpha, const uint8_t* profile, size_t profile_size, int32_t quality,
                              int32_t speed, int32_t yuv444, uint8_t** data_out, size_t* size_out,
                              char* error, size_t error_size) {
    if (height == 0 || width == 0 || pixels == NULL || data_out == NULL || size_out == NULL ||
        (uint64_t)width * 4 > (uint64_t)row_bytes) {
        writeMessage(error, error_size, "invalid arguments", "", "");
        return refusedResult;
    }
    *data_out = NULL;
    *size_out = 0;

    avifImage* image =
        avifImageCreate(width, height, 8, yuv444 ? AVIF_PIXEL_FORMAT_YUV444 : AVIF_PIXEL_FORMAT_YUV420);
    avifEncoder* encoder = avifEncoderCreate();
    avifRWData output = AVIF_DATA_EMPTY;
    int32_t result = AVIF_RESULT_OK;

    if (image == NULL || encoder == NULL) {
        writeMessage(error, error_size, "out of memory", "", "");
        result = AVIF_RESULT_OUT_OF_MEMORY;
        goto done;
    }
    result = describeColour(image, profile, profile_size, error, error_size);
    if (result != AVIF_RESULT_OK)
        goto done;
    result = convertPixels(image, pixels, row_bytes, alpha, error, error_size);
    if (result != AVIF_RESULT_OK)
        goto done;

    encoder->codecChoice = AVIF_CODEC_CHOICE_AOM;
    encoder->maxThreads = encoderThreads;
    encoder->speed = speed;
    setQuality(encoder, quality);
    avifResult written = avifEncoderWrite(encoder, image, &output);
    if (written != AVIF_RESULT_OK) {
        const char* text = avifResultToString(written);
        const char* diagnostic = encoder->diag.error;
        writeMessage(error, error_size, text != NULL ? text : "", diagnostic[0] != '\0' ? ": " : "",
                     diagnostic);
        result = (int32_t)written;
        goto done;
    }

    *data_out = output.data;
    *size_out = output.size;
    output.data = NULL;
    output.size = 0;

done:
    avifRWDataFree(&output);
    if (encoder != NULL)
        avifEncoderDestroy(encoder);
    if (image != NULL)
        avifImageDestroy(image);
    return result;
}
