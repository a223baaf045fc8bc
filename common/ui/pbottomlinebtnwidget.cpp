/*
 * Draws a tab as a centred text above a thin line and shows its state through style sheets alone.
 * Form builds the layout once in the constructor and keeps pointers to the parts that change
 * later. setChecked() colours both labels and records the state, which setHighlighted() reads so
 * that it leaves a checked tab alone. Colours pass through PUEngine::getThemeColor() each time a
 * style is set.
 */
#include "pbottomlinebtnwidget.h"

#include "puengine.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSpacerItem>

// Holds plain pointers: the labels belong to the widget and the spacers to their layouts, so
// deleting a Form deletes none of them.
struct PBottomLineBtnWidget::Form
{
    QVBoxLayout *verticalLayout = nullptr;
    QSpacerItem *topSpacer = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QSpacerItem *leftSpacer = nullptr;
    QLabel *labelText = nullptr;
    QSpacerItem *rightSpacer = nullptr;
    QSpacerItem *bottomSpacer = nullptr;
    QLabel *labelSelected = nullptr;

    void setupUi(QWidget *w)
    {
        if (w->objectName().isEmpty())
            w->setObjectName(QStringLiteral("PBottomLineBtnWidget"));
        w->resize(110, 48);
        w->setWindowTitle(QStringLiteral("Form"));
        verticalLayout = new QVBoxLayout(w);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        topSpacer = new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Minimum);
        verticalLayout->addItem(topSpacer);

        horizontalLayout_3 = new QHBoxLayout;
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(0);
        // This spacer and rightSpacer start at zero width and expand equally, which centres the
        // text between them.
        leftSpacer = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_3->addItem(leftSpacer);
        labelText = new QLabel(w);
        labelText->setObjectName(QStringLiteral("labelText"));
        labelText->setMinimumSize(0, 0);
        labelText->setMaximumSize(65535, 65535);
        labelText->setAlignment(Qt::AlignCenter);
        // Shown until setText() replaces it.
        labelText->setText(QStringLiteral("待上课程"));
        horizontalLayout_3->addWidget(labelText);
        rightSpacer = new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        horizontalLayout_3->addItem(rightSpacer);
        verticalLayout->addLayout(horizontalLayout_3);

        // Expands to take the spare height, which keeps the line at the bottom edge.
        bottomSpacer = new QSpacerItem(15, 11, QSizePolicy::Minimum, QSizePolicy::Expanding);
        verticalLayout->addItem(bottomSpacer);

        labelSelected = new QLabel(w);
        labelSelected->setObjectName(QStringLiteral("labelSelected"));
        labelSelected->setFixedSize(100, 4);
        labelSelected->setStyleSheet(QString());
        labelSelected->setText(QString());
        verticalLayout->addWidget(labelSelected);
    }
};

namespace {
QString textStyle(const QString &color)
{
    return QStringLiteral("QLabel{color:%1;font-size:14px;}").arg(PUEngine::getThemeColor(color));
}
} // namespace

PBottomLineBtnWidget::PBottomLineBtnWidget(QWidget *parent)
    : PUClickedWidget(parent), m_form(new Form)
{
    m_form->setupUi(this);
    // Gives both labels their first style sheets, which setupUi() leaves to this call.
    setChecked(false);
    setMouseTracking(true);
    // Replaces the 110x48 size given in setupUi().
    setFixedSize(100, 66);
}

// Defined here because unique_ptr needs the complete Form to delete it, and the header only
// declares that type.
PBottomLineBtnWidget::~PBottomLineBtnWidget() = default;

void PBottomLineBtnWidget::setChecked(bool checked)
{
    if (checked) {
        m_form->labelSelected->setStyleSheet(QStringLiteral("QLabel{background:%1}")
                                                 .arg(PUEngine::getThemeColor(QStringLiteral("#03B5AD"))));
        m_form->labelText->setStyleSheet(textStyle(QStringLiteral("#03B5AD")));
    } else {
        // The line turns transparent instead of being hidden, so it keeps its place in the layout
        // and the text does not shift.
        m_form->labelSelected->setStyleSheet(QStringLiteral("QLabel{background:transparent}"));
        m_form->labelText->setStyleSheet(textStyle(QStringLiteral("#666666")));
    }
    m_checked = checked;
}

void PBottomLineBtnWidget::setHighlighted(bool on)
{
    if (m_checked)
        return;
    m_form->labelText->setStyleSheet(textStyle(on ? QStringLiteral("#03B5AD") : QStringLiteral("#666666")));
}

void PBottomLineBtnWidget::setText(const QString &text) { m_form->labelText->setText(text); }
QString PBottomLineBtnWidget::text() const { return m_form->labelText->text(); }

// A spacer given a size also stops being Expanding. With setMargins(8, -1, -1, -1) the left one is
// 8 pixels wide while the right one still takes the spare width, so the text moves to the left.
void PBottomLineBtnWidget::setMargins(int left, int top, int right, int bottom)
{
    if (left >= 0)
        m_form->leftSpacer->changeSize(left, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (top >= 0)
        m_form->topSpacer->changeSize(20, top, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (right >= 0)
        m_form->rightSpacer->changeSize(right, 20, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (bottom >= 0)
        m_form->bottomSpacer->changeSize(20, bottom, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // changeSize() does not tell the layout, which would go on using its cached sizes.
    layout()->invalidate();
}

// A style sheet set through this pointer lasts only until the next setChecked(), or
// setHighlighted() on an unchecked tab.
QLabel *PBottomLineBtnWidget::textLabel() const { return m_form->labelText; }
QLabel *PBottomLineBtnWidget::lineLabel() const { return m_form->labelSelected; }
