#pragma once

#include "prangedata.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

// The progress record of one resumable download and its two side files next to the target P:
// "P.temp", the file being assembled at full size, and "P.cfg.ini", the record itself.
class PDownloadConfig
{
public:
    static constexpr int kChunkSize = 1048576;

    explicit PDownloadConfig(const QString &filePath);
    ~PDownloadConfig();
    PDownloadConfig(const PDownloadConfig &) = delete;
    PDownloadConfig &operator=(const PDownloadConfig &) = delete;

    // Rewrites the progress file in place: one write of the whole record, no flush to disk.
    void save();
    // Resumes when the side files match the server's file, else starts afresh.
    void prepare(const QString &filePath, quint64 fileSize, const QByteArray &timestamp);
    // Writes one chunk in place; -1 when the chunk could not be written whole.
    qint64 write(quint64 index, const QByteArray &data);
    // Records a chunk whose bytes were written into the temporary file; -1 when it cannot count.
    qint64 chunkWritten(quint64 index, qint64 length);
    // The temporary file, kept open for the chunks' writes; null when it cannot be opened.
    std::shared_ptr<QFile> tempFile();
    // The progress record as its file holds it, readable with Qt's settings class.
    QByteArray progressText() const;
    // Gives the temporary file the target's name once nothing is missing.
    bool complete();

    bool isValid() const;
    bool isFinished() const;
    quint64 nextFreeIndex(bool &ok) { return m_rangeData.getFreeIndex(ok); }
    void releaseIndex(quint64 index) { m_rangeData.release(index); }
    quint64 chunkCount() const;
    quint64 chunkLength(quint64 index) const;
    quint64 chunkOffset(quint64 index, bool &ok) const;

    QString tempFilePath() const { return m_filePath + QStringLiteral(".temp"); }
    QString cfgFilePath() const { return m_filePath + QStringLiteral(".cfg.ini"); }
    static bool createTempFile(const QString &path, quint64 size);

    quint64 fileSize() const { return m_fileSize; }
    quint64 downloadSize() const { return m_downloadSize; }
    int chunkSize() const { return m_chunkSize; }
    const PRangeData &rangeData() const { return m_rangeData; }
    QString filePath() const { return m_filePath; }
    QByteArray timestamp() const { return m_timestamp; }

private:
    quint64 m_fileSize = 0;
    quint64 m_downloadSize = 0;
    int m_chunkSize = 0;
    PRangeData m_rangeData;
    QString m_filePath;
    QByteArray m_timestamp;
    std::shared_ptr<QFile> m_tempFile;
    std::unique_ptr<QFile> m_progressFile;
    qint64 m_progressLength = 0;

    void closeFiles();
};
