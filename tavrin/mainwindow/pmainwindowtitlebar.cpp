/*
 * Lays out the title bar as one row over a one pixel line. The title sits on the left and a
 * stretch pushes the search box, refresh button, splitter and title buttons to the right. The
 * class handles no clicks or searches: callers reach the child widgets through getters and connect
 * to them. The children are parented to the bar or its inner widget, so Qt deletes them with it.
 */
#include "pmainwindowtitlebar.h"

#include "customeditbox.h"
#include "customlineedit.h"
#include "klocale.h"
#include "mainwindowscalingsupport.h"
#include "puengine.h"
#include "puiconbutton.h"
#include "putitlebuttonwidget.h"
#include "puutils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PMainWindowTitleBar::PMainWindowTitleBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(KX::MainWindowScalingSupport::titleBarHeight());

    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("PMainWindowTitleBarWidget"));
    // Lets the style sheet paint this widget's background, while the outer widget stays
    // translucent.
    inner->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(20, 0, 14, 0);
    row->setSpacing(0);

    m_titleLabel = new QLabel(inner);
    m_titleLabel->setObjectName(QStringLiteral("PMainWindowTitleBarTitle"));
    // 96 wide holds four characters; a longer title widens the label instead of being cut.
    m_titleLabel->setMinimumWidth(96);
    m_titleLabel->setFixedHeight(28);
    // Keeps the text flush with the row's 20 pixel left margin.
    m_titleLabel->setIndent(0);
    m_titleLabel->setFont(PUUtils::getTitleFont());

    m_searchBox = new KX::CustomEditBox(inner);
    m_searchBox->setEditObjectName(QStringLiteral("FileSystemEditBoxLineEdit"));
    m_searchBox->clearButton()->setObjectName(QStringLiteral("SchEditBoxClearBtn"));
    m_searchBox->searchButton()->setObjectName(QStringLiteral("EditBoxSearchBtn"));
    m_searchBox->searchButton()->setFixedSize(16, 16);
    m_searchBox->setPlaceholderText(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SEARCH_FILE_NAME")));
    m_searchBox->setTextEditedDelay(300);
    m_searchBox->setFixedSize(252, 34);
    // Starts hidden; code that wants the search shows it through searchBox(). A hidden widget
    // takes no room in the row, but the spacing of 20 after it stays.
    m_searchBox->hide();

    m_refreshButton = new PUIconButton(inner);
    m_refreshButton->setIconPath(QStringLiteral(":/image_svg/btn_currency_refresh_normal.svg"));
    m_refreshButton->setFixedSize(26, 26);
    m_refreshButton->setHandCursor(true);

    m_splitter = new QLabel(inner);
    m_splitter->setObjectName(QStringLiteral("PMainWindowTitleBarSplite"));
    m_splitter->setFixedSize(1, 20);

    m_titleButtons = new PUTitleButtonWidget(inner);

    row->addWidget(m_titleLabel);
    // The stretch takes the spare width. Left of the title buttons the right-hand group needs 252
    // + 20 + 26 + 14 + 1 + 14 = 327 pixels, or 75 while the search box is hidden.
    row->addStretch(1);
    row->addWidget(m_searchBox);
    row->addSpacing(20);
    row->addWidget(m_refreshButton);
    row->addSpacing(14);
    row->addWidget(m_splitter);
    row->addSpacing(14);
    row->addWidget(m_titleButtons);

    auto *line = new QWidget(this);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("QWidget{background:%1;}").arg(PUEngine::getThemeColor(QStringLiteral("#F0F0F0"))));
    // The bar's height is fixed, so this pixel is taken from the inner row.
    line->setFixedHeight(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(inner);
    column->addWidget(line);
}

void PMainWindowTitleBar::setTitle(const QString &title) { m_titleLabel->setText(title); }

QString PMainWindowTitleBar::title() const { return m_titleLabel->text(); }

// Hiding the splitter removes only its one pixel; the two spacings of 14 remain between the
// refresh button and the title buttons.
void PMainWindowTitleBar::setSplitterVisible(bool visible) { m_splitter->setVisible(visible); }
