/*
 * Turns the cloud disk's folder and file records into table rows and works out the texts and type
 * codes those rows show. A file's type code comes from its suffix alone, while a folder gets its
 * code from the kind of record it was built from. The free functions take plain values, so they
 * can be used without an item.
 */
#include "fileitem.h"

#include "filetypesuffix.h"
#include "klocale.h"
#include "timecalibrator.h"

#include <QFileInfo>

namespace KX {

namespace {
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Only the part after the last dot counts: "notes.TAR.GZ" gives "gz".
QString suffixOf(const QString &path) { return QFileInfo(path).suffix().toLower(); }

// The last component of a folder path, with or without its closing "/".
QString folderName(QString dir)
{
    // "/a/b/" is cut to "/a/b" and gives "b"; a lone "/" is kept by the size check and gives an
    // empty name.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

FileItem *FileItem::fromDirInfo(const WYXHttp::DirInfo &dir)
{
    auto *item = new FileItem;
    if (dir.dir.isEmpty())
        return item;
    item->id = dir.dir_id;
    item->path = dir.dir;
    // A folder counts as ready from the start, so isUploadDone holds and stateText stays empty.
    item->uploadStatus = 2;
    item->name = folderName(dir.dir);
    item->sizeText = QStringLiteral("-");
    item->type = 1;
    item->bPublic = dir.public_mode == 1;
    return item;
}

FileItem *FileItem::fromFileInfo(const WYXHttp::FileInfo &file)
{
    auto *item = new FileItem;
    if (!file.file_path.isEmpty())
        item->updateFromFileInfo(file);
    return item;
}

void FileItem::updateFromFileInfo(const WYXHttp::FileInfo &file)
{
    id = file.file_id;
    path = file.file_path;
    url = file.file_url;
    transUrl = file.trans_url;
    transZipUrl = file.trans_zip_url;
    transStatus = file.trans_status;
    uploadStatus = file.file_upload_status;
    timeText = formatFileTime(file.file_create_time);
    // Without a "/" lastIndexOf gives -1, so the whole path becomes the name.
    name = file.file_path.mid(file.file_path.lastIndexOf(QLatin1Char('/')) + 1);
    // The type is set before the size text, which depends on it: a zero size reads "0KB" for a
    // file but "-" for type 1.
    type = fileTypeCodeOf(file.file_path);
    sizeText = formatFileSize(file.file_size, type);
    transResultCode = file.trans_result_code;
    bPublic = file.public_mode == 1;
    info = file;
    checked = false;
}

void FileItem::copyDisplayFields(const FileItem &other)
{
    id = other.id;
    path = other.path;
    url = other.url;
    transUrl = other.transUrl;
    transZipUrl = other.transZipUrl;
    transStatus = other.transStatus;
    uploadStatus = other.uploadStatus;
    timeText = other.timeText;
    name = other.name;
    sizeText = other.sizeText;
    type = other.type;
    transResultCode = other.transResultCode;
}

QString FileItem::stateText() const
{
    // Upload processing outranks conversion: with uploadStatus 1 and transStatus 3 the row still
    // says the file is being handled.
    if (uploadStatus == 1)
        return ids("IDS_FILE_HANDLING");
    if (transStatus == 1)
        return ids("IDS_FILE_CONVERTING");
    if (transStatus == 3)
        return ids("IDS_CONVERT_FAILED");
    return QString();
}

int fileTypeCodeOf(const QString &path)
{
    const QString suffix = suffixOf(path);
    if (suffix.isEmpty())
        return 0;
    const std::pair<const QSet<QString> *, int> sets[] = {
        {&DOC_SUFFIXES, 2},   {&PDF_SUFFIXES, 3},  {&PPT_SUFFIXES, 4},   {&IMAGE_SUFFIXES, 7}, {&VIDEO_SUFFIXES, 5},
        {&AUDIO_SUFFIXES, 6}, {&HTML_SUFFIXES, 8}, {&BOARD_SUFFIXES, 9}, {&ZIP_SUFFIXES, 10},
    };
    // The first set that holds the suffix decides, so the order of the list matters if two sets
    // share one. A suffix in none of them gives 0, the same as no suffix.
    for (const auto &set : sets)
        if (set.first->contains(suffix))
            return set.second;
    return 0;
}

QString formatFileSize(qint64 size, int type)
{
    if (size == 0)
        return type == 1 ? QStringLiteral("-") : QStringLiteral("0KB");
    // The integer division drops the part below a whole KB, and anything under 1 KB is raised to
    // 1: both 10 and 1536 bytes read "1.0KB". 1572864 bytes are 1536 KB, which one step of the
    // loop makes "1.5MB". Exactly 1024 KB is not above the limit and stays "1024.0KB".
    float v = float(size / 1024);
    int i = 0;
    if (v <= 1.0f) {
        v = 1.0f;
    } else {
        while (v / 1024.0f > 1.0f) {
            v = v / 1024.0f;
            ++i;
        }
    }
    static const char *const units[] = {"KB", "MB", "GB"};
    // Above 1024 GB i reaches 3, past the end of units, so the text is empty.
    if (i > 2)
        return QString();
    return QString::asprintf("%.1f", double(v)) + QLatin1String(units[i]);
}

QString formatFileTime(qint64 secs)
{
    if (secs <= 0)
        return QStringLiteral("-");
    return TimeCalibrator::dateTimeFromSecs(secs).toString(QStringLiteral("yyyy/MM/dd hh:mm"));
}

bool isConvertibleFileType(int typeCode) { return typeCode == 2 || typeCode == 4 || typeCode == 5 || typeCode == 6; }

bool isCoursewareType(int coursewareType) { return (coursewareType >= 1 && coursewareType <= 6) || coursewareType == 8; }

QString makeConvertFailedFirstLine(int code, const QString &fileName)
{
    // A code of 1012 puts 12 into the text; 1000 and below go on to the wording chosen by suffix.
    if (code > 1000)
        return ids("IDS_FS_TOOL_TIP_LINE1").arg(code - 1000);
    // Courseware numbering: a slide deck is the only kind with its own line.
    if (PPT_SUFFIXES.contains(suffixOf(fileName)))
        return ids("IDS_FS_TOOL_TIP_LINE1_V2");
    return ids("IDS_FS_TOOL_TIP_LINE1_V3");
}

QString convertFailedReasons()
{
    return QStringLiteral("\n\n") + ids("IDS_FS_TOOL_TIP_LINE2") + QStringLiteral("\n\n") + ids("IDS_FS_TOOL_TIP_LINE3")
           + QStringLiteral("\n\n") + ids("IDS_FS_TOOL_TIP_LINE4") + QStringLiteral("\n\n") + ids("IDS_FS_TOOL_TIP_LINE5")
           + QStringLiteral("\n\n") + ids("IDS_FS_TOOL_TIP_LINE6") + QStringLiteral("\n") + ids("IDS_FS_TOOL_TIP_LINE7")
           + QStringLiteral("\n\n") + ids("IDS_FS_TOOL_TIP_LINE8");
}

} // namespace KX
