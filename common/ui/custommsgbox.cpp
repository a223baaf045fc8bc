#include "custommsgbox.h"

#include "klocale.h"
#include "wyxlog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

CustomMsgBox::CustomMsgBox(QWidget *parent, const QString &title, int buttons, const QString &okText,
                           const QString &cancelText, const QString &okName,
                           const QString &cancelName, bool defaultCancelBtn)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CustomMsgBox"));
    if (parent) {
        m_mask = new QFrame(parent);
        m_mask->setObjectName(QStringLiteral("MaskLayerFrame"));
        QRect area = parent->rect();
        if (parent->layout())
            area = area.marginsRemoved(parent->layout()->contentsMargins());
        m_mask->setGeometry(area);
        m_mask->hide();
    }

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("CustomMsgBoxTitleLabel"));

    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("CustomMsgBoxContentFrame"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    m_contentLabel = new QLabel(content);
    m_contentLabel->setObjectName(QStringLiteral("CustomMsgBoxContentLabel"));
    m_contentLabel->setFixedSize(420, 100);
    m_contentLabel->setMargin(30);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(m_contentLabel);

    const Locale &locale = Locale::GetInstance();
    m_okButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_CONFIRM")), content);
    m_okButton->setObjectName(okName.isEmpty() ? QStringLiteral("CommonBtn1") : okName);
    m_okButton->setFixedSize(98, 28);
    m_okButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_CANCEL")), content);
    m_cancelButton->setObjectName(cancelName.isEmpty() ? QStringLiteral("CommonBtn2") : cancelName);
    m_cancelButton->setFixedSize(98, 28);
    m_cancelButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_cancelButton->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    if ((buttons & 3) == 3) {
        row->addWidget(m_okButton);
        row->addSpacing(30);
        row->addWidget(m_cancelButton);
    } else if (buttons & 1) {
        row->addWidget(m_okButton);
        m_cancelButton->hide();
    } else if (buttons & 2) {
        row->addWidget(m_cancelButton);
        m_okButton->hide();
    }
    row->addStretch();

    if (defaultCancelBtn) {
        LOG_INFO(QStringLiteral("defaultCancelBtn=%1").arg(defaultCancelBtn ? "true" : "false"));
        m_okButton->setDefault(false);
        m_okButton->setAutoDefault(false);
        m_cancelButton->setDefault(true);
    }
    contentLayout->addLayout(row);
    contentLayout->addSpacing(20);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleLabel);
    layout->addWidget(content);

    if (!okText.isEmpty())
        m_okButton->setText(okText);
    if (!cancelText.isEmpty())
        m_cancelButton->setText(cancelText);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(430, 210);
}

CustomMsgBox::~CustomMsgBox() { delete m_mask; }

void CustomMsgBox::setText(const QString &text) { m_contentLabel->setText(text); }

void CustomMsgBox::setMaskGeometry(const QRect &rect)
{
    // The mask keeps the area taken when the box was built.
    Q_UNUSED(rect)
}

void CustomMsgBox::showEvent(QShowEvent *event)
{
    if (m_mask) {
        m_mask->show();
        m_mask->raise();
    }
    if (QWidget *owner = parentWidget()) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

void CustomMsgBox::hideEvent(QHideEvent *event)
{
    if (m_mask)
        m_mask->hide();
    QDialog::hideEvent(event);
}

void CustomMsgBox::keyPressEvent(QKeyEvent *event)
{
    // Only the buttons close the box; Enter presses the default one.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ShowCustomMsgBox(QWidget *parent, const QString &title, const QString &text,
                      const std::function<void()> &onOk, const std::function<void()> &onCancel,
                      int buttons, const QString &okText, const QString &cancelText,
                      const QRect &maskRect, const QString &okName, const QString &cancelName,
                      bool defaultCancel)
{
    auto *box = new CustomMsgBox(parent, title, buttons, okText, cancelText, okName, cancelName,
                                 defaultCancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(text);
    QRect rect = maskRect;
    if (rect.isEmpty() && parent)
        rect = parent->rect();
    box->setMaskGeometry(rect);
    QObject::connect(box, &QDialog::accepted, box, [onOk]() {
        if (onOk)
            onOk();
    });
    QObject::connect(box, &QDialog::rejected, box, [onCancel]() {
        if (onCancel)
            onCancel();
    });
    box->show();
}

} // namespace KX
