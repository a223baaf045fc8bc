#include "pupdatedialog.h"

#include "klocale.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PUpdateDialog::PUpdateDialog(const PUpdateManger::UpdateInfo &info, QWidget *parent)
    : QDialog(parent), m_info(info)
{
    const KX::Locale &locale = KX::Locale::GetInstance();
    setWindowTitle(locale.GetStringFromID(QStringLiteral("IDS_UPDATE_CONTENT")));
    m_contentLabel = new QLabel(info.content, this);
    m_contentLabel->setWordWrap(true);
    // Installing is not available here: the one button leaves the dialog without an update.
    m_button = new QPushButton(locale.GetStringFromID(info.isForceUpgrade() ? QStringLiteral("IDS_EXIT")
                                                                            : QStringLiteral("IDS_NOT_UPDATE")),
                               this);
    connect(m_button, &QPushButton::clicked, this, &PUpdateDialog::onButtonClicked);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_contentLabel);
    layout->addWidget(m_button);
}

PUpdateDialog::~PUpdateDialog() = default;

bool PUpdateDialog::successful() const { return m_successful; }

void PUpdateDialog::closeEvent(QCloseEvent *event)
{
    emit sigUpdateFinished(m_successful);
    QDialog::closeEvent(event);
}

void PUpdateDialog::onButtonClicked()
{
    emit sigUpdateFinished(m_successful);
    hide();
}
