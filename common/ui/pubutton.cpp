/*
 * Builds a text button from a label that stretches centre in both directions, and hands its look
 * to style-sheet rules by naming button and label alike.
 */
#include "pubutton.h"

#include "puengine.h"
#include "puutils.h"

#include <QBoxLayout>
#include <QLabel>

PUButton::PUButton(QWidget *parent, Qt::WindowFlags f) : PUClickeWidget(parent, f)
{
    m_label = new QLabel(this);
    auto *inner = PUUtils::newHBoxLayout();
    inner->addStretch();
    inner->addWidget(m_label);
    inner->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addLayout(inner);
    outer->addStretch();
}

void PUButton::setText(const QString &text) { m_label->setText(text); }
QString PUButton::text() const { return m_label->text(); }

// metaObject() gives the runtime class, so a subclass with its own Q_OBJECT gets its own rules: 3
// on a plain PUButton yields "PUButton3" and "PUButton3_QLabel".
void PUButton::setStyleName(int n)
{
    const QString name = QStringLiteral("%1%2").arg(QLatin1String(metaObject()->className())).arg(n);
    PUEngine::setObjectNameAndRepolish(this, name);
    PUEngine::setObjectNameAndRepolish(m_label, name + QStringLiteral("_QLabel"));
}
