#pragma once

#include <QObject>
#include <QRunnable>
#include <QString>

namespace KX {

// Unpacks one zip archive into an existing folder on a pool thread, then emits exactly one of
// its two signals. The pool deletes the task when run() returns.
class UncompressZipTask : public QObject, public QRunnable
{
    Q_OBJECT
public:
    UncompressZipTask(const QString &zipPath, const QString &destDir);
    ~UncompressZipTask() override;

    void run() override;

    // True when the archive was unpacked whole; the same outcome the signals report. Lets a
    // caller run the task in place (a benchmark, a fuzz target) without a pool.
    bool unpack();

    // An entry name with backslashes turned to "/", or empty when it would reach outside the
    // destination: absolute, a drive letter, or a ".." part.
    static QString safeEntryName(const QByteArray &rawName);

signals:
    void taskFinished();
    void taskFailed();

private:
    void onUncompressFailed();
    // The sizes the archive's entries declare, summed, stay under the cap and the disk's free
    // space; leaves the archive at its first entry.
    bool fitsOnDisk(void *archive, quint64 entries) const;

    QString m_zipPath;
    QString m_destDir;
};

} // namespace KX
