#include "plogindialog.h"

#include "klocale.h"
#include "singleapplication.h"
#include "wyxlog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PLoginDialog::PLoginDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PLoginDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    const KX::Locale &locale = KX::Locale::GetInstance();
    setWindowTitle(locale.GetStringFromID(QStringLiteral("IDS_APP_NAME")));

    m_titleLabel = new QLabel(locale.GetStringFromID(QStringLiteral("IDS_APP_NAME")), this);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_closeButton = new QPushButton(locale.GetStringFromID(QStringLiteral("IDS_EXIT")), this);
    m_closeButton->setObjectName(QStringLiteral("PLoginDialogCloseButton"));
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_closeButton);
    resize(420, 540);

    if (KX::SingleApplication *guard = KX::SingleApplication::GetInstance())
        connect(guard, &KX::SingleApplication::messageAvailable, this, &PLoginDialog::onInstanceMessage);
}

PLoginDialog::~PLoginDialog() = default;

void PLoginDialog::startAutoLogin() {}

void PLoginDialog::onInstanceMessage(const QString &message)
{
    if (message != QLatin1String("app_show"))
        return;
    LOG_INFO(QStringLiteral("login dialog:message=%1").arg(message));
    if (isMinimized()) {
        showNormal();
    } else {
        show();
        activateWindow();
    }
}
