/*
 * Serves a small cloud disk whose folders and files are two flat lists in the scenario, kept under
 * the account's uid. Folder paths end with "/", and nesting comes only from comparing paths. The
 * routes work on copies of the lists: they check the request, change the copy and store it with
 * setTree, so a refused request changes nothing. Entries with a nonzero public_mode are shared,
 * and the editing routes refuse requests that name that mode. The control operation sets a file's
 * upload and conversion fields from outside and pushes the changed file to clients.
 */
#include "democlouddisk.h"

#include "demoapi.h"
#include "demopush.h"
#include "demoscenario.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// These codes are also used in a wider sense: kNoSuchFolder answers a malformed target path, and
// kTargetExists covers both files and folders.
constexpr int kNoSuchFile = 1301;
constexpr int kTargetExists = 1302;
constexpr int kNoSuchFolder = 1303;
constexpr int kReadOnly = 1304;

const QString kItem = QStringLiteral("cloud_disk");
const QString kDirs = QStringLiteral("dirs");
const QString kFiles = QStringLiteral("files");

// The uid is turned into text because JSON object keys are strings. It comes from the scenario and
// not from a call, so control, which has no call, reaches the same tree as the routes.
QString userKey(const DemoScenario &scenario)
{
    return QString::number(scenario.account().value(QStringLiteral("uid")).toInt());
}

QJsonObject tree(const DemoScenario &scenario)
{
    // A missing item or user gives an empty tree, in which only the private root exists.
    return scenario.item(kItem).toObject().value(userKey(scenario)).toObject();
}

void setTree(DemoScenario &scenario, const QJsonObject &userTree)
{
    // The whole item is read again so that the trees kept under other uids survive the write.
    QJsonObject all = scenario.item(kItem).toObject();
    all.insert(userKey(scenario), userTree);
    scenario.setItem(kItem, all);
}

// The folder that holds a path, with its closing "/": "/a/b/" for "/a/b/c" and "/a/b/c/".
QString parentOf(QString path)
{
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The root has no parent: "/" is chopped to "", no slash is found and the result is "". A bare
    // name such as "x.pdf" also gives "", which hasFolder does not take for the root.
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The path and the area must both match, as the same path may exist once as private and once as
// shared. Returns -1 when there is no such file.
int indexOfFile(const QJsonArray &files, const QString &path, int publicMode)
{
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject f = files.at(i).toObject();
        if (f.value(QStringLiteral("file_path")).toString() == path
            && f.value(QStringLiteral("public_mode")).toInt() == publicMode)
            return i;
    }
    return -1;
}

bool hasFolder(const QJsonArray &dirs, const QString &path, int publicMode)
{
    // The root is not in the list and exists only in the private area, so "/" with a nonzero
    // public_mode is no folder. Other paths must come with their closing "/" to be found.
    if (path == QLatin1String("/"))
        return publicMode == 0;
    for (const QJsonValue &d : dirs)
        if (d.toObject().value(QStringLiteral("dir")).toString() == path
            && d.toObject().value(QStringLiteral("public_mode")).toInt() == publicMode)
            return true;
    return false;
}

} // namespace

