#include "psettingdlg.h"

#include <QLabel>
#include <QVBoxLayout>

PSettingDlg::PSettingDlg(QWidget *parent) : KX::MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("PSettingDlg"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(480, 320);
    setTitleButtons(CloseButton);
    auto *column = new QVBoxLayout(innerFrame());
    auto *label = new QLabel(QStringLiteral("系统设置"), innerFrame());
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}
