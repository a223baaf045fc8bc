/*
 * Builds a message box with one or two buttons and offers a function that shows it without
 * blocking. The constructor makes both buttons, lays out those asked for, picks the default and
 * ties them to accept() and reject(). ShowCustomMsgBox() creates the box on the heap, connects the
 * callbacks to the two outcomes and returns while the box is still open.
 */
#include "custommsgbox.h"

#include "commontitlebar.h"
#include "klocale.h"
#include "wyxlog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
QPushButton *newBoxButton(const QString &textId, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(Locale::GetInstance().GetStringFromID(textId), parent);
    button->setObjectName(name);
    button->setFixedSize(98, 28);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // Keys reach the box itself: Enter presses the default button, Space presses nothing.
    button->setFocusPolicy(Qt::NoFocus);
    // Without this, buttons in a dialog are auto-default and could take over the default role from
    // the one chosen by the constructor.
    button->setAutoDefault(false);
    return button;
}
} // namespace

CustomMsgBox::CustomMsgBox(QWidget *parent, const QString &title, int buttons, const QString &okText,
                           const QString &cancelText, const QString &okName,
                           const QString &cancelName, bool defaultCancelBtn)
    : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CustomMsgBox"));
    setEnterKeyEnabled(true);

    m_titleBar = new CommonTitleBar(this);
    m_titleBar->setTitle(title);

    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("CustomMsgBoxContentFrame"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    m_contentLabel = new QLabel(content);
    m_contentLabel->setObjectName(QStringLiteral("CustomMsgBoxContentLabel"));
    m_contentLabel->setFixedSize(420, 100);
    // The margin applies on all sides, so of the 420 x 100 label 360 x 40 px remain for the
    // wrapped text.
    m_contentLabel->setMargin(30);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignCenter);
    contentLayout->addWidget(m_contentLabel);

    m_okButton = newBoxButton(QStringLiteral("IDS_CONFIRM"),
                              okName.isEmpty() ? QStringLiteral("CommonBtn1") : okName, content);
    m_okButton->setDefault(true);
    m_cancelButton = newBoxButton(QStringLiteral("IDS_CANCEL"),
                                  cancelName.isEmpty() ? QStringLiteral("CommonBtn2") : cancelName,
                                  content);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    // The value is a bit mask, 1 for OK and 2 for cancel. With a single bit the other button is
    // still created, because its accessor and the code below use it, but it is hidden and left out
    // of the row.
    if ((buttons & 3) == 3) {
        row->addWidget(m_okButton);
        row->addSpacing(30);
        row->addWidget(m_cancelButton);
        m_okButton->show();
        m_cancelButton->show();
    } else if (buttons & 1) {
        row->addWidget(m_okButton);
        m_cancelButton->hide();
    } else if (buttons & 2) {
        row->addWidget(m_cancelButton);
        m_okButton->hide();
    }
    row->addStretch();

    if (defaultCancelBtn) {
        LOG_INFO(QStringLiteral("defaultCancelBtn=%1").arg(defaultCancelBtn));
        // The default moves from OK to cancel, so that Enter then leads to reject().
        m_okButton->setDefault(false);
        m_cancelButton->setDefault(true);
    }
    contentLayout->addLayout(row);
    contentLayout->addSpacing(20);

    auto *inner = new QVBoxLayout(innerFrame());
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    // Title bar and content were created as children of the box; adding them to this layout makes
    // them children of the inner frame.
    inner->addWidget(m_titleBar);
    inner->addWidget(content);

    // The locale texts set by newBoxButton() are replaced only by non-empty ones.
    if (!okText.isEmpty())
        m_okButton->setText(okText);
    if (!cancelText.isEmpty())
        m_cancelButton->setText(cancelText);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(430, 210);
}

void CustomMsgBox::setText(const QString &text) { m_contentLabel->setText(text); }

QString CustomMsgBox::text() const { return m_contentLabel->text(); }

void ShowCustomMsgBox(QWidget *parent, const QString &title, const QString &text,
                      const std::function<void()> &onOk, const std::function<void()> &onCancel,
                      int buttons, const QString &okText, const QString &cancelText,
                      const QRect &maskRect, const QString &okName, const QString &cancelName,
                      bool defaultCancel)
{
    auto *box = new CustomMsgBox(parent, title, buttons, okText, cancelText, okName, cancelName,
                                 defaultCancel);
    // Nobody holds a pointer to the box after this function returns, so it has to delete itself
    // when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(text);
    QRect rect = maskRect;
    // rect() is in the parent's own coordinates and starts at 0,0. Without a parent an empty
    // rectangle is passed on as it is.
    if (rect.isEmpty() && parent)
        rect = parent->rect();
    box->setMaskGeometry(rect);
    // The callbacks are captured by value because the box outlives this call and the references
    // would dangle. Whatever they refer to must itself stay valid until the user answers.
    QObject::connect(box, &QDialog::accepted, box, [onOk] {
        if (onOk)
            onOk();
    });
    QObject::connect(box, &QDialog::rejected, box, [onCancel] {
        if (onCancel)
            onCancel();
    });
    box->show();
}

} // namespace KX
