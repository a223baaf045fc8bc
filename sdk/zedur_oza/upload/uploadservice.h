#pragma once

#include <map>
#include <string>

// The media SDK's upload service: sends local files to the file service on a worker thread of
// its own and reports progress through one callback, also on that thread.
//
// One transfer, in the service's own protocol:
//   1. authorisation (HTTPS): the caller's header map and {"name","size","md5"}; the answer gives
//      a one-use ticket for the data endpoint;
//   2. pre-upload check (HTTPS): the same headers and {"ticket","size","md5"}; the answer says
//      whether the file service already holds the file and how many bytes it has of it;
//   3. data (the data endpoint, plain HTTP as configured): chunks with only "X-Upload-Ticket",
//      "X-Upload-Offset" and "X-Upload-State" ("offset:state,...": the running MD5 states within
//      the chunk, from the digest worked out before, so that the file service can hash stretches
//      side by side and check they join up); each answer acknowledges the bytes held and gives the
//      next ticket; a chunk grows to several while they are answered quickly;
//   4. confirmation (HTTPS metadata endpoint): the stored file's size and MD5, which must match.
// The caller's headers (the user's identity) never go to the data endpoint.
//
// Progress follows the acknowledged bytes; 100 is reported only after the confirmation matched.
// A transfer that fails on the way is resumed a bounded number of times in a row (an acknowledged
// chunk starts the count again), then reported once with percent -1; a refused transfer or a wrong confirmation is reported with -1 at once.

struct FileConfig
{
    std::string data_dir;   // the service's working folder, created when missing
    std::string auth_url;   // authorisation, https
    std::string check_url;  // pre-upload check, https
    std::string upload_url; // data endpoint, http or https
    std::string meta_url;   // metadata (confirmation), https
};

using upload_progress_callback = void (*)(const char *file_path, int percent, void *user);

// Starts the service; true when it is ready. A running service is replaced.
bool upload_init(const FileConfig &config);
// The one progress callback; reports come on the service's thread with the path as given.
void upload_progress(upload_progress_callback callback, void *user);
// 0: accepted (also when that file is already in flight: nothing new starts); -1: refused (not
// initialised, or the path names no readable regular file). Never waits on the network.
int upload_file(const char *file_path, const std::map<std::string, std::string> &headers);
// 0: no transfer of that path runs afterwards and none of it reports again; -1: no path.
int upload_cancel(const char *file_path);
// Stops every transfer and joins the service's thread; no callback follows.
void upload_destory();

// Service timings, for hosts that need other values than the defaults (3 resumes 1000 ms apart,
// 8 MiB chunks, 30000 ms without progress ends a request).
void upload_set_timing(int resume_attempts, int resume_delay_ms, int chunk_bytes, int stall_timeout_ms);
