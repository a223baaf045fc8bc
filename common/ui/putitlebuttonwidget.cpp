/*
 * Builds three icon buttons and sends their clicks through one slot, which emits a signal and then
 * acts on the attached dialog. A double click on the dialog's title takes the same path as the
 * full-screen button. The width follows the number of visible buttons, and a change of size moves
 * the widget so that its right end keeps its margin in the parent.
 */
#include "putitlebuttonwidget.h"

#include "pudialog.h"
#include "puiconbutton.h"
#include "puutils.h"
#include "wyxlog.h"

#include <QBoxLayout>

namespace {
const QString kCloseIcon = QStringLiteral(":/image_svg/btn_currency_windows_close_normal.svg");
const QString kMinIcon = QStringLiteral(":/image_svg/btn_currency_windows_min_normal.svg");
const QString kEnterFullIcon = QStringLiteral(":/image_svg/btn_currency_windows_enter_full_normal.svg");
const QString kLeaveFullIcon = QStringLiteral(":/image_svg/btn_currency_windows_leave_full_normal.svg");
} // namespace

PUTitleButtonWidget::PUTitleButtonWidget(QWidget *parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    auto *vbox = PUUtils::newVBoxLayout();
    setLayout(vbox);
    vbox->setSpacing(5);
    auto *hbox = PUUtils::newHBoxLayout();
    hbox->setSpacing(5);
    vbox->addStretch();
    vbox->addLayout(hbox);
    vbox->addStretch();

    m_fullBtn = createButton(FullButton, kEnterFullIcon);
    m_closeBtn = createButton(CloseButton, kCloseIcon);
    m_minBtn = createButton(MinButton, kMinIcon);
    hbox->addWidget(m_minBtn);
    hbox->addWidget(m_fullBtn);
    hbox->addWidget(m_closeBtn);

    PUUtils::setFixedHeight(this, m_btnSize);
    updateSize();
}

PUIconButton *PUTitleButtonWidget::createButton(int id, const QString &iconPath)
{
    // Made without a parent; adding it to the row, which lies in this widget's layout, gives it
    // one.
    auto *button = new PUIconButton;
    PUUtils::setFixedSquareSize(button, m_btnSize);
    button->setIconPath(iconPath);
    button->setId(id);
    connect(button, &PUClickedWidget::sigClicked, this, &PUTitleButtonWidget::onBtnClicked);
    return button;
}

void PUTitleButtonWidget::setBtnVisible(int id, bool visible)
{
    LOG_DEBUG(QStringLiteral("id=%1,on=%2").arg(id).arg(WYX::debugString(visible)));
    switch (id) {
    case CloseButton: m_closeBtn->setVisible(visible); break;
    case MinButton: m_minBtn->setVisible(visible); break;
    case FullButton: m_fullBtn->setVisible(visible); break;
    default: break;
    }
    updateSize();
}

void PUTitleButtonWidget::setCloseBtnVisible(bool visible) { setBtnVisible(CloseButton, visible); }
void PUTitleButtonWidget::setMinBtnVisible(bool visible) { setBtnVisible(MinButton, visible); }
void PUTitleButtonWidget::setFullBtnVisible(bool visible) { setBtnVisible(FullButton, visible); }

void PUTitleButtonWidget::setDialog(PUDialog *dialog)
{
    // Without this an earlier dialog's title would still work the full-screen button, and setting
    // the same dialog twice would connect it twice.
    if (m_dialog)
        disconnect(m_dialog.data(), &PUDialog::sigTitleDoubleClicked, this,
                   &PUTitleButtonWidget::onTitleDoubleClicked);
    m_dialog = dialog;
    if (m_dialog)
        connect(m_dialog.data(), &PUDialog::sigTitleDoubleClicked, this,
                &PUTitleButtonWidget::onTitleDoubleClicked);
}

// Changes the icon only, not the dialog.
void PUTitleButtonWidget::setFullState(bool full)
{
    m_fullBtn->setIconPath(full ? kLeaveFullIcon : kEnterFullIcon);
}

void PUTitleButtonWidget::updateSize()
{
    // isVisibleTo: a button counts while the widget itself is still hidden.
    int count = 0;
    for (QWidget *b : {static_cast<QWidget *>(m_closeBtn), static_cast<QWidget *>(m_minBtn),
                       static_cast<QWidget *>(m_fullBtn)}) {
        if (b->isVisibleTo(this))
            ++count;
    }
    // With no button visible the width would come to -5, so at least one button's width is kept.
    count = qMax(1, count);
    // Three buttons give 26 * 3 + 2 * 5 = 88. m_spacing has to match the row's spacing set in the
    // constructor.
    const int width = m_btnSize * count + (count - 1) * m_spacing;
    LOG_DEBUG(QStringLiteral("count=%1,width=%2").arg(count).arg(width));
    PUUtils::setFixedWidth(this, width);
}

// Hides QWidget::updateGeometry(), which is not virtual, so a call through a QWidget pointer runs
// Qt's own. This class calls it when it is resized itself; after a change of the parent's size
// alone, the owner has to call it.
void PUTitleButtonWidget::updateGeometry()
{
    if (m_placing)
        return;
    m_placing = true;
    if (QWidget *w = parentWidget()) {
        // In a parent of 800x40, with a width of 88, x is 800 - 10 - 88 = 702 and y is (40 - 26) /
        // 2 = 7.
        move(w->width() - m_rightMargin - width(), (w->height() - height()) / 2);
        LOG_DEBUG(QStringLiteral("this->size()=%1,w->size()=%2")
                      .arg(WYX::debugString(size()), WYX::debugString(w->size())));
    }
    m_placing = false;
}

void PUTitleButtonWidget::onBtnClicked(PUClickedWidget::ID id)
{
    LOG_DEBUG(QStringLiteral("id.id=%1").arg(id.id));
    // Signals go first, so receivers see the dialog's state from before the click. A receiver
    // may delete the window, and these buttons with it.
    const QPointer<PUTitleButtonWidget> self(this);
    switch (id.id) {
    case CloseButton:
        emit sigCloseClicked();
        if (self && m_dialog)
            m_dialog->close();
        break;
    case MinButton:
        emit sigMinClicked();
        if (self && m_dialog)
            m_dialog->onMinClicked();
        break;
    case FullButton:
        emit sigFullClicked();
        if (self && m_dialog) {
            m_dialog->onFullClicked();
            // onFullClicked() may also end in deletion, so both are tested again. self comes
            // first: m_dialog is a member and must not be read once this widget is gone.
            if (self && m_dialog)
                setFullState(m_dialog->isFull());
        }
        break;
    default: break;
    }
}

void PUTitleButtonWidget::onTitleDoubleClicked()
{
    // Hiding the full-screen button also turns off the double click.
    if (!m_fullBtn->isVisibleTo(this))
        return;
    PUClickedWidget::ID id;
    id.id = FullButton;
    onBtnClicked(id);
}

void PUTitleButtonWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Buttons hidden through closeButton() and the other getters bypass setBtnVisible, so they are
    // counted again here.
    updateSize();
}

void PUTitleButtonWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateGeometry();
}

void PUTitleButtonWidget::enterEvent(QEvent *event) { Q_UNUSED(event) }
void PUTitleButtonWidget::leaveEvent(QEvent *event) { Q_UNUSED(event) }
