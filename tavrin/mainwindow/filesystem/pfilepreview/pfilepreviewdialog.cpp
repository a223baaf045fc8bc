/*
 * Puts a file preview widget into a resizable window with title-bar buttons. setFileItem names the
 * window after the file and hands the item to the widget, which does the loading. Closing the
 * window makes the widget drop its view.
 */
#include "pfilepreviewdialog.h"

#include "fileitem.h"
#include "klocale.h"
#include "pfilepreviewwidget.h"
#include "pudialogtitlebar.h"
#include "putitlebuttonwidget.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QResizeEvent>

PFilePreviewDialog::PFilePreviewDialog(QWidget *parent) : PUContentDialog(parent)
{
    m_preview = new PFilePreviewWidget(contentWidget());
    auto *layout = new QHBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_preview);
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));
    setMinimumSize(910, 550);
    titleBar()->buttons()->setFullBtnVisible(true);
    titleBar()->buttons()->setMinBtnVisible(true);
    setContentMargin(contentMargins().left() / 2);
    setMoveable(true);
    setResizable(true);
    // The view goes with the window, not later with the widget tree.
    connect(this, &PUDialog::sigClosed, m_preview, &PFilePreviewWidget::closeCurrentView);
}

// The visible title is shortened in the middle to 400 pixels, while the window title keeps the
// full name. A null item changes nothing.
void PFilePreviewDialog::setFileItem(const KX::FileItem *item)
{
    if (!item)
        return;
    setTitle(QFontMetrics(font()).elidedText(item->name, Qt::ElideMiddle, 400));
    setWindowTitle(item->name);
    m_preview->setFileItem(item);
}

void PFilePreviewDialog::resizeEvent(QResizeEvent *event)
{
    m_preview->resize(width() - 40, height());
    PUContentDialog::resizeEvent(event);
}

// Centres over the parent, 40 pixels higher than the exact middle, and converts to screen
// coordinates for move(). A 910 by 550 window over a 1000 by 800 parent gets the point (45, 85).
// Without a parent the position is left alone.
void PFilePreviewDialog::centerToParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    const QPoint point((parent->width() - width()) / 2, (parent->height() - height()) / 2 - 40);
    const QPoint global = PUUtils::mapToScreen(parent, point);
    LOG_INFO(QStringLiteral("this->size()=%1x%2 size=%3x%4 gPoint=%5,%6 point=%7,%8")
                 .arg(width()).arg(height()).arg(parent->width()).arg(parent->height())
                 .arg(global.x()).arg(global.y()).arg(point.x()).arg(point.y()));
    move(global);
}
