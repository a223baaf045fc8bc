/*
 * Answers the pre-upload check and the file lookup of the cloud disk, and records a file once its
 * transfer is confirmed. The state is JSON held by the scenario: a change reads the user's tree,
 * edits a copy and writes it back. When the disk has no file with the MD5, the check notes the
 * target's public_mode under uid and path, and transferConfirmed reads that note later. Both ways
 * of adding a file run ensureFolders, then place, then setTreeOf, in that order.
 */
#include "democlouduploads.h"

#include "demoapi.h"
#include "demoscenario.h"

#include <QDateTime>
#include <QJsonArray>

namespace {
constexpr int kNoSuchFile = 1301;
constexpr int kNoSuchFolder = 1303;
constexpr int kBadName = 1305;

// An object keyed by uid; each user's tree holds the arrays "dirs" and "files".
const QString kItem = QStringLiteral("cloud_disk");
// Announced uploads by uid and path: the area the client asked for, which the transfer's
// headers do not carry.
const QString kAnnounced = QStringLiteral("cloud_disk_announced");

// A uid that is missing or not a number becomes "0", so the key is never empty. transferConfirmed
// takes its uid from a header instead, and the two must be spelled alike for the announced entry
// to be found.
QString accountUid(const DemoScenario &scenario)
{
    return QString::number(scenario.account().value(QStringLiteral("uid")).toInt());
}

// Gives a detached copy, empty for a user without a disk, so a first upload needs no set-up.
QJsonObject treeOf(const DemoScenario &scenario, const QString &uid)
{
    return scenario.item(kItem).toObject().value(uid).toObject();
}

// Edits to a tree are lost without this call. It rereads the whole item first so that the other
// users' trees are kept.
void setTreeOf(DemoScenario &scenario, const QString &uid, const QJsonObject &tree)
{
    QJsonObject all = scenario.item(kItem).toObject();
    all.insert(uid, tree);
    scenario.setItem(kItem, all);
}

// Keeps the closing slash, as "dirs" does: "/a/b.txt" gives "/a/". A path without a slash gives an
// empty string.
QString folderOf(const QString &path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

// Path and public_mode together identify a file, so one path may exist once in each mode. A record
// without public_mode counts as mode 0.
int indexOf(const QJsonArray &files, const QString &path, int publicMode)
{
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject f = files.at(i).toObject();
        if (f.value(QStringLiteral("file_path")).toString() == path
            && f.value(QStringLiteral("public_mode")).toInt() == publicMode)
            return i;
    }
    return -1;
}

// The folder and every folder above it, as listings know them ("/a/" and "/a/b/" for "/a/b/").
bool ensureFolders(QJsonObject &tree, const QString &folder, int publicMode, bool create)
{
    QJsonArray dirs = tree.value(QStringLiteral("dirs")).toArray();
    // Skipping empty parts leaves nothing of "/", so the root passes without having a record.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    for (const QString &part : parts) {
        path += part + QLatin1Char('/');
        bool known = false;
        for (const QJsonValue &d : qAsConst(dirs))
            known = known
                    || (d.toObject().value(QStringLiteral("dir")).toString() == path
                        && d.toObject().value(QStringLiteral("public_mode")).toInt() == publicMode);
        if (known)
            continue;
        // Nothing has been written to the tree yet, so a refusal leaves it as it was.
        if (!create)
            return false;
        // Parents are appended before their children, and the id follows the count: with two
        // folders present the next is "d-up-3".
        dirs.append(QJsonObject{{QStringLiteral("dir_id"), QStringLiteral("d-up-%1").arg(dirs.size() + 1)},
                                {QStringLiteral("dir"), path},
                                {QStringLiteral("public_mode"), publicMode},
                                {QStringLiteral("create_time"), double(QDateTime::currentSecsSinceEpoch())}});
    }
    tree.insert(QStringLiteral("dirs"), dirs);
    return true;
}

// Puts a record at its path, replacing what was there.
QJsonObject place(QJsonObject &tree, QJsonObject record)
{
    QJsonArray files = tree.value(QStringLiteral("files")).toArray();
    const QString path = record.value(QStringLiteral("file_path")).toString();
    const int publicMode = record.value(QStringLiteral("public_mode")).toInt();
    const int at = indexOf(files, path, publicMode);
    // A replaced file keeps its id; a new one is numbered by the count, "f-up-5" after four files.
    // This also overwrites the id that a copy from checkUpload brings along from its source.
    record.insert(QStringLiteral("file_id"), at >= 0 ? files.at(at).toObject().value(QStringLiteral("file_id"))
                                                     : QJsonValue(QStringLiteral("f-up-%1").arg(files.size() + 1)));
    // Derived anew from the path, since a copied record still names its source's folder.
    record.insert(QStringLiteral("dir"), folderOf(path));
    record.insert(QStringLiteral("file_create_time"), double(QDateTime::currentSecsSinceEpoch()));
    if (at >= 0)
        files.replace(at, record);
    else
        files.append(record);
    tree.insert(QStringLiteral("files"), files);
    return record;
}

