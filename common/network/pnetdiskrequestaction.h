/*
 * Declares the action for cloud-disk calls, whose type number decides both the address and the
 * JSON body. Callers take an action from a create function, which fills the fields that type
 * sends, and then start it like the program's other requests.
 */
#pragma once

#include "pwyxbaserequestaction.h"

// Cloud-disk requests, under "netdisk/".
class PNetDiskRequestAction : public PWyxBaseRequestAction
{
    Q_OBJECT
public:
    // These numbers are passed on as funType and stay local: the request carries the path text
    // chosen for them, not the number.
    enum Type {
        TYPE_DIR_CD = 1,
        TYPE_DIR_CREATE = 2,
        TYPE_DEL = 3,
        TYPE_FILE_INFO = 4,
        TYPE_FILE_MOVE = 5,
        TYPE_FILE_UPLOAD = 6,
        TYPE_SEARCH = 7,
        TYPE_SOURCE_INFO = 8,
        TYPE_RENAME = 9,
    };

    // One entry of a delete request.
    struct DelItem
    {
        QString id;
        QString path;
        int public_mode = 0;
        int file_mode = 0;
    };

    // Sets the type alone; the other fields keep their defaults, so the create functions are the
    // way to get a filled body.
    explicit PNetDiskRequestAction(int funType, QObject *parent = nullptr);

    static PNetDiskRequestAction *createDirCd(const QString &path, int public_mode);
    static PNetDiskRequestAction *createDirCreate(const QString &path, int public_mode);
    static PNetDiskRequestAction *createDel(const QList<DelItem> &list);
    static PNetDiskRequestAction *createFileInfo(const QString &path, int public_mode);
    static PNetDiskRequestAction *createFileMove(int src_public, const QString &src_path, int dest_public,
                                                 const QString &dest_path);
    static PNetDiskRequestAction *createFileUpload(const QString &path, int public_mode, const QString &file_name,
                                                   const QString &file_md5, qint64 file_size,
                                                   bool auto_create_dir = true);
    static PNetDiskRequestAction *createSourceInfo();
    static PNetDiskRequestAction *createRename(const QString &id, const QString &path, int public_mode,
                                               int file_mode);

    int httpType() const override;
    QByteArray postData() override;
    QString apiPath() override;

    // Public because the helper that fills path and mode is a free function in the .cpp. A field
    // the type does not use is simply not sent.
    QString m_id;
    QString m_path;
    int m_publicMode = 0;
    int m_fileMode = 0;
    QList<DelItem> m_delList;
    int m_srcPublic = 0;
    QString m_srcPath;
    int m_destPublic = 0;
    QString m_destPath;
    QString m_fileName;
    QString m_fileMd5;
    qint64 m_fileSize = 0; // whole: files of 2 GiB and more are announced with their size
    bool m_autoCreateDir = true;
};
