#pragma once

#include <QString>

#include <curl/curl.h>

namespace KX {

// libcurl's functions, from the library loaded the first time they are needed (the HTTP thread
// loads it as it starts). Linked with the program, the library and the twenty it brings cost the
// start several milliseconds on the GUI thread before the first window.
struct CurlApi
{
    CURLcode (*global_init)(long flags);
    char *(*version)();
    CURL *(*easy_init)();
    CURLcode (*easy_setopt)(CURL *easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL *easy, CURLINFO info, ...);
    void (*easy_cleanup)(CURL *easy);
    const char *(*easy_strerror)(CURLcode code);
    CURLM *(*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *easy);
    CURLMcode (*multi_perform)(CURLM *multi, int *running);
    CURLMcode (*multi_poll)(CURLM *multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs,
                            int *ready);
    CURLMcode (*multi_wakeup)(CURLM *multi);
    CURLMcode (*multi_cleanup)(CURLM *multi);
    CURLMsg *(*multi_info_read)(CURLM *multi, int *left);
    curl_slist *(*slist_append)(curl_slist *list, const char *line);
    void (*slist_free_all)(curl_slist *list);
};

// Names another file to load instead of the system's libcurl (the tests' unusable library).
constexpr const char *kCurlLibraryVariable = "TAVRIN_CURL_LIBRARY";

// The loaded functions, or null when the library cannot be loaded or lacks one of them; loaded
// once per process (any thread) and logged once with the reason when it fails.
const CurlApi *curlApi();
QString curlLoadError();

} // namespace KX
