#include "DodedaZid/Compiler/DeepStack.h"

#include <pthread.h>
#include <semaphore>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace DodedaZid {

namespace {

struct Handoff {
    const std::function<void()>* body = nullptr;
    std::exception_ptr failure;
    std::binary_semaphore done{0};
};

void* runHandoff(void* argument) {
    auto* handoff = static_cast<Handoff*>(argument);
    try {
        (*handoff->body)();
    } catch (...) {
        handoff->failure = std::current_exception();
    }
    // The outcome is stored before the caller is released.
    handoff->done.release();
    return nullptr;
}

} // namespace

std::size_t DeepStack::callerStackSize() {
    if (getpid() == static_cast<pid_t>(syscall(SYS_gettid))) {
        rlimit limit{};
        if (getrlimit(RLIMIT_STACK, &limit) != 0)
            return 0;
        return limit.rlim_cur == RLIM_INFINITY ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(limit.rlim_cur);
    }
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    std::size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

void DeepStack::runBody(const std::function<void()>& body) { runBody(body, stackBytes, threadName); }

void DeepStack::runBody(const std::function<void()>& body, std::size_t bytes, const char* name) {
    Handoff handoff;
    handoff.body = &body;
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_attr_init");
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, runHandoff, &handoff);
    pthread_attr_destroy(&attributes);
    if (error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_create");
    if (name)
        pthread_setname_np(thread, name);
    handoff.done.acquire();
    pthread_join(thread, nullptr);
    if (handoff.failure)
        std::rethrow_exception(handoff.failure);
}

} // namespace DodedaZid
