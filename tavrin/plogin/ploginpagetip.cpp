/*
 * Builds and drives the error line of a sign-in page, and switches the page and its login button
 * in and out of the signing-in state.
 */
#include "ploginpagetip.h"

#include "klocale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

PLoginPageTip::PLoginPageTip(QWidget *page)
{
    // Made without a parent: the layout has no owner until the caller adds it to the page's
    // layout.
    m_line = new QHBoxLayout;
    m_line->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_line->setSpacing(2);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_icon = new QLabel(page);
    m_icon->setObjectName(QStringLiteral("labelErrIcon"));
    m_icon->setFixedSize(12, 12);
    m_icon->hide();
    m_detail = new QLabel(page);
    m_detail->setObjectName(QStringLiteral("labelErrorDetail"));
    m_detail->hide();
    m_line->addWidget(m_icon);
    m_line->addWidget(m_detail);
}

void PLoginPageTip::showError(const QString &text)
{
    m_icon->show();
    m_detail->show();
    m_detail->setText(text);
}

// The old text stays in the label; the next showError replaces it.
void PLoginPageTip::hideError()
{
    m_icon->hide();
    m_detail->hide();
}

void PLoginPageTip::setSigningIn(QWidget *page, QPushButton *loginButton, bool signingIn)
{
    const QString id = signingIn ? QStringLiteral("IDS_LOGINNING") : QStringLiteral("IDS_LOGIN");
    loginButton->setText(KX::Locale::GetInstance().GetStringFromID(id));
    page->setEnabled(!signingIn);
}
