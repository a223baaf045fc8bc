/*
 * Builds a small form with a text box above a Go button and hands the box's text on by signal when
 * the button is clicked.
 */
#include "pwebconsoleinput.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

PWebConsoleInput::PWebConsoleInput(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PWebConsoleInput"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QVBoxLayout(this);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    // Pasted formatting is dropped, so a script stays plain text.
    m_textEdit->setAcceptRichText(false);
    layout->addWidget(m_textEdit);
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnRun = new QPushButton(QStringLiteral("Go"), this);
    m_btnRun->setObjectName(QStringLiteral("btnRun"));
    row->addWidget(m_btnRun);
    layout->addLayout(row);
    connect(m_btnRun, &QPushButton::clicked, this, &PWebConsoleInput::onRunClicked);
}

void PWebConsoleInput::onRunClicked()
{
    const QString text = m_textEdit->toPlainText();
    // An empty box sends nothing, while spaces alone still count as text.
    if (!text.isEmpty())
        emit sigRunTextChanged(text);
}
