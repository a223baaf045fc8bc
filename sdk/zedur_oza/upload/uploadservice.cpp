/*
 * Offers the upload functions callers use and runs the transfers on a worker thread of its own.
 * upload_init() checks the configuration and starts the thread; upload_file() and upload_cancel()
 * record the change in g_inFlight and queue the work to the worker. Progress comes back through
 * report(), which passes on only what belongs to a path's current transfer. The globals are shared
 * between the calling threads and the worker's thread under g_mutex. upload_destory() stops it all
 * and may be called from the callback itself.
 */
#include "uploadservice.h"

#include "uploadworker.h"
#include "wyxlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRecursiveMutex>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using zedur_upload::UploadWorker;

namespace {
// Guards everything below. Reports are handed to the callback while it is held, so that a
// cancel or destroy that returned has no report behind it; recursive, so that the callback may
// call back into the service from the service's thread.
QRecursiveMutex g_mutex;
bool g_ready = false;
upload_progress_callback g_callback = nullptr;
void *g_user = nullptr;
std::map<std::string, quint64> g_inFlight; // path -> id of its current transfer
// Not reset when the service stops, so a late report from an earlier run cannot match a new
// transfer.
quint64 g_nextId = 1;
QThread *g_thread = nullptr;
UploadWorker *g_worker = nullptr;
zedur_upload::Timing g_timing;

bool report(const std::string &path, quint64 id, int percent, bool final)
{
    QMutexLocker lock(&g_mutex);
    // The id tells apart two transfers of one path: if 5 was cancelled and the path restarted as
    // 6, a report for 5 is dropped here. False tells the worker that its report was not wanted.
    const auto it = g_inFlight.find(path);
    if (!g_ready || it == g_inFlight.end() || it->second != id)
        return false;
    // Removed before the callback runs, so that the callback can start the same path again.
    if (final)
        g_inFlight.erase(it);
    if (g_callback)
        g_callback(path.c_str(), percent, g_user);
    return true;
}

QUrl endpoint(const std::string &text, bool plainAllowed)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    const QString scheme = url.scheme();
    // Plain http passes only where the caller allows it. An empty address stands for a refusal.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && !(plainAllowed && scheme == QLatin1String("http"))))
        return QUrl();
    return url;
}

// Opened and examined on the descriptor: a folder, a FIFO or a device is no file to send.
bool isReadableRegularFile(const char *path)
{
    // Without O_NONBLOCK, opening a FIFO that has no writer would block the caller.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool isHeaderText(const std::string &text, bool name)
{
    if (name && text.empty())
        return false;
    // Line breaks and NUL are refused everywhere, as they could end the header early. Names are
    // held to more: "X-Trace" passes, "X Trace" does not.
    for (unsigned char c : text)
        if (c == '\r' || c == '\n' || c == '\0' || (name && (c <= ' ' || c == ':' || c >= 0x7f)))
            return false;
    return true;
}

// Needs g_mutex held. The thread is handed back for joining after the lock is released, because
// the worker may be waiting for that lock in report() and could then never finish.
QThread *stopLocked()
{
    g_ready = false;
    g_callback = nullptr;
    g_user = nullptr;
    g_inFlight.clear();
    QThread *thread = g_thread;
    if (g_worker)
        g_worker->requestStop();
    g_thread = nullptr;
    g_worker = nullptr;
    return thread;
}

void join(QThread *thread)
{
    if (!thread)
        return;
    // The worker is deleted on its own thread as that thread ends.
    thread->quit();
    thread->wait();
    delete thread;
}
} // namespace

