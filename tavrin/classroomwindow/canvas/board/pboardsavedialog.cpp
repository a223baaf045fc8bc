/*
 * Wraps the board save widget in a fixed-size dialog, hands the course name, colour and data file
 * down to it and passes its result signal up. The widget also decides when the dialog closes.
 */
#include "pboardsavedialog.h"

#include "klocale.h"
#include "pboardsavewidget.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QVBoxLayout>

namespace KX {

PBoardSaveDialog::PBoardSaveDialog(QWidget *parent) : PUContentDialog(parent), m_widget(new PBoardSaveWidget)
{
    auto *layout = new QVBoxLayout(contentWidget());
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The widget was created without a parent; adding it to this layout makes the content widget
    // its owner.
    layout->addWidget(m_widget);
    setTitle(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SAVE_BOARD_DATA")));
    connect(m_widget, &PBoardSaveWidget::sigSaveFinished, this, &PBoardSaveDialog::sigSaveFinished);
    // For a cloud save the close request comes before the upload ends, so the dialog object must
    // outlive its closing for the later sigSaveFinished to get through.
    connect(m_widget, &PBoardSaveWidget::sigNeedClose, this, &QWidget::close);
    setDialogFixedSize(650, 540);
}

void PBoardSaveDialog::setCourseName(const QString &name) { m_widget->setCourseName(name); }

void PBoardSaveDialog::setBackgroundColor(const QColor &color) { m_widget->setBackgroundColor(color); }

void PBoardSaveDialog::setDataFile(const QString &path) { m_widget->setDataFile(path); }

void PBoardSaveDialog::centerToParent()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    // Centred, then raised by 40 pixels: in a 1000 x 800 parent the 650 x 540 dialog goes to 175,
    // 90.
    const QPoint point((parent->width() - width()) / 2, (parent->height() - height()) / 2 - 40);
    const QPoint gPoint = PUUtils::mapToScreen(parent, point);
    LOG_INFO(QStringList({QString("this->size()=%1").arg(QString("%1x%2").arg(width()).arg(height())),
                          QString("size=%1").arg(QString("%1x%2").arg(parent->width()).arg(parent->height())),
                          QString("gPoint=%1").arg(QString("%1,%2").arg(gPoint.x()).arg(gPoint.y())),
                          QString("point=%1").arg(QString("%1,%2").arg(point.x()).arg(point.y()))})
                 .join(","));
    move(gPoint);
}

} // namespace KX
