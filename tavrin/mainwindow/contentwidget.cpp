/*
 * Stacks four pages under one title bar and switches between them by navigation id. navTo sets the
 * bar up for the new page, starts or stops the device check and records the id; refresh clicks and
 * search text are then routed by that recorded id. A refresh disables its button, and a
 * single-shot timer enables it again.
 */
#include "contentwidget.h"

#include "customeditbox.h"
#include "devicedetectview.h"
#include "filesystemwidget.h"
#include "klocale.h"
#include "pcourselistwidget.h"
#include "pmainwindowtitlebar.h"
#include "webmodule.h"
#include "pudialog.h"
#include "puiconbutton.h"
#include "putitlebuttonwidget.h"

#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {
namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

ContentWidget::ContentWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ContentWidget"));
    m_courseList = new PCourseListWidget(this);
    if (WebModule *web = WebModule::instance()) {
        m_myClass = web->createMyClassPage(this);
    } else {
        // The label takes the page's slot, so the map and the stack below are filled the same way
        // without the web module.
        auto *failed = new QLabel(text("IDS_LOAD_FAILED"), this);
        failed->setAlignment(Qt::AlignCenter);
        m_myClass = failed;
    }
    m_fileSystem = new FileSystemWidget(this);
    m_deviceDetect = new DeviceDetectView(this);
    m_pages.insert(0, m_courseList);
    m_pages.insert(1, m_myClass);
    m_pages.insert(2, m_fileSystem);
    m_pages.insert(3, m_deviceDetect);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 2, 2);
    column->setSpacing(0);

    // The parent given here holds only until the bar is added to the column below, which makes it
    // a child of this widget.
    m_titleBar = new PMainWindowTitleBar(parentWidget());
    // The window buttons act on the main window, whatever holds the content area.
    if (auto *dialog = qobject_cast<PUDialog *>(parentWidget() ? parentWidget()->window() : nullptr))
        m_titleBar->titleButtons()->setDialog(dialog);
    m_titleBar->refreshButton()->setId(0);
    connect(m_titleBar->refreshButton(), &PUClickedWidget::sigClicked, this, &ContentWidget::slotClicked);
    connect(m_titleBar->searchBox(), &CustomEditBox::signal_textEdited, this, &ContentWidget::slotFilterChanged);

    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The map is walked in key order, so stack indexes match the ids 0 to 3; navTo still picks the
    // page by its widget.
    for (QWidget *page : qAsConst(m_pages))
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(m_courseList);
    m_titleBar->setTitle(text("IDS_APP_NAME"));
    m_currentId = 0;

    column->addWidget(m_titleBar);
    column->addWidget(m_stack);

    m_refreshLock = new QTimer(this);
    m_refreshLock->setSingleShot(true);
    m_refreshLock->setInterval(kRefreshLockMs);
    connect(m_refreshLock, &QTimer::timeout, this, [this] { m_titleBar->refreshButton()->setEnabled(true); });

    connect(m_deviceDetect, &DeviceDetectView::deviceDetectedFlagChanged, this,
            &ContentWidget::deviceDetectedFlagChanged);
}

void ContentWidget::navTo(int type)
{
    if (type == m_currentId || !m_pages.contains(type))
        return;
    // The bar first goes back to a common state, so nothing carries over from the page being left;
    // the cases change only what differs.
    m_titleBar->searchBox()->hide();
    m_titleBar->refreshButton()->show();
    m_titleBar->setSplitterVisible(true);
    switch (type) {
    case 0:
        m_titleBar->setTitle(text("IDS_APP_NAME"));
        break;
    case 1:
        m_titleBar->setTitle(text("IDS_MY_CLASS"));
        if (WebModule *web = WebModule::instance())
            web->loadMyClassPage(m_myClass, false);
        break;
    case 2:
        m_titleBar->setTitle(text("IDS_MY_CLOUD_DISK"));
        m_titleBar->searchBox()->show();
        break;
    case 3:
        m_titleBar->setTitle(text("IDS_DEVICE_DETECT"));
        m_titleBar->setSplitterVisible(false);
        m_titleBar->refreshButton()->hide();
        m_deviceDetect->startDetect();
        m_deviceDetect->resize(width(), height());
        break;
    }
    // Runs on a switch to any page but 3, even if no check was on, as when going from 0 to 2.
    if (type != 3)
        m_deviceDetect->stopDetect();
    m_currentId = type;
    m_stack->setCurrentWidget(m_pages.value(type));
}

void ContentWidget::slotClicked(PUClickedWidget::ID id)
{
    // A click while locked is not taken, however it was delivered.
    if (id.id != 0 || !m_titleBar->refreshButton()->isEnabled())
        return;
    // The lock comes before the refresh, and it lasts a fixed 300 ms from the click; it does not
    // wait for the page to finish loading.
    m_titleBar->refreshButton()->setEnabled(false);
    m_refreshLock->start();
    switch (m_currentId) {
    case 0: m_courseList->refreshCurrentView(); break;
    case 1:
        if (WebModule *web = WebModule::instance())
            web->loadMyClassPage(m_myClass, true);
        break;
    case 2: m_fileSystem->refresh(); break;
    default: break;
    }
}

void ContentWidget::slotFilterChanged(QString filter)
{
    // Text that arrives while another page is shown is dropped.
    if (m_currentId == 2)
        m_fileSystem->slotFilterChanged(filter);
}

} // namespace KX
