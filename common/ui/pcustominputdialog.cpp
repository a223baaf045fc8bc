/*
 * Wraps the input panel in a dialog frame, forwards the text setters to it and passes its signals
 * on. OK is only relayed as sigOK, while the panel's close request closes the dialog.
 */
#include "pcustominputdialog.h"

#include "pcustominputwidget.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QLineEdit>
#include <QRegExpValidator>
#include <QVBoxLayout>

PCustomInputDialog::PCustomInputDialog(QWidget *parent) : PUContentDialog(parent)
{
    m_input = new PCustomInputWidget;
    setDialogFixedSize(348, 236);
    // Closing also deletes the dialog, so it has to be created with new, and callers must not use
    // the pointer after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(contentWidget());
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel was created without a parent; adding it to the layout makes it a child of the
    // content widget, which then owns it.
    layout->addWidget(m_input);
    setContentMargin(contentMargins().left() / 2);
    setSeparatorVisible(false);
    setMoveable(true);

    connect(this, &PUDialog::sigClosed, this, [this] {
        m_input->close();
        close();
    });
    connect(m_input, &PCustomInputWidget::sigOK, this, &PCustomInputDialog::sigOK);
    connect(m_input, &PCustomInputWidget::sigClose, this, &QWidget::close);
}

void PCustomInputDialog::setText(const QString &text) { m_input->setText(text); }

void PCustomInputDialog::setPlaceholderText(const QString &text) { m_input->setPlaceholderText(text); }

void PCustomInputDialog::setLabelText(const QString &text) { m_input->setLabelText(text); }

void PCustomInputDialog::setTipText(const QString &text, bool showIcon)
{
    m_input->setTipText(text, showIcon);
}

void PCustomInputDialog::setRegExp(const QString &pattern)
{
    // The line edit does not take ownership of a validator, so the panel is made its parent. The
    // validator matches the whole text, so the pattern needs no anchors. An unfinished match may
    // stay in the box and is still sent by sigOK.
    auto *validator = new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), m_input);
    m_input->lineEdit()->setValidator(validator);
}

void PCustomInputDialog::centerToParent()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const QSize p = owner->size();
    const QSize d = size();
    const int x = (p.width() - d.width()) / 2;
    // Centred, then raised by 40: a 348 by 236 dialog over a 1000 by 700 parent lands at x 326, y
    // 192 in the parent's coordinates.
    const int y = (p.height() - d.height()) / 2 - 40;
    LOG_INFO(QStringLiteral("size=%1").arg(WYX::debugString(p)) + QLatin1Char(',')
             + QStringLiteral("this->size()=%1").arg(WYX::debugString(d)));
    const QPoint global = PUUtils::mapToScreen(owner, QPoint(x, y));
    LOG_INFO(QStringLiteral("point=%1").arg(WYX::debugString(QPoint(x, y))) + QLatin1Char(',')
             + QStringLiteral("gPoint=%1").arg(WYX::debugString(global)));
    move(global);
}
