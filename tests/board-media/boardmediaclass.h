#pragma once

// Media put on the class's board as its user does: the tab bar's add button opens the courseware
// source picker, and a click on a cloud-disk row of an audio or video file puts that file on the
// current board.
#include "canvasview.h"
#include "classroomfixture.h"
#include "coursewaresourcewidget.h"
#include "fileitem.h"
#include "filesystemtableview.h"
#include "filesystemwidget.h"
#include "maintabbarview.h"

#include <QJsonArray>
#include <QPushButton>

namespace BoardMediaClass {

// A cloud-disk file row, converted and uploaded, at that address.
inline QJsonObject cloudFile(const QString &name, const QString &url)
{
    return QJsonObject{{"file_id", name},          {"file_path", "/" + name}, {"file_url", url},
                       {"trans_status", 0},        {"file_upload_status", 2}, {"public_mode", 0},
                       {"file_size", 2048},        {"dir", "/"}};
}

// The cloud disk's root, holding those files.
inline TestService::Reply cloudRoot(const QJsonArray &files)
{
    return classroomfixture::ok(
        QJsonObject{{"path", "/"}, {"public_mode", 0}, {"files", files}, {"dirs", QJsonArray()}});
}

// The picker opened from the tab bar, the row of that cloud-disk file clicked; the service
// answers the picker's question for the file's state with the file as it is listed. False when
// a step was not there to take.
inline bool pickFromCloud(KX::CanvasView *canvas, TestService &service, const QJsonObject &file)
{
    const QString name = file.value(QStringLiteral("file_id")).toString();
    service.setReply("/netdisk/file/info", classroomfixture::ok(QJsonObject{{"file", file}}));
    QPointer<KX::CoursewareSourceWidget> picker = canvas->CoursewareSource();
    if (!picker || !picker->isVisible()) {
        QPushButton *add = canvas->Tabbar()->addButton();
        if (!QTest::qWaitFor([add] { return add->isVisible(); }, 5000) || !classroomfixture::click(add))
            return false;
        picker = canvas->CoursewareSource();
        if (!picker || !QTest::qWaitForWindowExposed(picker.data()))
            return false;
    }
    KX::FileSystemTableView *table = picker->fileSystemWidget()->tableView();
    int row = -1;
    const bool listed = QTest::qWaitFor(
        [&] {
            for (int r = 0; r < table->rowCount(); ++r) {
                if (table->itemAt(r) && table->itemAt(r)->getName() == name)
                    row = r;
            }
            return row >= 0;
        },
        10000);
    if (!listed)
        return false;
    const QModelIndex index = table->model()->index(row, 1);
    table->scrollTo(index);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(index).center());
    return true;
}

} // namespace BoardMediaClass
