#pragma once

// What the board file tests share: the local teacher's live classroom opened by the launcher,
// its canvas with the main board, board content written by the local user, the gadget box's board
// file items clicked, and file dialogs and question boxes answered by the test.
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardpictureobject.h"
#include "boardview.h"
#include "canvasbgview.h"
#include "boardtestsupport.h"
#include "boardinput.h"
#include "boardscene.h"
#include "boardwritinglayer.h"
#include "plainboardview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "puclickedwidget.h"
#include "coursewarebasewidget.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pusermanager.h"
#include "toastwidget.h"
#include "viewsize.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QJsonObject>
#include <QPushButton>
#include <QTimer>

namespace boardfiles {

inline QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// What a board holds: its objects and its strokes.
inline int contentCount(KX::BoardView *view)
{
    return view->eventHandler()->objectIds().size() + view->boardScene()->writingLayer()->units().size();
}

// A line drawn with the pointer and the board's chosen tool (the shape tool, the pen) on the
// shown board, from 100, 50 on the first page down to 300, y / 10 on that page (positions on a
// page 1920 wide, so that its lowest point is page * 10800 + y). True once the board holds it.
inline bool drawLine(KX::BoardView *view, int page, int y)
{
    QWidget *window = view->window();
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
    }
    const int before = contentCount(view);
    const auto at = [view](int onPage, const QPointF &point) {
        return view->mapFromScene(view->toScenePos(KX::BoardPosition{onPage, point}));
    };
    BoardInput::drag(view, {at(0, {100, 50}), at(page, {200, y / 20.0}), at(page, {300, y / 10.0})});
    return contentCount(view) == before + 1;
}

// A board of its own with the pen chosen: where a board file is drawn outside a class, which
// has no block of object ids to give. As wide as the process's canvas, taken as 1920 x 1080
// while it lives (strokes are measured by the canvas), and two pages high, both in sight.
struct SourceBoard
{
    SourceBoard() : m_canvas(KX::GetLocalViewSize())
    {
        KX::SetLocalViewSize(1920, 1080);
        view.resize(1920, 2160);
        view.setAction(KX::BoardActionPen);
    }
    ~SourceBoard() { KX::SetLocalViewSize(m_canvas.width(), m_canvas.height()); }
    QSize m_canvas;
    KX::PlainBoardView view;
};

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
        // A canvas 1920 wide: a pixel of its boards is ten units of the room's.
        window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
        if (QTest::qWaitForWindowExposed(window)
            && QTest::qWaitFor([this] { return window->GetCanvasView()->size() == QSize(1920, 1080); }, 5000)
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
    // The teacher picks the tool bar's shape tool (unless it is chosen) and draws a line on the
    // main board.
    bool drawLine(int page, int y) const
    {
        if (board()->action() != KX::BoardActionShape && !classroomfixture::click(canvas->Toolbar()->button(4)))
            return false;
        return board()->action() == KX::BoardActionShape && boardfiles::drawLine(board(), page, y);
    }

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
