#pragma once

// What the board file tests share: the local teacher's live classroom opened by the launcher,
// its canvas with the main board, board content written by the local user, the gadget box's board
// file items clicked, and file dialogs and question boxes answered by the test.
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardpictureobject.h"
#include "boardview.h"
#include "boardtestsupport.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "puclickedwidget.h"
#include "coursewarebasewidget.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pusermanager.h"
#include "synctypeconvert.h"
#include "toastwidget.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

namespace boardfiles {

inline QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// A line of the local user's on the board, its lowest point at page * 10800 + y.
inline void drawLine(KX::BoardView *view, qint16 id, int page, int y, int creator)
{
    auto e = std::make_shared<KX::BoardShapeSyncEvent>(3);
    e->object_id = id;
    e->creator_id = creator;
    e->type = 1;
    e->width = 2;
    e->style = 1;
    e->color = 3;
    e->z = 4;
    e->points = {{0, 1000, 500}, {page, 3000, y}};
    view->handleSyncEvent(3, 0, e);
}

// The pictures on a board, in the order of its object ids.
inline QList<KX::BoardPictureObject *> pictures(KX::BoardView *view)
{
    QList<KX::BoardPictureObject *> found;
    for (qint16 id : view->eventHandler()->objectIds()) {
        if (auto *picture = qobject_cast<KX::BoardPictureObject *>(view->eventHandler()->object(id)))
            found << picture;
    }
    return found;
}

inline QString lastToast(QWidget *parent)
{
    const QList<KX::ToastWidget *> toasts = parent->findChildren<KX::ToastWidget *>();
    return toasts.isEmpty() ? QString() : toasts.last()->text();
}

// Answers every file dialog that opens: with the next path of the list, or cancels it for an
// empty one. What each dialog asked is kept.
class FileDialogAnswers : public QObject
{
public:
    explicit FileDialogAnswers(QStringList answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Each dialog of the static calls lives on the stack: the next one may have the same
            // address, so a dialog is marked rather than remembered.
            if (!dialog->property("answered").toBool()) {
                dialog->setProperty("answered", true);
                ++m_asked;
                directories << dialog->directory().absolutePath();
                filters << dialog->nameFilters();
                titles << dialog->windowTitle();
                selected << dialog->selectedFiles().value(0);
                m_answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
                if (m_answer.isEmpty()) {
                    dialog->reject();
                    return;
                }
            }
            if (dialog->property("accepted").toBool())
                return;
            // Typed into the name field, as the user would: the dialog's own proposal is replaced.
            dialog->setDirectory(QFileInfo(m_answer).absolutePath());
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(m_answer);
            else
                dialog->selectFile(m_answer);
            dialog->setProperty("accepted", true);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        m_timer.start();
    }
    int asked() const { return m_asked; }
    QStringList directories;
    QStringList filters;
    QStringList titles;
    QStringList selected;

private:
    QStringList m_answers;
    int m_asked = 0;
    QString m_answer;
    QTimer m_timer;
};

// The question before a board file is loaded.
inline KX::CustomMsgBox *questionBox(QWidget *top)
{
    const QList<KX::CustomMsgBox *> boxes = top->findChildren<KX::CustomMsgBox *>();
    // Other boxes (the display's own notices) may be up as well.
    for (KX::CustomMsgBox *box : boxes) {
        if (box->isVisible() && box->text() == ids("IDS_LOAD_CLEAR_DATA_TOOLTIP"))
            return box;
    }
    return nullptr;
}

// A room of its own for each case.
inline quint32 nextRoom()
{
    static quint32 next = 4700;
    return ++next;
}

// The local teacher's live classroom, the course's host, opened by the launcher and shown.
struct Live
{
    // Ready once the room's block of board object ids is in, as the teacher's first stroke needs;
    // without waitForIds, as soon as the room's state is on the canvas.
    explicit Live(classroomfixture::Classroom &room, bool waitForIds = true)
    {
        room.course.hostUid = int(room.localUid());
        window = room.openLive(9);
        if (!window)
            return;
        window->show();
        if (QTest::qWaitForWindowExposed(window)
            && (!waitForIds
                || QTest::qWaitFor([] { return KX::BoardGlobalData::getInstance()->hasIdRange(); }, 10000)))
            canvas = window->GetCanvasView();
    }
    // The classroom is there with its main board.
    bool isOpen() const { return board() != nullptr; }
    KX::BoardView *board() const { return canvas ? canvas->GetMainBoardView() : nullptr; }
    // The gadget box's board file items, as the teacher clicks them.
    bool clickLoad() const { return classroomfixture::clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("BlackBoardImport")); }
    bool clickSave() const { return classroomfixture::clickBoxItem(canvas->Toolbar(), 100, QStringLiteral("BlackBoardExport")); }

    KX::ClassroomWindow *window = nullptr;
    KX::CanvasView *canvas = nullptr;
};

// One of the save widget's ways (0 cloud disk, 1 local file, 2 picture), clicked on its button.
inline bool clickSaveWay(QWidget *saveWidget, int way)
{
    for (PUClickedWidget *button : saveWidget->findChildren<PUClickedWidget *>()) {
        if (button->id().id == way)
            return classroomfixture::click(button);
    }
    return false;
}

} // namespace boardfiles
