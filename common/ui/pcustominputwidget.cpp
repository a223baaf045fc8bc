/*
 * Builds a one-line input panel and reports what the user does through signals, without judging
 * the text. The form class creates the widgets and layouts; the panel's constructor then renames,
 * styles and connects them. Both the OK button and the Enter key end in sigOK with the text as it
 * stands, and Cancel ends in sigClose. The underline starts grey and turns to the accent colour on
 * the first change of the text.
 */
#include "pcustominputwidget.h"

#include "placeholdertint.h"
#include "puengine.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace Ui {

// The panel's form.
class PCustomInputWidget
{
public:
    // These pointers are null until setupUi runs and own nothing: the widgets and layouts belong
    // to the form through Qt's parent chain, so deleting this object leaves them alone.
    QVBoxLayout *verticalLayout_2 = nullptr;
    QLabel *labelTitle = nullptr;
    QWidget *widget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLineEdit *lineEditText = nullptr;
    QPushButton *btnClear = nullptr;
    QLabel *labelSpliter = nullptr;
    QHBoxLayout *horizontalLayout_3 = nullptr;
    QLabel *labelErrIcon = nullptr;
    QLabel *labelTip = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnOK = nullptr;

    // Must run once, before anything else touches the pointers. The order of the addWidget,
    // addLayout and addItem calls is the order on screen from top to bottom.
    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("PCustomInputWidget"));
        form->resize(340, 183);
        form->setMinimumSize(340, 183);
        form->setWindowTitle(QStringLiteral("Form"));

        verticalLayout_2 = new QVBoxLayout(form);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        // At the minimum width of 340 the side margins leave 340 - 57 - 56 = 227 for the content,
        // which holds the button row of 90 + 24 + 90 = 204.
        verticalLayout_2->setContentsMargins(57, 0, 56, 20);

        labelTitle = new QLabel(form);
        labelTitle->setObjectName(QStringLiteral("labelTitle"));
        labelTitle->setAlignment(Qt::AlignCenter);
        // Default title, "Rename"; setLabelText replaces it.
        labelTitle->setText(QStringLiteral("重命名"));
        verticalLayout_2->addWidget(labelTitle);

        widget = new QWidget(form);
        widget->setObjectName(QStringLiteral("widget"));
        verticalLayout = new QVBoxLayout(widget);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        // The expanding spacers take up extra height, so the input row, the tip and the buttons
        // spread out when the panel grows.
        verticalLayout->addItem(new QSpacerItem(20, 22, QSizePolicy::Minimum, QSizePolicy::Expanding));
        // This layout is created without a parent and gets one from the addLayout call below; the
        // two other horizontal rows work the same way.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        lineEditText = new QLineEdit(widget);
        KX::PlaceholderTint::install(lineEditText);
        lineEditText->setObjectName(QStringLiteral("lineEditText"));
        lineEditText->setStyleSheet(
            QStringLiteral(" border:none;\n    font-size : 14px;\n    color : #333333;"));
        horizontalLayout->addWidget(lineEditText);
        btnClear = new QPushButton(widget);
        btnClear->setObjectName(QStringLiteral("btnClear"));
        btnClear->setFixedSize(20, 20);
        horizontalLayout->addWidget(btnClear);
        verticalLayout->addLayout(horizontalLayout);
        labelSpliter = new QLabel(widget);
        labelSpliter->setObjectName(QStringLiteral("labelSpliter"));
        labelSpliter->setMinimumSize(0, 1);
        // The maximum width is Qt's own upper limit, so the line stretches freely across while its
        // height stays at 1.
        labelSpliter->setMaximumSize(16777215, 1);
        verticalLayout->addWidget(labelSpliter);
        verticalLayout_2->addWidget(widget);

        verticalLayout_2->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_3 = new QHBoxLayout();
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        horizontalLayout_3->setSpacing(2);
        labelErrIcon = new QLabel(form);
        labelErrIcon->setObjectName(QStringLiteral("labelErrIcon"));
        labelErrIcon->setFixedSize(12, 12);
        horizontalLayout_3->addWidget(labelErrIcon);
        labelTip = new QLabel(form);
        labelTip->setObjectName(QStringLiteral("labelTip"));
        labelTip->setStyleSheet(QStringLiteral("font-size: 12px;\ncolor: #F14242;"));
        horizontalLayout_3->addWidget(labelTip);
        verticalLayout_2->addLayout(horizontalLayout_3);

        verticalLayout_2->addItem(new QSpacerItem(36, 36, QSizePolicy::Minimum, QSizePolicy::Expanding));

        horizontalLayout_2 = new QHBoxLayout();
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(24);
        btnCancel = new QPushButton(form);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setFixedSize(90, 28);
        btnCancel->setText(QStringLiteral("取消"));
        horizontalLayout_2->addWidget(btnCancel);
        btnOK = new QPushButton(form);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        btnOK->setFixedSize(90, 28);
        btnOK->setText(QStringLiteral("确定"));
        horizontalLayout_2->addWidget(btnOK);
        verticalLayout_2->addLayout(horizontalLayout_2);
    }
};

} // namespace Ui