// Three outcomes: a refusal that stores nothing, a copy placed at once, or kNotFoundMd5 with the
// target announced.
DemoApi::Result checkUpload(DemoScenario &scenario, const DemoApi::Call &c)
{
    const QString name = c.body.value(QStringLiteral("file_name")).toString();
    // The name must be a single path component, or the target would lie outside the folder that
    // ensureFolders checks.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return DemoApi::Result::fail(kBadName, QStringLiteral("文件名不合法"));
    // Brings the folder to the form used in "dirs": "docs" becomes "/docs/" and an empty path
    // becomes "/".
    QString folder = c.body.value(QStringLiteral("path")).toString();
    if (!folder.startsWith(QLatin1Char('/')))
        folder.prepend(QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString target = folder + name;
    const int publicMode = c.body.value(QStringLiteral("public_mode")).toInt();
    const QString md5 = c.body.value(QStringLiteral("file_md5")).toString();
    const QString uid = accountUid(scenario);

    QJsonObject tree = treeOf(scenario, uid);
    if (!ensureFolders(tree, folder, publicMode, c.body.value(QStringLiteral("auto_create_dir")).toBool()))
        return DemoApi::Result::fail(kNoSuchFolder, QStringLiteral("文件夹不存在"));
    // An empty MD5 matches nothing and so asks for the contents. With several matches the last one
    // is copied, whatever its folder or mode.
    QJsonObject held;
    for (const QJsonValue &f : tree.value(QStringLiteral("files")).toArray())
        if (!md5.isEmpty() && f.toObject().value(QStringLiteral("file_md5")).toString() == md5)
            held = f.toObject();
    DemoApi::Result r;
    if (held.isEmpty()) {
        QJsonObject announced = scenario.item(kAnnounced).toObject();
        // The key reads like "7:/docs/a.txt"; announcing the same target again replaces its mode.
        announced.insert(uid + QLatin1Char(':') + target, publicMode);
        scenario.setItem(kAnnounced, announced);
        r = DemoApi::Result::fail(DemoCloudUploads::kNotFoundMd5, QStringLiteral("MD5未找到"));
    } else {
        // The same contents again: a copy under the new path, as ready as the one it copies.
        held.insert(QStringLiteral("file_path"), target);
        held.insert(QStringLiteral("public_mode"), publicMode);
        held.insert(QStringLiteral("file_size"), c.body.value(QStringLiteral("file_size")));
        place(tree, held);
        r.data = QJsonObject{{QStringLiteral("path"), target}, {QStringLiteral("public_mode"), publicMode}};
    }
    // Folders made for the file stay, whether or not its contents are still to come.
    setTreeOf(scenario, uid, tree);
    return r;
}
} // namespace

// The handlers hold the scenario by reference, so it must outlive the routes.
void DemoCloudUploads::addRoutes(DemoApi &api, DemoScenario &scenario)
{
    api.addRoute("/netdisk/file/upload", true, [&scenario](const DemoApi::Call &c) { return checkUpload(scenario, c); });
    api.addRoute("/netdisk/file/info", true, [&scenario](const DemoApi::Call &c) {
        const QString path = c.body.value(QStringLiteral("path")).toString();
        const int publicMode = c.body.value(QStringLiteral("public_mode")).toInt();
        const QJsonArray files = treeOf(scenario, accountUid(scenario)).value(QStringLiteral("files")).toArray();
        // The path is compared as sent, without the slashes checkUpload adds: "docs/a.txt" does
        // not find "/docs/a.txt".
        const int at = indexOf(files, path, publicMode);
        if (at < 0)
            return DemoApi::Result::fail(kNoSuchFile, QStringLiteral("文件不存在"));
        DemoApi::Result r;
        r.data = QJsonObject{{QStringLiteral("file"), files.at(at)}};
        return r;
    });
}

QJsonObject DemoCloudUploads::transferConfirmed(DemoScenario &scenario, const DemoHttp::Request &request, qint64 size,
                                                const QByteArray &md5, const QString &fileUrl)
{
    const QString path = QString::fromUtf8(request.header("X-Brisko-Filepath"));
    const QString uid = QString::fromUtf8(request.header("X-Key-Uid"));
    // Log files and crash dumps go to another bucket of the same file service.
    if (!request.header("Forward-Service-Name").contains("netdisk") || !path.startsWith(QLatin1Char('/'))
        || path.endsWith(QLatin1Char('/')) || uid.isEmpty())
        return QJsonObject();
    // A transfer that was not announced reads as mode 0.
    const int publicMode = scenario.item(kAnnounced).toObject().value(uid + QLatin1Char(':') + path).toInt();
    QJsonObject tree = treeOf(scenario, uid);
    // With create set this cannot fail, so the result is not looked at.
    ensureFolders(tree, folderOf(path), publicMode, true);
    // Built from scratch, so a replaced file keeps none of its old keys but the id, which place
    // carries over.
    const QJsonObject record = place(tree, QJsonObject{{QStringLiteral("file_path"), path},
                                                       {QStringLiteral("file_url"), fileUrl},
                                                       {QStringLiteral("file_md5"), QString::fromLatin1(md5)},
                                                       {QStringLiteral("file_size"), double(size)},
                                                       {QStringLiteral("file_upload_status"), 1},
                                                       {QStringLiteral("trans_status"), 0},
                                                       {QStringLiteral("trans_result_code"), 0},
                                                       {QStringLiteral("public_mode"), publicMode}});
    setTreeOf(scenario, uid, tree);
    return record;
}
