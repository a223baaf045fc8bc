/*
 * Builds the "netdisk/" requests. A static factory makes an action, whose funType is its type, and
 * fills only the fields that type sends. When the action is sent, postData() and apiPath() each
 * switch on that funType to pick the JSON members and the end of the address. The two switches and
 * the factories must therefore agree: a new type needs its place in all three, and its fields must
 * be set before the action is started.
 */
#include "pnetdiskrequestaction.h"

PNetDiskRequestAction::PNetDiskRequestAction(int funType, QObject *parent) : PWyxBaseRequestAction(funType, parent)
{
}

namespace {
// Common start of the factories whose body has one path with its public_mode; upload and rename
// add their own fields afterwards. The action gets no parent, so the caller holds a bare pointer
// until the started action deletes itself.
PNetDiskRequestAction *withPath(int type, const QString &path, int public_mode)
{
    auto *action = new PNetDiskRequestAction(type);
    action->m_path = path;
    action->m_publicMode = public_mode;
    return action;
}
} // namespace

PNetDiskRequestAction *PNetDiskRequestAction::createDirCd(const QString &path, int public_mode)
{
    return withPath(TYPE_DIR_CD, path, public_mode);
}

PNetDiskRequestAction *PNetDiskRequestAction::createDirCreate(const QString &path, int public_mode)
{
    return withPath(TYPE_DIR_CREATE, path, public_mode);
}

// An empty list is not refused here; it is sent as an empty "list" array.
PNetDiskRequestAction *PNetDiskRequestAction::createDel(const QList<DelItem> &list)
{
    auto *action = new PNetDiskRequestAction(TYPE_DEL);
    action->m_delList = list;
    return action;
}

PNetDiskRequestAction *PNetDiskRequestAction::createFileInfo(const QString &path, int public_mode)
{
    return withPath(TYPE_FILE_INFO, path, public_mode);
}

// Does not go through withPath(): a move has two paths, each with its own public value, and its
// body never reads m_path or m_publicMode.
PNetDiskRequestAction *PNetDiskRequestAction::createFileMove(int src_public, const QString &src_path,
                                                             int dest_public, const QString &dest_path)
{
    auto *action = new PNetDiskRequestAction(TYPE_FILE_MOVE);
    action->m_srcPublic = src_public;
    action->m_srcPath = src_path;
    action->m_destPublic = dest_public;
    action->m_destPath = dest_path;
    return action;
}

PNetDiskRequestAction *PNetDiskRequestAction::createFileUpload(const QString &path, int public_mode,
                                                               const QString &file_name, const QString &file_md5,
                                                               qint64 file_size, bool auto_create_dir)
{
    auto *action = withPath(TYPE_FILE_UPLOAD, path, public_mode);
    action->m_fileName = file_name;
    action->m_fileMd5 = file_md5;
    action->m_fileSize = file_size;
    action->m_autoCreateDir = auto_create_dir;
    return action;
}

// Sets nothing beyond the type, so postData() takes its default branch and sends an empty JSON
// object.
PNetDiskRequestAction *PNetDiskRequestAction::createSourceInfo() { return new PNetDiskRequestAction(TYPE_SOURCE_INFO); }

PNetDiskRequestAction *PNetDiskRequestAction::createRename(const QString &id, const QString &path, int public_mode,
                                                           int file_mode)
{
    auto *action = withPath(TYPE_RENAME, path, public_mode);
    action->m_id = id;
    action->m_fileMode = file_mode;
    return action;
}

int PNetDiskRequestAction::httpType() const { return PRequesDefines::HTTP_POST; }

// Runs for each attempt and once more when the result record is filled, so it must only read the
// fields; changing one here would make a resend differ from the first request.
QByteArray PNetDiskRequestAction::postData()
{
    QJsonObject body;
    switch (m_data.requestInfo.id.funType) {
    case TYPE_DIR_CD:
    case TYPE_DIR_CREATE:
    case TYPE_FILE_INFO:
        body.insert(QStringLiteral("path"), m_path);
        body.insert(QStringLiteral("public_mode"), m_publicMode);
        break;
    case TYPE_DEL: {
        QJsonArray list;
        // qAsConst keeps the loop from detaching, and so copying, the shared list.
        for (const DelItem &item : qAsConst(m_delList))
            list.append(QJsonObject{{QStringLiteral("id"), item.id},
                                    {QStringLiteral("path"), item.path},
                                    {QStringLiteral("public_mode"), item.public_mode},
                                    {QStringLiteral("file_mode"), item.file_mode}});
        body.insert(QStringLiteral("list"), list);
        break;
    }
    case TYPE_FILE_MOVE:
        body.insert(QStringLiteral("src_public"), m_srcPublic);
        body.insert(QStringLiteral("src_path"), m_srcPath);
        body.insert(QStringLiteral("dest_public"), m_destPublic);
        body.insert(QStringLiteral("dest_path"), m_destPath);
        break;
    case TYPE_FILE_UPLOAD:
        body.insert(QStringLiteral("path"), m_path);
        body.insert(QStringLiteral("public_mode"), m_publicMode);
        body.insert(QStringLiteral("file_name"), m_fileName);
        body.insert(QStringLiteral("file_md5"), m_fileMd5);
        // The size goes in as a 64-bit number: 3 GiB is 3221225472, above the int limit of
        // 2147483647, and a narrowing to int here would send a wrong size.
        body.insert(QStringLiteral("file_size"), m_fileSize);
        body.insert(QStringLiteral("auto_create_dir"), m_autoCreateDir);
        break;
    case TYPE_RENAME:
        body.insert(QStringLiteral("id"), m_id);
        body.insert(QStringLiteral("path"), m_path);
        body.insert(QStringLiteral("public_mode"), m_publicMode);
        body.insert(QStringLiteral("file_mode"), m_fileMode);
        break;
    default:
        break;
    }
    return jsonBody(body);
}

// TYPE_DIR_CD, for example, gives "netdisk/dir/cd". An unknown type returns a null string rather
// than the bare prefix.
QString PNetDiskRequestAction::apiPath()
{
    const char *path = nullptr;
    switch (m_data.requestInfo.id.funType) {
    case TYPE_DIR_CD: path = "dir/cd"; break;
    case TYPE_DIR_CREATE: path = "dir/create"; break;
    case TYPE_DEL: path = "del"; break;
    case TYPE_FILE_INFO: path = "file/info"; break;
    case TYPE_FILE_MOVE: path = "file/move"; break;
    case TYPE_FILE_UPLOAD: path = "file/upload"; break;
    case TYPE_SEARCH: path = "search"; break;
    case TYPE_SOURCE_INFO: path = "source/info"; break;
    case TYPE_RENAME: path = "rename"; break;
    default: return QString();
    }
    // Each case that reaches this line has set path; the default case has already returned.
    return QStringLiteral("netdisk/") + QLatin1String(path);
}