PCustomInputWidget::PCustomInputWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::PCustomInputWidget>())
{
    ui->setupUi(this);

    // From here on the form's names no longer match: a style sheet selector or findChild call has
    // to use the new names, such as CommonBtn1 for the OK button.
    ui->btnClear->setObjectName(QStringLiteral("PLoginEditClearBtn"));
    ui->btnClear->setCursor(Qt::PointingHandCursor);
    // Without focus of its own, the clear button leaves the cursor in the line edit, so the user
    // can type on right after clearing.
    ui->btnClear->setFocusPolicy(Qt::NoFocus);
    ui->btnOK->setObjectName(QStringLiteral("CommonBtn1"));
    ui->btnCancel->setObjectName(QStringLiteral("CommonBtn2"));
    ui->labelSpliter->setObjectName(QStringLiteral("PLabelSpliter"));
    setUnderlineColor(QStringLiteral("#CCCCCC"));
    ui->btnOK->setCursor(Qt::PointingHandCursor);
    ui->btnCancel->setCursor(Qt::PointingHandCursor);
    ui->btnOK->setDefault(true);
    // Enter is handled by the panel itself (one sigOK); the buttons must not press on it too.
    ui->btnOK->setAutoDefault(false);
    ui->btnCancel->setAutoDefault(false);
    ui->lineEditText->setObjectName(QStringLiteral("lineEditInputWidget"));
    ui->lineEditText->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The icon stays hidden until setTipText asks for it.
    ui->labelErrIcon->hide();

    connect(ui->btnCancel, &QPushButton::clicked, this, &PCustomInputWidget::sigClose);
    connect(ui->btnOK, &QPushButton::clicked, this, &PCustomInputWidget::slotOK);
    connect(ui->btnClear, &QPushButton::clicked, ui->lineEditText, &QLineEdit::clear);
    // Fires for changes made in code too, so setText with a new text or a click on the clear
    // button of a filled box also colours the underline. Nothing in this class turns it back to
    // grey.
    connect(ui->lineEditText, &QLineEdit::textChanged, this,
            [this] { setUnderlineColor(QStringLiteral("#03B5AD")); });
}

// Defined here, where the form class is complete: unique_ptr needs the full type to delete it, and
// the header only declares it.
PCustomInputWidget::~PCustomInputWidget() = default;

// Takes the base colour and asks the theme for the one to show. Unpolish followed by polish makes
// the style work out the label's look afresh.
void PCustomInputWidget::setUnderlineColor(const QString &color)
{
    ui->labelSpliter->setStyleSheet(
        QStringLiteral("border: 1px solid %1;").arg(PUEngine::getThemeColor(color)));
    ui->labelSpliter->style()->unpolish(ui->labelSpliter);
    ui->labelSpliter->style()->polish(ui->labelSpliter);
}

// Sends the text unaltered, so an empty text or one with spaces at its ends reaches the owner as
// it is.
void PCustomInputWidget::slotOK() { emit sigOK(ui->lineEditText->text()); }

void PCustomInputWidget::setText(const QString &text)
{
    ui->lineEditText->setText(text);
    ui->lineEditText->selectAll();
    // Moving the cursor drops the selection made just before, so this call has to come last.
    ui->lineEditText->setCursorPosition(text.length());
}

QString PCustomInputWidget::text() const { return ui->lineEditText->text(); }

void PCustomInputWidget::setPlaceholderText(const QString &text)
{
    ui->lineEditText->setPlaceholderText(text);
}

void PCustomInputWidget::setLabelText(const QString &text) { ui->labelTitle->setText(text); }

// Icon and text are independent: an empty text does not hide the icon. A hidden icon takes no room
// in the row, so the text then starts at the left edge.
void PCustomInputWidget::setTipText(const QString &text, bool showIcon)
{
    ui->labelErrIcon->setVisible(showIcon);
    ui->labelTip->setText(text);
}

// The accessors hand out widgets the panel still owns; callers may configure or connect them but
// must not delete them, and the pointers end with the panel.
QLineEdit *PCustomInputWidget::lineEdit() const { return ui->lineEditText; }
QPushButton *PCustomInputWidget::okButton() const { return ui->btnOK; }
QPushButton *PCustomInputWidget::cancelButton() const { return ui->btnCancel; }
QPushButton *PCustomInputWidget::clearButton() const { return ui->btnClear; }
QLabel *PCustomInputWidget::tipLabel() const { return ui->labelTip; }
QLabel *PCustomInputWidget::errorIcon() const { return ui->labelErrIcon; }
QLabel *PCustomInputWidget::underline() const { return ui->labelSpliter; }

void PCustomInputWidget::keyPressEvent(QKeyEvent *event)
{
    // Covers the main Enter key and the one on the number pad. The base handler still runs after
    // the signal, so a slot on sigOK must not delete the panel directly.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        emit sigOK(ui->lineEditText->text());
    QWidget::keyPressEvent(event);
}
