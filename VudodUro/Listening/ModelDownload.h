#pragma once
// The one network path of the model stores: one large file fetched over HTTP(S) straight
// into a destination file, with progress and cancellation. It checks the HTTP status but
// neither the size nor the contents; callers check free space before and size and digest
// after.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

namespace VudodUro::ModelDownload {

// Bytes a server may send beyond the expected size before the transfer is ended, so that
// a server that never stops cannot fill the disk.
inline constexpr std::int64_t allowedExcess = 64 * 1024 * 1024;

// Fetches url (a plain GET; redirects followed over http and https, no key headers) into
// destination, which must not exist: the body goes into a ".download-" file beside it,
// moved into place (never over an existing file) only after a 2xx answer. progress, called from this thread, gets the fraction done in
// steps of one thousandth, only when it changes, never above 1; the total is the length
// the server announces, else expectedSize. No cookie, cache or credential is kept between
// downloads, and a transfer that receives nothing for 60 seconds fails.
// Throws the listening errors "The model could not be downloaded (HTTP <status>)." and
// "The model could not be downloaded: <libcurl's text>", "The model download ended without a
// file.", CancellationError when stop is requested, and PlatformKit::SystemError when the
// file cannot be written or moved (EEXIST when the destination exists). On every failure
// nothing is left at the destination, and no ".download-" file either.
void run(const std::string& url, const std::filesystem::path& destination, std::int64_t expectedSize,
         const std::function<void(double)>& progress = nullptr, std::stop_token stop = {});

} // namespace VudodUro::ModelDownload
