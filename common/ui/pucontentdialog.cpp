/*
 * Stacks a title bar, a separator line and a content area inside the frame that PUDialog paints.
 * The outer margins leave room for the shadow, and the inner ones keep the content off the rounded
 * bottom corners. The other methods only adjust or report on these parts.
 */
#include "pucontentdialog.h"

#include "pudialogtitlebar.h"
#include "klocale.h"
#include "puengine.h"
#include "putitlebuttonwidget.h"

#include <QBoxLayout>
#include <QIcon>

PUContentDialog::PUContentDialog(QWidget *parent, Qt::WindowFlags f) : PUDialog(parent, f)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    // All four margins must equal m_shadowWidth: applyShadowMargin() changes them with the
    // compositor only while they match the old width.
    layout->setContentsMargins(m_shadowWidth, m_shadowWidth, m_shadowWidth, m_shadowWidth);

    m_titleBar = new PUDialogTitlebar;
    m_titleBar->setFixedHeight(36);
    layout->addWidget(m_titleBar);

    m_separator = new QWidget;
    m_separator->setStyleSheet(
        QStringLiteral("QWidget{background:%1;}").arg(PUEngine::getThemeColor(QStringLiteral("#F0F0F0"))));
    m_separator->setFixedHeight(1);
    layout->addWidget(m_separator);

    m_contentWidget = new QWidget;
    m_contentLayout = new QHBoxLayout;
    m_contentLayout->setSpacing(0);
    m_contentLayout->setContentsMargins(m_radius, 0, m_radius, m_radius);
    m_contentLayout->addWidget(m_contentWidget);
    layout->addLayout(m_contentLayout, 1);

    m_titleBar->buttons()->setDialog(this);
    setMoveable(true);

    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));
    setWindowTitle(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")));
}

void PUContentDialog::setTitle(const QString &title) { m_titleBar->setTitle(title); }

void PUContentDialog::setSeparatorVisible(bool visible) { m_separator->setVisible(visible); }

void PUContentDialog::setContentMargin(int margin)
{
    // The top stays 0 so that the content meets the separator at any margin.
    m_contentLayout->setContentsMargins(margin, 0, margin, margin);
}

QMargins PUContentDialog::contentMargins() const { return m_contentLayout->contentsMargins(); }

// Feeds the base's double-click test, which would otherwise take the top 60 pixels as the title.
int PUContentDialog::titleBarHeight() { return m_titleBar->height(); }
