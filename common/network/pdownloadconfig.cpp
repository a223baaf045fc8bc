#include "pdownloadconfig.h"

#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <fcntl.h>

namespace {

// A value as Qt's settings class reads it from an INI file: quoted, with the bytes that the
// reader would take apart escaped; a hex escape is followed by another when a hex digit comes.
QByteArray iniQuoted(const QByteArray &bytes)
{
    static const char hex[] = "0123456789abcdef";
    QByteArray out("\"");
    bool afterHexEscape = false;
    for (const char c : bytes) {
        const uchar u = uchar(c);
        const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (u == '"' || u == '\\') {
            out += '\\';
            out += c;
            afterHexEscape = false;
        } else if (u < 0x20 || u >= 0x7f || (afterHexEscape && hexDigit)) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
            afterHexEscape = true;
        } else {
            out += c;
            afterHexEscape = false;
        }
    }
    out += '"';
    return out;
}

} // namespace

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

PDownloadConfig::~PDownloadConfig() = default;

QByteArray PDownloadConfig::progressText() const
{
    QByteArray text("[General]\n");
    text += "chunkSize=" + QByteArray::number(m_chunkSize) + '\n';
    text += "downloadSize=" + QByteArray::number(m_downloadSize) + '\n';
    text += "fileSize=" + QByteArray::number(m_fileSize) + '\n';
    // Quoted, or the reader would take "0,9" for a list.
    text += "rangData=" + iniQuoted(m_rangeData.toString().toLatin1()) + '\n';
    text += "timestamp=" + iniQuoted("@ByteArray(" + m_timestamp + ')') + '\n';
    return text;
}

void PDownloadConfig::save()
{
    // Written after every chunk: kept open and overwritten at its start in one write, so an
    // interrupted program leaves the previous record or the new one. The record never shrinks
    // (blank lines pad it), so no older tail can follow it.
    if (!m_progressFile) {
        m_progressFile = std::make_unique<QFile>(cfgFilePath());
        if (!m_progressFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            LOG_WARNING(QStringLiteral("progress file not opened:error=%1,cfgFilePath=%2")
                            .arg(m_progressFile->errorString(), cfgFilePath()));
            m_progressFile.reset();
            return;
        }
        m_progressLength = 0;
    }
    QByteArray text = progressText();
    if (text.size() < m_progressLength)
        text.append(int(m_progressLength - text.size()), '\n');
    if (!m_progressFile->seek(0) || m_progressFile->write(text) != text.size()) {
        LOG_WARNING(QStringLiteral("progress file not written:error=%1,cfgFilePath=%2")
                        .arg(m_progressFile->errorString(), cfgFilePath()));
        m_progressFile.reset();
        return;
    }
    m_progressLength = text.size();
}

void PDownloadConfig::closeFiles()
{
    if (m_tempFile)
        m_tempFile->close();
    m_tempFile.reset();
    m_progressFile.reset();
}

std::shared_ptr<QFile> PDownloadConfig::tempFile()
{
    if (m_tempFile && m_tempFile->isOpen())
        return m_tempFile;
    auto file = std::make_shared<QFile>(tempFilePath());
    if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        LOG_WARNING(QStringLiteral("temp file not opened:error=%1,tempFilePath=%2")
                        .arg(file->errorString(), tempFilePath()));
        return nullptr;
    }
    m_tempFile = file;
    return m_tempFile;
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
    closeFiles();
    createTempFile(tempFilePath(), m_fileSize);
}

bool PDownloadConfig::createTempFile(const QString &path, quint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Reserving the blocks reads back as zeros without writing them; the fill is the fallback
    // where the file system cannot reserve.
    if (size > 0 && ::fallocate(file.handle(), 0, 0, off_t(size)) == 0)
        return true;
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
    const std::shared_ptr<QFile> file = ok ? tempFile() : nullptr;
    if (!file)
        return -1;
    if (!file->seek(qint64(offset)) || file->write(data) != data.size()) {
        // The chunk stays missing; only a whole chunk counts.
        m_rangeData.release(index);
        return -1;
    }
    return chunkWritten(index, data.size());
}

qint64 PDownloadConfig::chunkWritten(quint64 index, qint64 length)
{
    if (length < 0 || quint64(length) != chunkLength(index)) {
        m_rangeData.release(index);
        return -1;
    }
    m_rangeData.remove(index);
    m_downloadSize += quint64(length);
    save();
    if (isValid() && m_rangeData.isEmpty() && !complete())
        return -1;
    return length;
}

bool PDownloadConfig::complete()
{
    if (!isFinished())
        return false;
    closeFiles();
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
