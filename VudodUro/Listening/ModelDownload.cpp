#include "VudodUro/Listening/ModelDownload.h"

#include "PlatformKit/Files/FileIO.h"
#include "PlatformKit/System/SystemError.h"
#include "PlatformKit/System/UUID.h"
#include "VudodUro/Cancellation.h"
#include "VudodUro/HTTP/CurlSupport.h"
#include "VudodUro/VudodUroError.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <unistd.h>

namespace VudodUro::ModelDownload {

namespace {

struct Transfer {
    int file = -1;
    CURL* easy = nullptr;
    std::int64_t expectedSize = 0;
    const std::function<void(double)>* progress = nullptr;
    std::stop_token stop;
    std::int64_t written = 0;
    std::int64_t reported = -1;
    // Set when the answer's status is known to be a refusal: its body is not kept.
    std::optional<long> refusedStatus;
    bool checkedStatus = false;
    int writeError = 0;
    bool tooLarge = false;
};

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t bytes = size * count;
    if (!transfer.checkedStatus) {
        transfer.checkedStatus = true;
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status > 0 && (status < 200 || status > 299))
            transfer.refusedStatus = status;
    }
    if (transfer.refusedStatus)
        return bytes;
    if (transfer.written + static_cast<std::int64_t>(bytes) > std::max<std::int64_t>(transfer.expectedSize, 0) + allowedExcess) {
        transfer.tooLarge = true;
        return 0;
    }
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t wrote = ::write(transfer.file, data + done, bytes - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            transfer.writeError = wrote < 0 ? errno : EIO;
            return 0;
        }
        done += static_cast<std::size_t>(wrote);
    }
    transfer.written += static_cast<std::int64_t>(bytes);
    return bytes;
}

int onProgress(void* context, curl_off_t announced, curl_off_t received, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(context);
    if (transfer.stop.stop_requested())
        return 1;
    if (received <= 0 || transfer.refusedStatus || !*transfer.progress)
        return 0;
    std::int64_t total = announced >= 1 ? static_cast<std::int64_t>(announced) : transfer.expectedSize;
    if (total < 1)
        total = 1;
    const auto thousandths = static_cast<std::int64_t>(
        std::min<long double>(1000.0L, static_cast<long double>(received) * 1000.0L / static_cast<long double>(total)));
    if (thousandths == transfer.reported)
        return 0;
    transfer.reported = thousandths;
    (*transfer.progress)(static_cast<double>(thousandths) / 1000.0);
    return 0;
}

} // namespace

void run(const std::string& url, const std::filesystem::path& destination, std::int64_t expectedSize,
         const std::function<void(double)>& progress, std::stop_token stop) {
    initialiseCurl();
    if (destination.native().find('\0') != std::string::npos)
        throw PlatformKit::SystemError("Could not create " + destination.string(), EINVAL);
    if (stop.stop_requested())
        throw CancellationError();

    // The body goes into a file of its own beside the destination; only a complete 2xx answer
    // is moved into place, never over an existing file.
    const std::filesystem::path temporary =
        destination.parent_path() /
        (".download-" + destination.filename().string() + "-" + PlatformKit::UUID::random().lowercaseText());
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        throw PlatformKit::SystemError("Could not create " + temporary.string(), errno);
    // Every way out closes and removes the temporary file (after the move it is gone).
    struct Partial {
        int file;
        const std::filesystem::path& path;
        ~Partial() {
            ::close(file);
            ::unlink(path.c_str());
        }
    } partial{file, temporary};

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy)
        throw VudodUroError::listening(std::string("The model could not be downloaded: ") + curl_easy_strerror(CURLE_FAILED_INIT));
    CURL* e = easy.get();
    const std::function<void(double)> none;
    Transfer transfer;
    transfer.file = file;
    transfer.easy = e;
    transfer.expectedSize = expectedSize;
    transfer.progress = progress ? &progress : &none;
    transfer.stop = stop;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 60L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(e);
    if (code == CURLE_ABORTED_BY_CALLBACK && stop.stop_requested())
        throw CancellationError();
    if (code == CURLE_WRITE_ERROR && transfer.writeError != 0)
        throw PlatformKit::SystemError("Could not write " + temporary.string(), transfer.writeError);
    if (code == CURLE_WRITE_ERROR && transfer.tooLarge)
        throw VudodUroError::listening("The model could not be downloaded: the server sent more than the model's size.");
    if (code != CURLE_OK) {
        std::string text = curl_easy_strerror(code);
        if (*error && text != error)
            text += ": " + std::string(error);
        throw VudodUroError::listening("The model could not be downloaded: " + text);
    }
    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status > 0 && (status < 200 || status > 299))
        throw VudodUroError::listening("The model could not be downloaded (HTTP " + std::to_string(status) + ").");
    if (status <= 0)
        throw VudodUroError::listening("The model download ended without a file.");
    if (::fsync(file) != 0)
        throw PlatformKit::SystemError("Could not write " + temporary.string(), errno);
    PlatformKit::renameExclusively(temporary, destination);
}

} // namespace VudodUro::ModelDownload