void DemoCloudDisk::addRoutes(DemoApi &api, DemoScenario &scenario)
{
    api.addRoute("/netdisk/dir/cd", true, [&scenario](const DemoApi::Call &c) {
        QString path = c.body.value(QStringLiteral("path")).toString();
        if (path.isEmpty())
            path = QStringLiteral("/");
        // Stored folder paths end with "/", so the path is brought to that form before it is
        // compared: "/a" becomes "/a/".
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        const int publicMode = c.body.value(QStringLiteral("public_mode")).toInt();
        const QJsonObject t = tree(scenario);
        // The private root also shows the shared folders at its top.
        if (!hasFolder(t.value(kDirs).toArray(), path, publicMode))
            return DemoApi::Result::fail(kNoSuchFolder, QStringLiteral("文件夹不存在"));
        QJsonArray dirs;
        for (const QJsonValue &d : t.value(kDirs).toArray()) {
            const QJsonObject dir = d.toObject();
            // Only direct children are listed: "/a/b/" has the parent "/a/", so it appears there
            // and not in "/". The area is ignored at the root alone.
            const bool sameArea = dir.value(QStringLiteral("public_mode")).toInt() == publicMode || path == "/";
            if (sameArea && parentOf(dir.value(QStringLiteral("dir")).toString()) == path)
                dirs.append(dir);
        }
        QJsonArray files;
        for (const QJsonValue &f : t.value(kFiles).toArray()) {
            const QJsonObject file = f.toObject();
            // Files are matched by their stored "dir", not by their path, and always by area:
            // shared files do not show up at the private root.
            if (file.value(QStringLiteral("public_mode")).toInt() == publicMode
                && file.value(QStringLiteral("dir")).toString() == path)
                files.append(file);
        }
        DemoApi::Result r;
        r.data = QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("public_mode"), publicMode},
                             {kDirs, dirs}, {kFiles, files}};
        return r;
    });
    api.addRoute("/netdisk/file/move", true, [&scenario](const DemoApi::Call &c) {
        const QString src = c.body.value(QStringLiteral("src_path")).toString();
        const QString dest = c.body.value(QStringLiteral("dest_path")).toString();
        const int srcPublic = c.body.value(QStringLiteral("src_public")).toInt();
        const int destPublic = c.body.value(QStringLiteral("dest_public")).toInt();
        // Both ends must be private, so a file can be moved neither out of the shared area nor
        // into it.
        if (srcPublic != 0 || destPublic != 0)
            return DemoApi::Result::fail(kReadOnly, QStringLiteral("共享资源不能操作"));
        QJsonObject t = tree(scenario);
        QJsonArray files = t.value(kFiles).toArray();
        const int at = indexOfFile(files, src, srcPublic);
        if (at < 0)
            return DemoApi::Result::fail(kNoSuchFile, QStringLiteral("文件不存在"));
        // The source is still in the list, so moving a file onto its own path is refused here too.
        if (indexOfFile(files, dest, destPublic) >= 0)
            return DemoApi::Result::fail(kTargetExists, QStringLiteral("目标文件已存在"));
        // For "/a/x.pdf" this is "/a/", which must already exist. A target ending in "/" names no
        // file and is refused, though parentOf would still find a folder for it.
        const QString destDir = parentOf(dest);
        if (dest.endsWith(QLatin1Char('/')) || !hasFolder(t.value(kDirs).toArray(), destDir, destPublic))
            return DemoApi::Result::fail(kNoSuchFolder, QStringLiteral("文件夹不存在"));
        QJsonObject file = files.at(at).toObject();
        file.insert(QStringLiteral("file_path"), dest);
        // "dir" repeats the folder part of "file_path" and has to change with it, or the listing
        // would still show the file in its old folder.
        file.insert(QStringLiteral("dir"), destDir);
        files.replace(at, file);
        t.insert(kFiles, files);
        setTree(scenario, t);
        return DemoApi::Result();
    });
    api.addRoute("/netdisk/dir/create", true, [&scenario](const DemoApi::Call &c) {
        QString path = c.body.value(QStringLiteral("path")).toString();
        const int publicMode = c.body.value(QStringLiteral("public_mode")).toInt();
        if (publicMode != 0)
            return DemoApi::Result::fail(kReadOnly, QStringLiteral("共享资源不能操作"));
        // The path must start at the root, and the root itself cannot be created.
        if (!path.startsWith(QLatin1Char('/')) || path == QLatin1String("/"))
            return DemoApi::Result::fail(kNoSuchFolder, QStringLiteral("文件夹不存在"));
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        QJsonObject t = tree(scenario);
        QJsonArray dirs = t.value(kDirs).toArray();
        // Folders are made one level at a time: "/a/b/" needs "/a/" to be there first.
        if (!hasFolder(dirs, parentOf(path), 0))
            return DemoApi::Result::fail(kNoSuchFolder, QStringLiteral("文件夹不存在"));
        if (hasFolder(dirs, path, 0))
            return DemoApi::Result::fail(kTargetExists, QStringLiteral("文件夹已存在"));
        dirs.append(QJsonObject{{QStringLiteral("dir_id"), QStringLiteral("d-new-%1").arg(dirs.size() + 1)},
                                {QStringLiteral("dir"), path}, {QStringLiteral("public_mode"), 0},
                                {QStringLiteral("create_time"), 1765000000}});
        t.insert(kDirs, dirs);
        setTree(scenario, t);
        return DemoApi::Result();
    });
    api.addRoute("/netdisk/rename", true, [&scenario](const DemoApi::Call &c) {
        const QString id = c.body.value(QStringLiteral("id")).toString();
        const QString path = c.body.value(QStringLiteral("path")).toString();
        const int publicMode = c.body.value(QStringLiteral("public_mode")).toInt();
        if (publicMode != 0)
            return DemoApi::Result::fail(kReadOnly, QStringLiteral("共享资源不能操作"));
        QJsonObject t = tree(scenario);
        QJsonArray files = t.value(kFiles).toArray();
        // The file is found by its id, and the path in the request is the new one.
        int at = -1;
        for (int i = 0; i < files.size(); ++i)
            if (files.at(i).toObject().value(QStringLiteral("file_id")).toString() == id)
                at = i;
        if (at < 0)
            return DemoApi::Result::fail(kNoSuchFile, QStringLiteral("文件不存在"));
        QJsonObject file = files.at(at).toObject();
        // A rename stays in the file's folder, so "dir" needs no change: "/a/x.pdf" can become
        // "/a/y.pdf" but not "/b/x.pdf".
        if (parentOf(path) != file.value(QStringLiteral("dir")).toString() || path.endsWith(QLatin1Char('/')))
            return DemoApi::Result::fail(kNoSuchFolder, QStringLiteral("文件夹不存在"));
        // The file's present path counts as taken, so renaming to the same name fails as well.
        if (indexOfFile(files, path, 0) >= 0)
            return DemoApi::Result::fail(kTargetExists, QStringLiteral("目标文件已存在"));
        file.insert(QStringLiteral("file_path"), path);
        files.replace(at, file);
        t.insert(kFiles, files);
        setTree(scenario, t);
        return DemoApi::Result();
    });
    api.addRoute("/netdisk/del", true, [&scenario](const DemoApi::Call &c) {
        const QJsonArray list = c.body.value(QStringLiteral("list")).toArray();
        if (list.isEmpty())
            return DemoApi::Result::fail(kNoSuchFile, QStringLiteral("文件不存在"));
        QJsonObject t = tree(scenario);
        QJsonArray files = t.value(kFiles).toArray();
        QJsonArray dirs = t.value(kDirs).toArray();
        // The whole list is checked before the removal starts, so one shared entry refuses the
        // request and nothing is deleted.
        for (const QJsonValue &v : list) {
            const QJsonObject entry = v.toObject();
            if (entry.value(QStringLiteral("public_mode")).toInt() != 0)
                return DemoApi::Result::fail(kReadOnly, QStringLiteral("共享资源不能操作"));
        }
        for (const QJsonValue &v : list) {
            const QJsonObject entry = v.toObject();
            QString path = entry.value(QStringLiteral("path")).toString();
            // A missing "file_mode" reads as 0, so such an entry is treated as a folder.
            if (entry.value(QStringLiteral("file_mode")).toInt() == 0) {
                // A folder goes with everything under it.
                if (!path.endsWith(QLatin1Char('/')))
                    path += QLatin1Char('/');
                // The closing "/" keeps "/a/" from matching "/ab/", and the folder itself matches
                // its own path. The loop runs backwards because removeAt shifts the later entries
                // down, which would make a forward loop skip some.
                for (int i = dirs.size() - 1; i >= 0; --i)
                    if (dirs.at(i).toObject().value(QStringLiteral("dir")).toString().startsWith(path))
                        dirs.removeAt(i);
                for (int i = files.size() - 1; i >= 0; --i)
                    if (files.at(i).toObject().value(QStringLiteral("dir")).toString().startsWith(path))
                        files.removeAt(i);
            } else {
                const int at = indexOfFile(files, path, 0);
                // A file that is already gone is passed over, and the request still succeeds.
                if (at >= 0)
                    files.removeAt(at);
            }
        }
        // Both lists are written back once, after the last entry.
        t.insert(kFiles, files);
        t.insert(kDirs, dirs);
        setTree(scenario, t);
        return DemoApi::Result();
    });
    // The main courseware of a course: a file of the cloud disk.
    api.addRoute("/course/courseware/update", true, [&scenario](const DemoApi::Call &c) {
        const QString courseId = c.body.value(QStringLiteral("course_id")).toString();
        const QString path = c.body.value(QStringLiteral("path")).toString();
        const int publicMode = c.body.value(QStringLiteral("public_mode")).toInt();
        const QJsonArray files = tree(scenario).value(kFiles).toArray();
        // Shared files are allowed here, because the disk is only read and the change goes to the
        // course.
        const int at = indexOfFile(files, path, publicMode);
        if (at < 0)
            return DemoApi::Result::fail(kNoSuchFile, QStringLiteral("文件不存在"));
        const QJsonObject file = files.at(at).toObject();
        QJsonArray courses = scenario.item(QStringLiteral("courses")).toArray();
        for (int i = 0; i < courses.size(); ++i) {
            QJsonObject course = courses.at(i).toObject();
            if (course.value(QStringLiteral("course_base_info")).toObject().value(QStringLiteral("course_id")).toString()
                != courseId)
                continue;
            // The course gets a copy of these fields. Moving or renaming the file later changes
            // the disk's tree alone, so the course keeps the path it was given.
            const QJsonObject ware{{QStringLiteral("file_id"), file.value(QStringLiteral("file_id"))},
                                   {QStringLiteral("file_path"), path},
                                   {QStringLiteral("file_url"), file.value(QStringLiteral("file_url"))}};
            // Replaces the course's earlier main courseware, if it had one.
            course.insert(QStringLiteral("course_ware_info"), ware);
            courses.replace(i, course);
            scenario.setItem(QStringLiteral("courses"), courses);
            DemoApi::Result r;
            r.data = QJsonObject{{QStringLiteral("course_ware_info"), ware}};
            return r;
        }
        return DemoApi::Result::fail(1, QStringLiteral("no such course"));
    });
}

