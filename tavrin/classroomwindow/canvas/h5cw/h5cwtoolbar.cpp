/*
 * Builds the page bar and turns button clicks and Return in the page edit into signals. The
 * setters update text and stored numbers and emit none of these signals, so the owner can write
 * the page's real state back without starting another page change.
 */
#include "h5cwtoolbar.h"

#include "customlineedit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace KX {

H5CWToolbar::H5CWToolbar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PPTToolbarView"));
    setFixedSize(190, 40);

    pre_btn_ = new QPushButton(this);
    pre_btn_->setObjectName(QStringLiteral("PPTToolbarBtnPre"));
    pre_btn_->setFixedSize(24, 24);
    pre_btn_->setCursor(Qt::PointingHandCursor);

    next_btn_ = new QPushButton(this);
    next_btn_->setObjectName(QStringLiteral("PPTToolbarBtnNext"));
    next_btn_->setFixedSize(24, 24);
    next_btn_->setCursor(Qt::PointingHandCursor);

    page_label_ = new QLabel(this);
    page_label_->setObjectName(QStringLiteral("PPTToolbarLabel"));
    page_label_->setFixedSize(25, 20);

    page_edit_ = new CustomLineEdit(this);
    page_edit_->setObjectName(QStringLiteral("PPTToolbarEdit"));
    page_edit_->setFixedSize(30, 24);
    page_edit_->setAlignment(Qt::AlignCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The fixed parts take 24+20+30+4+25+20+24 = 147 of the 190 px; the two stretches share the
    // other 43 and keep the row centred.
    layout->addStretch();
    layout->addWidget(pre_btn_);
    layout->addSpacing(20);
    layout->addWidget(page_edit_);
    layout->addSpacing(4);
    layout->addWidget(page_label_);
    layout->addSpacing(20);
    layout->addWidget(next_btn_);
    layout->addStretch();

    connect(pre_btn_, &QPushButton::clicked, this, &H5CWToolbar::signal_preClicked);
    connect(next_btn_, &QPushButton::clicked, this, &H5CWToolbar::signal_nextClicked);
    // Watched by hand: the line edit stays silent on Return while its validator finds the text
    // incomplete, and an empty edit still asks for page 0.
    page_edit_->installEventFilter(this);

    page_label_->setText(QStringLiteral("/0"));
    page_edit_->setText(QStringLiteral("0"));
}

bool H5CWToolbar::eventFilter(QObject *watched, QEvent *event)
{
    // isEnabled() is also false while the whole toolbar is disabled, so a participant who may not
    // drive sends no page request.
    if (watched == page_edit_ && page_edit_->isEnabled() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit signal_pageChanged(page_edit_->text().toInt());
    }
    // The key is observed, not consumed: the line edit still gets it.
    return QFrame::eventFilter(watched, event);
}

void H5CWToolbar::setTotalPage(int n)
{
    total_pages_ = n;
    page_label_->setText(QStringLiteral("/%1").arg(n));
    // Before the first call there is no validator; from here on typing is checked against 1..n.
    page_edit_->setValidator(new QIntValidator(1, n, this));
}

void H5CWToolbar::setCurrentPage(int n)
{
    current_page_ = n;
    page_edit_->setText(QString::number(n));
}

} // namespace KX
