#pragma once

#include "http_wyx/wyxhttpaccount.h"
#include "http_wyx/wyxhttpcommon.h"

#include <QString>

namespace KX {

// One row of the cloud disk: a folder or a file as the listing and the status pushes give it.
class FileItem
{
public:
    QString id;
    QString path;
    QString url;
    QString transUrl;
    QString transZipUrl;
    int transStatus = 0; // 1 converting, 2 converted, 3 failed
    int uploadStatus = 0; // 1 still processed, 2 ready
    QString timeText;
    QString name;
    QString sizeText;
    int type = 0; // cloud-disk type code, 1 folder
    bool checked = false;
    int transResultCode = 0; // above 1000: 1000 + the page at which the conversion failed
    bool bPublic = false;
    WYXHttp::FileInfo info;

    // The caller owns the returned item; an empty dir or file_path gives a default item.
    static FileItem *fromDirInfo(const WYXHttp::DirInfo &dir);
    static FileItem *fromFileInfo(const WYXHttp::FileInfo &file);

    // Every field again from the record; the check mark is cleared.
    void updateFromFileInfo(const WYXHttp::FileInfo &file);
    // What the table shows; checked, bPublic and info stay.
    void copyDisplayFields(const FileItem &other);

    WYXHttp::FileInfo fileInfo() const { return info; }
    QString stateText() const;
    bool isFolderType() const { return type == 1; }
    bool isPublic() const { return bPublic; }
    bool isBoardFile() const { return type == 9; }
    bool isCourseware() const { return type >= 2 && type <= 9; }
    bool isMediaNotReady() const { return (type == 5 || type == 6) && (transStatus == 1 || transStatus == 3); }
    bool isUploadDone() const { return uploadStatus == 2; }
    int getTransResultCode() const { return transResultCode; }

    // Accessors the courseware source reads.
    QString getName() const { return name; }
    QString getPath() const { return path; }
    QString getUrl() const { return url; }
    QString zipUrl() const { return transZipUrl; }
    QString getTransUrl() const { return transUrl; }
};

// The type code of a path's lower-cased suffix; never 1 (folders are not told by name).
int fileTypeCodeOf(const QString &path);
QString formatFileSize(qint64 size, int type);
// Seconds since 1970 in the service's zone; "-" for none. 64-bit, so times after 2038 stay right.
QString formatFileTime(qint64 secs);
// The kinds the service converts: document, slide deck, video, audio.
bool isConvertibleFileType(int typeCode);
// A courseware type number (not a cloud-disk code) that opens as courseware: all but the web page.
bool isCoursewareType(int coursewareType);
QString makeConvertFailedFirstLine(int code, const QString &fileName);
// The lines under the first one of a conversion-failure explanation.
QString convertFailedReasons();

} // namespace KX
