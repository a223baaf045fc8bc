#pragma once

#include "downloadstatusdata.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class QIODevice;

namespace Base {
class SensityWordTree;
}

namespace KX {

// The chat's sensitive-word filter: fetches the list file into the user's cache (a cached copy
// is reused), falls back to the list built into the resources when the fetch fails, and loads
// it into a word tree on its own thread. Until the load has ended every text passes.
class SensityWordUtility : public QThread
{
    Q_OBJECT
public:
    static const QString kBuiltInListPath;
    static const QString kListFileName;

    explicit SensityWordUtility(QObject *parent = nullptr);
    // Stops a running load at its next line and waits for it.
    ~SensityWordUtility() override;

    void StartDownload();
    // The listed word the text contains; empty when it contains none or the list is not loaded.
    QString CheckText(const QString &text) const;
    void RequestStop();

    // Adds every line of the list to the tree (UTF-8, one trailing "\n" and then one "\r" cut
    // off) until the end or until stop is set before a line; true when it stopped. A line too
    // long for a word ends the load and says why in refusal.
    static bool LoadWords(QIODevice *device, Base::SensityWordTree *tree, const std::atomic<bool> &stop,
                          QString *refusal);

    bool IsLoaded() const { return loaded_.load(std::memory_order_acquire); }
    QString ListPath() const { return list_path_; }

protected:
    void run() override;

private:
    // Loads the file into a new tree; the reason when it was refused (then the tree is kept).
    QString LoadList(const QString &path, std::shared_ptr<Base::SensityWordTree> &tree, bool *stopped);
    void onDownloadStatusChanged(const WYXHttp::DownloadStatusData &data);

    // Stored with release on the load thread after the last word, read with acquire before the
    // tree is touched on the GUI thread.
    std::atomic<bool> loaded_{false};
    QString list_path_;
    std::shared_ptr<Base::SensityWordTree> word_tree_;
    std::atomic<bool> stop_requested_{false};
    WYXHttp::PDownloadId download_id_;
    bool downloading_ = false;
};

} // namespace KX
