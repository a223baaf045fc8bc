/*
 * Builds a form with a text box above a right-aligned button and emits the box's plain text when
 * the button is clicked. The click reaches on_btnRun_clicked through Qt's connection by name, so
 * no explicit connect appears.
 */
#include "ptinputtextwidget.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace Ui {

// The widget's form; slots are connected by name.
class PTInputTextWidget
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QTextEdit *textEdit = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QPushButton *btnRun = nullptr;

    void setupUi(QWidget *form)
    {
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("PTInputTextWidget"));
        form->resize(400, 300);
        form->setWindowTitle(QStringLiteral("Form"));
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        textEdit = new QTextEdit(form);
        textEdit->setObjectName(QStringLiteral("textEdit"));
        verticalLayout->addWidget(textEdit);
        // Created without a parent; addLayout below hands it to the vertical layout.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        // The expanding spacer takes the free width and pushes the button to the right.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        btnRun = new QPushButton(form);
        // This name must match the middle part of on_btnRun_clicked, or the click is no longer
        // connected.
        btnRun->setObjectName(QStringLiteral("btnRun"));
        horizontalLayout->addWidget(btnRun);
        verticalLayout->addLayout(horizontalLayout);
        // Must come after the children exist and have their names, because it searches for them by
        // name.
        QMetaObject::connectSlotsByName(form);
    }
};

} // namespace Ui

PTInputTextWidget::PTInputTextWidget(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::PTInputTextWidget>())
{
    ui->setupUi(this);
    ui->btnRun->setText(QStringLiteral("Go"));
}

// Defined here, where the form class is complete, as unique_ptr needs that to delete it. The
// widgets themselves are deleted as children of this one.
PTInputTextWidget::~PTInputTextWidget() = default;

QTextEdit *PTInputTextWidget::textEdit() const { return ui->textEdit; }

QPushButton *PTInputTextWidget::runButton() const { return ui->btnRun; }

void PTInputTextWidget::on_btnRun_clicked()
{
    const QString text = ui->textEdit->toPlainText();
    // Only truly empty text is held back; spaces or line breaks alone are still emitted.
    if (!text.isEmpty())
        emit sigRunTextChanged(text);
}
