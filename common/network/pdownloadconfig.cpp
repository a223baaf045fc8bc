#include "pdownloadconfig.h"

#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

PDownloadConfig::PDownloadConfig(const QString &filePath) : m_filePath(filePath)
{
    if (filePath.isEmpty())
        return;
    QSettings settings(cfgFilePath(), QSettings::IniFormat);
    m_chunkSize = settings.value(QStringLiteral("chunkSize"), 0).toInt();
    m_fileSize = settings.value(QStringLiteral("fileSize"), 0).toULongLong();
    m_downloadSize = settings.value(QStringLiteral("downloadSize"), 0).toULongLong();
    m_timestamp = settings.value(QStringLiteral("timestamp")).toByteArray();
    m_rangeData = PRangeData(settings.value(QStringLiteral("rangData")).toString());
}

void PDownloadConfig::save()
{
    QSettings settings(cfgFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("chunkSize"), m_chunkSize);
    settings.setValue(QStringLiteral("fileSize"), qulonglong(m_fileSize));
    settings.setValue(QStringLiteral("downloadSize"), qulonglong(m_downloadSize));
    settings.setValue(QStringLiteral("timestamp"), m_timestamp);
    settings.setValue(QStringLiteral("rangData"), m_rangeData.toString());
    settings.sync();
}

void PDownloadConfig::prepare(const QString &filePath, quint64 fileSize, const QByteArray &timestamp)
{
    const QFileInfo temp(tempFilePath());
    if (temp.exists() && quint64(temp.size()) == m_fileSize && fileSize == m_fileSize && timestamp == m_timestamp
        && filePath == m_filePath && isValid()) {
        LOG_INFO(QStringLiteral("download resumes:filePath=%1,missing=%2").arg(filePath, m_rangeData.toString()));
        return;
    }
    m_filePath = filePath;
    m_fileSize = fileSize;
    m_downloadSize = 0;
    m_chunkSize = kChunkSize;
    m_timestamp = timestamp;
    if (quint64(m_chunkSize) > m_fileSize)
        m_chunkSize = int(m_fileSize);
    const quint64 count = chunkCount();
    m_rangeData = count > 0 ? PRangeData(0, count - 1) : PRangeData();
    createTempFile(tempFilePath(), m_fileSize);
}

bool PDownloadConfig::createTempFile(const QString &path, quint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    static const QByteArray zeros(10240, '\0');
    quint64 left = size;
    while (left > 0) {
        const qint64 step = qint64(qMin<quint64>(left, quint64(zeros.size())));
        if (file.write(zeros.constData(), step) != step)
            return false;
        left -= quint64(step);
    }
    return true;
}

qint64 PDownloadConfig::write(quint64 index, const QByteArray &data)
{
    bool ok = false;
    const quint64 offset = chunkOffset(index, ok);
    QFile file(tempFilePath());
    if (!ok || !file.open(QIODevice::ReadWrite))
        return -1;
    const bool written = file.seek(qint64(offset)) && file.write(data) == data.size() && file.flush();
    file.close();
    if (!written) {
        // The chunk stays missing; only a whole chunk counts.
        m_rangeData.release(index);
        return -1;
    }
    m_rangeData.remove(index);
    m_downloadSize += quint64(data.size());
    save();
    if (isValid() && m_rangeData.isEmpty() && !complete())
        return -1;
    return data.size();
}

bool PDownloadConfig::complete()
{
    if (!isFinished())
        return false;
    // The owner asked for this file at P: a file already there gives way to the download.
    if (QFileInfo::exists(m_filePath) && !QFile::remove(m_filePath)) {
        LOG_WARNING(QStringLiteral("download is error:error=can not replace,filePath=%1").arg(m_filePath));
        return false;
    }
    if (!QFile::rename(tempFilePath(), m_filePath)) {
        LOG_WARNING(QStringLiteral("download is error:error=rename failed,filePath=%1").arg(m_filePath));
        return false;
    }
    return true;
}

bool PDownloadConfig::isValid() const
{
    if (m_chunkSize <= 0 || m_fileSize == 0 || m_downloadSize > m_fileSize || !m_rangeData.isValid())
        return false;
    if (!m_rangeData.isEmpty()) {
        const QFileInfo temp(tempFilePath());
        if (!temp.exists() || quint64(temp.size()) != m_fileSize)
            return false;
        // A range beyond the last chunk could never be fetched, and the download would stall.
        if (m_rangeData.ranges().last().second >= chunkCount())
            return false;
    }
    return true;
}

bool PDownloadConfig::isFinished() const { return isValid() && m_rangeData.isEmpty(); }

quint64 PDownloadConfig::chunkCount() const
{
    if (m_chunkSize <= 0 || m_fileSize == 0)
        return 0;
    if (m_fileSize <= quint64(m_chunkSize))
        return 1;
    return m_fileSize / quint64(m_chunkSize);
}

quint64 PDownloadConfig::chunkLength(quint64 index) const
{
    const quint64 count = chunkCount();
    if (index >= count)
        return 0;
    // The last chunk runs to the end of the file: a whole chunk plus the remainder.
    if (index == count - 1)
        return m_fileSize - index * quint64(m_chunkSize);
    return quint64(m_chunkSize);
}

quint64 PDownloadConfig::chunkOffset(quint64 index, bool &ok) const
{
    ok = index < chunkCount();
    return ok ? index * quint64(m_chunkSize) : 0;
}
