/*
 * Assembles the course page and routes its input. A tab change swaps the view shown and refreshes
 * it. An operation button opens a code dialog or calls the future view directly. A typed code goes
 * to enterByCode of the matching view, and the outcome comes back later through the public signal,
 * which closes the dialog or shows a message in it.
 */
#include "pcourselistwidget.h"

#include "klocale.h"
#include "pcourselistoperationwidget.h"
#include "pcourselisttabwidget.h"
#include "pcustominputdialog.h"
#include "psignalmiddleware.h"
#include "scheduleviewmanager.h"
#include "scheduleviewv2.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
QString ids(const char *id) { return KX::Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

PCourseListWidget::PCourseListWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PCourseListWidget"));
    m_operation = new PCourseListOperationWidget(this);
    m_tabs = new PCourseListTabWidget(this);
    m_futureView = new KX::ScheduleViewV2(0, this);
    m_historyView = new KX::ScheduleViewV2(1, this);
    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_futureView);
    m_stack->addWidget(m_historyView);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_operation);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack);

    m_manager = new KX::ScheduleViewManager(this);
    m_manager->setFutureView(m_futureView);
    m_manager->setHistoryView(m_historyView);
    // The tab bar starts on the future tab without a signal, so the manager, the stack and
    // m_currentView are set to the same view here.
    m_manager->setCurrentView(m_futureView);
    m_stack->setCurrentWidget(m_futureView);
    m_currentView = m_futureView;

    connect(m_tabs, &PCourseListTabWidget::tabChanged, this, &PCourseListWidget::onTabChanged);
    connect(m_operation, &PCourseListOperationWidget::sigClicked, this, &PCourseListWidget::onOperationClicked);
    connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
            &PCourseListWidget::onPublicSignal);
}

// Seven digits with optional spaces or tabs around them. The anchors reject longer input, so
// 1234567 matches and 12345678 doesn't.
QString PCourseListWidget::invitationPattern() { return QStringLiteral("^[ \t]*[0-9]{7}[ \t]*$"); }

// The same form with exactly 22 digits.
QString PCourseListWidget::replayPattern() { return QStringLiteral("^[ \t]*[0-9]{22}[ \t]*$"); }

// Uses the delayed refresh, whereas a tab change refreshes at once.
void PCourseListWidget::refreshCurrentView()
{
    if (m_currentView)
        m_currentView->startDelayedRefresh();
}

// The stored view, the manager and the stack change together, before the refresh, so that they
// agree on the current view by then. An unknown category leaves the page as it is.
void PCourseListWidget::onTabChanged(WYXHttp::CourseCategrory category)
{
    KX::ScheduleViewV2 *view = nullptr;
    if (category == WYXHttp::COURSE_CATEGRORY_FUTURE)
        view = m_futureView;
    else if (category == WYXHttp::COURSE_CATEGRORY_HISTORY)
        view = m_historyView;
    if (!view)
        return;
    m_currentView = view;
    m_manager->setCurrentView(view);
    m_stack->setCurrentWidget(view);
    view->refresh();
}

// Prepares a dialog with an empty input and no tip, but doesn't show it. The page is its parent
// and so deletes it at the latest with itself.
PCustomInputDialog *PCourseListWidget::openDialog(const char *label, const char *placeholder, const QString &pattern)
{
    auto *dialog = new PCustomInputDialog(this);
    dialog->setModal(true);
    dialog->setLabelText(ids(label));
    dialog->setPlaceholderText(ids(placeholder));
    dialog->setRegExp(pattern);
    dialog->setText(QString());
    dialog->setTipText(QString(), false);
    return dialog;
}

void PCourseListWidget::onOperationClicked(PUClickedWidget::ID id)
{
    switch (id.id) {
    case 0: {
        PCustomInputDialog *dialog = openDialog("IDS_ENTER_CLASS", "IDS_PLEASE_ENTER_INVITE_CODE_V2", invitationPattern());
        // Remembered so that onPublicSignal can find the dialog when the result arrives.
        m_invitationDialog = dialog;
        // show() returns at once, so the input arrives through this signal. The dialog is the
        // sender, which makes the captured pointer valid whenever the lambda runs.
        connect(dialog, &PCustomInputDialog::sigOK, this, [this, dialog](QString text) { onCodeEntered(dialog, text, false); });
        dialog->show();
        break;
    }
    case 1: {
        PCustomInputDialog *dialog = openDialog("IDS_WATCH_REPLAY", "IDS_INPUT_COURSE_ID_TIP", replayPattern());
        m_replayDialog = dialog;
        connect(dialog, &PCustomInputDialog::sigOK, this, [this, dialog](QString text) { onCodeEntered(dialog, text, true); });
        dialog->show();
        break;
    }
    // Quick meetings and supervision go through the future view, whichever tab is shown.
    case 2:
        m_futureView->createQuickMeeting();
        break;
    case 3:
        m_futureView->openSupervision();
        break;
    default:
        break;
    }
}

// Empty input keeps the dialog open with a tip. Other text goes to the history view for a replay
// and to the future view for an invitation; the dialog stays open until the result comes.
void PCourseListWidget::onCodeEntered(PCustomInputDialog *dialog, const QString &text, bool replay)
{
    if (text.isEmpty()) {
        dialog->setTipText(ids(replay ? "IDS_INPUT_COURSE_ID_TIP" : "IDS_PLEASE_ENTER_INVITE_CODE_V2"), true);
        return;
    }
    (replay ? m_historyView : m_futureView)->enterByCode(text, replay);
}

void PCourseListWidget::onPublicSignal(int signalId, QVariant value)
{
    // Points at the member itself, so that the code below can close either dialog and also clear
    // its pointer.
    QPointer<PCustomInputDialog> *dialog = nullptr;
    if (signalId == PSignalMiddleware::SIG_ENTER_LIVE_COURSE_RESULT)
        dialog = &m_invitationDialog;
    else if (signalId == PSignalMiddleware::SIG_OPEN_REPLAY_RESULT)
        dialog = &m_replayDialog;
    // A result is dropped when its dialog is gone or hidden, or when the signal is neither of the
    // two.
    if (!dialog || !*dialog || !(*dialog)->isVisible())
        return;
    const QString text = value.toString();
    // An empty text stands for success and closes the dialog. Other text is shown as its tip, and
    // the user can correct the code and try again.
    if (text.isEmpty()) {
        (*dialog)->close();
        *dialog = nullptr;
    } else {
        (*dialog)->setTipText(text, true);
    }
}