// Returns false, with the reply untouched, only when the operation is not its own. True means the
// reply is filled in, also when it reports an error.
bool DemoCloudDisk::control(const QByteArray &op, const QJsonObject &body, DemoScenario &scenario, DemoPush &push,
                            DemoHttp::Reply *reply)
{
    if (op != "netdisk/state")
        return false;
    // A missing or non-numeric "message" gives 166. The check below lets just two values through,
    // so the later cast to quint16 loses nothing.
    const int message = body.value(QStringLiteral("message")).toInt(166);
    if (message != 166 && message != 167) {
        *reply = DemoHttp::Reply::json(DemoHttp::envelope(400, QStringLiteral("message must be 166 or 167")), 400);
        return true;
    }
    QJsonObject t = tree(scenario);
    QJsonArray files = t.value(kFiles).toArray();
    // Unlike the editing routes, this accepts a shared file.
    const int at = indexOfFile(files, body.value(QStringLiteral("path")).toString(),
                               body.value(QStringLiteral("public_mode")).toInt());
    if (at < 0) {
        *reply = DemoHttp::Reply::json(DemoHttp::envelope(404, QStringLiteral("no such file")), 404);
        return true;
    }
    QJsonObject file = files.at(at).toObject();
    // Only these fields can be set, and a field absent from the body keeps its value, so a test
    // can step through the states one field at a time.
    for (const char *key : {"file_upload_status", "trans_status", "trans_result_code", "trans_result_msg",
                            "trans_url", "trans_zip_url"})
        if (body.contains(QLatin1String(key)))
            file.insert(QLatin1String(key), body.value(QLatin1String(key)));
    files.replace(at, file);
    t.insert(kFiles, files);
    // Stored before the push, so that a client that lists the folder on receiving the message
    // already finds the new state.
    setTree(scenario, t);
    // The message carries the whole file entry, not just the changed fields.
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("file"), file}}).toJson(QJsonDocument::Compact);
    // The count is passed on in the reply as it is; the reply has code 0 whatever its value.
    const int delivered = push.send(quint16(message), bytes);
    *reply = DemoHttp::Reply::json(DemoHttp::envelope(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("delivered"), delivered}}));
    return true;
}