bool upload_init(const FileConfig &config)
{
    // A running service is stopped first, so a refused call leaves none running. This also clears
    // the callback, which is why upload_progress() has to come after upload_init().
    upload_destory();
    zedur_upload::Endpoints endpoints;
    endpoints.auth = endpoint(config.auth_url, false);
    endpoints.check = endpoint(config.check_url, false);
    endpoints.upload = endpoint(config.upload_url, true);
    endpoints.meta = endpoint(config.meta_url, false);
    if (endpoints.auth.isEmpty() || endpoints.check.isEmpty() || endpoints.upload.isEmpty() || endpoints.meta.isEmpty()) {
        LOG_ERROR(QStringLiteral("upload_init refused:reason=an endpoint is no https address (data: http or https)"));
        return false;
    }
    const QString dataDir = QFile::decodeName(QByteArray::fromStdString(config.data_dir));
    if (dataDir.isEmpty() || !QDir().mkpath(dataDir) || !QFileInfo(dataDir).isDir()) {
        LOG_ERROR(QStringLiteral("upload_init refused:reason=no working folder,data_dir=%1").arg(dataDir));
        return false;
    }
    QMutexLocker lock(&g_mutex);
    g_thread = new QThread;
    g_thread->setObjectName(QStringLiteral("upload_service"));
    g_worker = new UploadWorker(endpoints, g_timing, &report);
    // Moved before the thread starts, so that queued calls run on that thread.
    g_worker->moveToThread(g_thread);
    QObject::connect(g_thread, &QThread::finished, g_worker, &QObject::deleteLater);
    g_thread->start();
    g_ready = true;
    return true;
}

void upload_progress(upload_progress_callback callback, void *user)
{
    QMutexLocker lock(&g_mutex);
    g_callback = callback;
    g_user = user;
}

int upload_file(const char *file_path, const std::map<std::string, std::string> &headers)
{
    if (!file_path || !*file_path)
        return -1;
    for (const auto &h : headers)
        if (!isHeaderText(h.first, true) || !isHeaderText(h.second, false)) {
            LOG_ERROR(QStringLiteral("upload_file refused:reason=a header cannot travel as given"));
            return -1;
        }
    if (!isReadableRegularFile(file_path)) {
        LOG_WARNING(QStringLiteral("upload_file refused:reason=no readable regular file,path=%1")
                        .arg(QFile::decodeName(file_path)));
        return -1;
    }
    QMutexLocker lock(&g_mutex);
    if (!g_ready)
        return -1;
    const std::string path(file_path);
    // A path already on its way counts as accepted; the running transfer goes on and the headers
    // of this call are not used.
    if (g_inFlight.count(path))
        return 0;
    const quint64 id = g_nextId++;
    g_inFlight[path] = id;
    UploadWorker *worker = g_worker;
    // Queued under the lock, so the worker cannot be stopped between the g_ready check and this
    // call. The lambda holds its own copies of path and headers, as the caller's may be gone by
    // the time it runs.
    QMetaObject::invokeMethod(worker, [worker, id, path, headers] { worker->start(id, path, headers); },
                              Qt::QueuedConnection);
    return 0;
}

int upload_cancel(const char *file_path)
{
    if (!file_path)
        return -1;
    QMutexLocker lock(&g_mutex);
    const auto it = g_inFlight.find(file_path);
    // Cancelling a path that is not in flight is no error; only a null path gives -1.
    if (!g_ready || it == g_inFlight.end())
        return 0;
    const quint64 id = it->second;
    // Taking the entry out already silences the transfer, even before the worker gets to the
    // queued cancel.
    g_inFlight.erase(it);
    UploadWorker *worker = g_worker;
    QMetaObject::invokeMethod(worker, [worker, id] { worker->cancel(id); }, Qt::QueuedConnection);
    return 0;
}

void upload_destory()
{
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        thread = stopLocked();
    }
    if (thread && QThread::currentThread() == thread) {
        // Called from a report: the thread cannot wait for itself; it ends once the report returns.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->quit();
        return;
    }
    // The lock is free by now, so a report in progress can finish and the wait can end.
    join(thread);
}

void upload_set_timing(int resume_attempts, int resume_delay_ms, int chunk_bytes, int stall_timeout_ms)
{
    // Values below the minimum are raised to it. The settings outlive upload_destory(), and
    // upload_init() passes them to the worker it creates.
    QMutexLocker lock(&g_mutex);
    g_timing.resumeAttempts = qMax(0, resume_attempts);
    g_timing.resumeDelayMs = qMax(0, resume_delay_ms);
    g_timing.chunkBytes = qMax(1, chunk_bytes);
    g_timing.stallTimeoutMs = qMax(1, stall_timeout_ms);
}
