/*
 * Lays out a title label on the left and a switch button on the right, and turns them into the
 * header of one page through setTabMode. A mode changes no text; it gives the widgets new object
 * names and repolishes them so that style rules for those names take effect. A click on the button
 * is only passed on as sigChangeLoginTab, and the header itself changes no page.
 */
#include "plogintabwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace {
// Changing the object name alone does not re-match style sheet rules; polishing again does.
void rename(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}
} // namespace

PLoginTabWidget::PLoginTabWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PLoginTabWidget"));
    resize(375, 28);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(28);
    setMaximumHeight(30);
    setStyleSheet(QString());

    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_labelCurrPage = new QLabel(this);
    m_labelCurrPage->setObjectName(QStringLiteral("labelCurrPage"));
    m_labelCurrPage->setMinimumSize(110, 26);
    m_labelCurrPage->setMaximumSize(110, 30);
    m_labelCurrPage->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_pushButtonNextPage = new QPushButton(this);
    m_pushButtonNextPage->setObjectName(QStringLiteral("pushButtonlNextPage"));
    m_pushButtonNextPage->setFixedSize(84, 26);
    m_pushButtonNextPage->setCursor(Qt::PointingHandCursor);
    m_pushButtonNextPage->hide();

    layout->addWidget(m_labelCurrPage);
    layout->addItem(new QSpacerItem(188, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_pushButtonNextPage);

    connect(m_pushButtonNextPage, &QPushButton::clicked, this, &PLoginTabWidget::sigChangeLoginTab);
}

void PLoginTabWidget::setTabMode(int mode)
{
    if (mode == VerifyMode) {
        rename(m_labelCurrPage, QStringLiteral("PLoginTabWidgetVerify"));
        rename(m_pushButtonNextPage, QStringLiteral("PLoginTabWidgetVerifyNextBtn"));
        m_pushButtonNextPage->show();
    } else if (mode == ResetPasswordMode) {
        // The switch button keeps its state here: after construction it is hidden, and only the
        // other two branches show it.
        rename(m_labelCurrPage, QStringLiteral("PLoginTabWidgetResetPwd"));
    } else {
        rename(m_labelCurrPage, QStringLiteral("PLoginTabWidgetAccount"));
        rename(m_pushButtonNextPage, QStringLiteral("PLoginTabWidgetAccountNextBtn"));
        m_pushButtonNextPage->show();
    }
}
